// The lines of a PC text file before its data: lines to pass over, and the header line whose
// field names say which host field each column goes into.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "core/message_ids.h"

namespace vxfrpcs {


// Passes over the client's skipLines lines and, when headerRow is set, reads the header line;
// its names go comma-joined into `names` (`size` bytes). The PC file is read a byte at a time, so
// that nothing past these lines is taken from a file that cannot seek back. A line ends at LF
// (a CR before it is dropped). 1 when done, 0 after reporting why not.
uint16_t ReadLeadingLines(TransferClient& client, char* names, uint16_t size);

}  // namespace vxfrpcs
