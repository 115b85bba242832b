// The receive driver: one host-to-PC transfer from the options and select requests through the
// data loop into a PC file or the text display. Called by PCSTRANSFERFILE.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"

namespace vxfrpcs {

// Runs one receive; failures are reported where they happen. showProgress nonzero asks for the
// transfer dialog.
void ReceiveFile(TransferClient& client, uint16_t showProgress);

// Writes received data to the receive's output: the text display or the PC file. 1 = written,
// 0 = the PC file write failed (the file service has told the user).
uint16_t WriteReceivedData(TransferClient& client, const char* data, uint16_t length);

}  // namespace vxfrpcs
