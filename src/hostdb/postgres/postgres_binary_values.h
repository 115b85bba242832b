// The server's binary forms of the types the engine maps (binary COPY and binary results) read
// into the very text the server writes of each value under the engine's session settings, so
// that everything after the reading is the text path's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vxfrpcs::hostdb {

// Whether values of the type oid can be read from their binary form; a select with a column
// of any other type is streamed as text.
bool ReadsBinary(uint32_t type);

// A value's binary form (`size` bytes) -> the server's text of it, in `room` or as a view of
// the bytes themselves (characters); false when the bytes are no value of the type.
bool BinaryValueText(uint32_t type, const char* bytes, size_t size, std::string& room, std::string_view& text);

}  // namespace vxfrpcs::hostdb
