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

// Whether the bytes are a value of the type (BinaryValueText reads them), without writing its text.
bool IsBinaryForm(uint32_t type, const char* bytes, size_t size);

// NUMERIC's binary form: its header, its base-10000 groups left in the bytes.
struct NumericForm {
    int count = 0;   // of groups
    int weight = 0;  // of the first group, in powers of 10000
    uint16_t sign = 0;
    int scale = 0;  // places shown
    const char* groups = nullptr;
};
// False when the bytes are no NUMERIC (a length other than the groups', a group above 9999).
bool ReadNumericForm(const char* bytes, size_t size, NumericForm& form);
// The header alone, for bytes ReadNumericForm has accepted before; false for another length.
inline bool ReadNumericHeader(const char* bytes, size_t size, NumericForm& form) {
    auto word = [bytes](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
    };
    if (size < 8) return false;
    form.count = static_cast<int16_t>(word(0));
    form.weight = static_cast<int16_t>(word(2));
    form.sign = word(4);
    form.scale = word(6);
    form.groups = bytes + 8;
    return form.count >= 0 && size == 8 + 2 * static_cast<size_t>(form.count);
}
// Neither NaN (sign word 0xC000) nor an infinity (0xD000, 0xF000).
inline bool IsFiniteNumeric(const NumericForm& form) {
    return form.sign != 0xC000 && form.sign != 0xD000 && form.sign != 0xF000;
}
// Group `i` from the first; 0 before and after the groups held.
inline int NumericGroup(const NumericForm& form, int i) {
    if (i < 0 || i >= form.count) return 0;
    return static_cast<uint8_t>(form.groups[2 * i]) << 8 | static_cast<uint8_t>(form.groups[2 * i + 1]);
}
// An integer's `size` big-endian two's-complement bytes.
int64_t BinaryInteger(const char* bytes, size_t size);

}  // namespace vxfrpcs::hostdb
