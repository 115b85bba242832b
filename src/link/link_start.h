// Bringing a client's PC Support link up: transfer buffer, the three DLLs bound by name, the
// callback instance and the start request. Done once per client; a failed start resumes on the
// next call.
#pragma once

#include <cstdint>

#include "core/link_modes.h"
#include "core/transfer_client.h"

namespace vxfrpcs {

// 1 when the client may go on (link up, or the sample host); 0 when it failed and was reported.
uint16_t StartLink(TransferClient& client);
uint16_t BindRouterDll(TransferClient& client);
uint16_t BindTransferDll(TransferClient& client);
uint16_t BindTransformDll(TransferClient& client);

// The library's transfer-function callback; it does nothing.
extern "C" VXFRPCS_EXPORT void EHNTF_STF_CALLBACK(void);

}  // namespace vxfrpcs
