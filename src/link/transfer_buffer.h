// The client's 4096-byte transfer buffer: a locked global block for the NS Router, DOS-addressable
// memory for the PC Support router.
#pragma once

#include "core/transfer_client.h"

namespace vxfrpcs {

// The buffer, or null after reporting 4405.
char* AllocTransferBuffer(TransferClient& client, uint16_t size);
void FreeTransferBuffer(TransferClient& client);

}  // namespace vxfrpcs
