// The receive driver: one host-to-PC transfer from the options and select requests through the
// data loop into a PC file or the text display. Called by PCSTRANSFERFILE.
#pragma once

#include <cstdint>

#include "client/transfer_client.h"

namespace vxfrpcs {

// Runs one receive; failures are reported where they happen. showProgress nonzero asks for the
// transfer dialog.
void ReceiveFile(TransferClient& client, uint16_t showProgress);

}  // namespace vxfrpcs
