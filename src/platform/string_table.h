// The library's own string table, the resource texts LoadString reads.
#pragma once

#include <cstdint>
#include <span>

namespace vxfrpcs {

struct LibraryString {
    uint16_t id;
    const char* text;
};

// Every text of the library's string table, in id order.
std::span<const LibraryString> LibraryStrings();

}  // namespace vxfrpcs
