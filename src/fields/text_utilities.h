// The two exported text utilities, TEXTTONUMERIC and ADDSTRINGTOLIST (declared with C linkage in
// vxfrpcs/vxfrpcs.h), and the results of TEXTTONUMERIC by name for the library's own callers.
#pragma once

#include <cstdint>

#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs {

enum TextToNumericStatus : uint16_t {
    kNumberOk = 0,        // the value was stored
    kNumberNotANumber = 1,
    kNumberOutOfRange = 2,
};

}  // namespace vxfrpcs
