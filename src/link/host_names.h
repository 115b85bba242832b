// The host's name syntax, checked before a name is placed into a request text: a name that the
// host would not take as one could otherwise carry clauses of its own into the statement.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/transfer_client.h"
#include "core/message_ids.h"

namespace vxfrpcs {


// An object name: 1 to 10 of A-Z, 0-9, $ # @ _, the first not a digit or '_' (either case).
bool IsHostObjectName(std::string_view name);
// [LIBRARY/]FILE[(MEMBER)], the library a name, *LIBL or *CURLIB, the member a name, *FIRST or
// *LAST; a reference file takes no member.
bool IsHostFileReference(std::string_view text, bool memberAllowed);
// A host system name: 1 to 8 letters, digits or '_', the first a letter; blanks after it are
// the clause's padding.
bool IsHostSystemName(std::string_view name);

// Reads setting 40 and checks it: 1 when it is empty or a system name; otherwise reports 4450
// with the name and returns 0.
uint16_t CheckSystemName(TransferClient& client);
// The system, the host file and (for a send) the reference file of the transfer starting; 0
// after reporting 4450 with the first name that is not one.
uint16_t CheckTransferNames(TransferClient& client, bool send);

}  // namespace vxfrpcs
