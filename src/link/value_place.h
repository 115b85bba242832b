// Where a value stands in a transfer, as a message names it: the line (send) or record
// (receive) and the field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vxfrpcs {

// "line" or "record" and its number from 1 (0: not known).
struct ValuePlace {
    const char* unit = nullptr;
    uint32_t number = 0;
};

// "line 3, field QTY"; a part not known (number 0, empty field) is left out.
std::string PlaceText(const ValuePlace& place, std::string_view field);

}  // namespace vxfrpcs
