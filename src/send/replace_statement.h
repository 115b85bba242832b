// The replace statement of a send: the fields the PC data fills, the target member, and whether
// the host creates the file and the member first. Built into the client's statementText.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"

namespace vxfrpcs {

// 1 when the statement is in statementText; 0 when it was not built (cause reported). With
// sendUsesDescription it sets hostFileType to 0 and reading the description file may replace
// sendFileType and the date, time and decimal options of the snapshot.
uint16_t BuildReplaceStatement(TransferClient& client);

}  // namespace vxfrpcs
