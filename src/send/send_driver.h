// The send driver: one PC-to-host transfer from the replace statement through the records sent
// to the end request. Called by PCSTRANSFERFILE.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"

namespace vxfrpcs {

// Runs one send; failures are reported where they happen. showProgress nonzero asks for the
// transfer dialog.
void SendFile(TransferClient& client, uint16_t showProgress);

}  // namespace vxfrpcs
