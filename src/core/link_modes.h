// The link modes of setting 39: how a client reaches its host. The mode is read at the link
// start into the client record, and every layer that works differently per mode names it here.
#pragma once

#include <cstdint>

#include "vxfrpcs/settings.h"

namespace vxfrpcs {

inline constexpr int32_t kLinkModeSample = 3;    // the built-in sample host
inline constexpr int32_t kLinkModeNsRouter = 4;  // the NS Router; other modes: the PC Support router

}  // namespace vxfrpcs
