// The options clause sent ahead of the statement of every transfer, receive and send alike:
// decimal data errors, time and date formats and separators, and the sort sequence.
#pragma once

#include "core/transfer_client.h"

namespace vxfrpcs {

// Writes the zero-terminated clause at the start of the transfer buffer from the settings
// snapshot. Cannot fail: every value maps to a text and the clause fits the buffer.
void BuildOptionsClause(TransferClient& client);

}  // namespace vxfrpcs
