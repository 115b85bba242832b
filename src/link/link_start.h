// Bringing a client's PC Support link up: transfer buffer, the three DLLs bound by name, the
// callback instance and the start request. Done once per client; a failed start resumes on the
// next call.
#pragma once

#include <cstdint>

#include "client/transfer_client.h"

namespace vxfrpcs {

inline constexpr int32_t kLinkModeSample = 3;
inline constexpr int32_t kLinkModeNsRouter = 4;
inline constexpr uint16_t kSettingLinkMode = 39;

// 1 when the client may go on (link up, or the sample host); 0 when it failed and was reported.
uint16_t StartLink(TransferClient& client);
uint16_t BindRouterDll(TransferClient& client);
uint16_t BindTransferDll(TransferClient& client);
uint16_t BindTransformDll(TransferClient& client);

// The library's transfer-function callback; it does nothing.
extern "C" VXFRPCS_EXPORT void EHNTF_STF_CALLBACK(void);

}  // namespace vxfrpcs
