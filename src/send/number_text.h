// The send's one reader of a number's text and the library's own binary writer, shared by the
// field-by-field conversion and the line's one pass so that both read and store a number alike.
#pragma once

#include <cstdint>

namespace vxfrpcs {

// A number as PC files write it: blanks around, one sign before it or after it, digits with at
// most one decimal character (the one in force: the other one is no part of a number). Blanks
// only are zero, as a receive writes zero. Leading zeros of the whole part and trailing zeros of
// the places are dropped, so that a number fits by its value, not by how it is written.
struct NumberText {
    bool negative = false;
    const char* whole = nullptr;
    uint16_t wholeCount = 0;
    const char* places = nullptr;
    uint16_t placeCount = 0;
    bool hasPoint = false;
    bool IsZero() const { return wholeCount == 0 && placeCount == 0; }
};
bool ParseNumberText(const char* text, uint16_t size, char decimalChar, NumberText& number);

// The binary of the number at `scale` places in `length` bytes, most significant first, straight
// from its digits: refused beyond `room` digits, and beyond the 4 bytes a field of up to 4 takes
// in the historic conversion (8 for a longer one) or the field's own bytes.
bool NumberToBinary(const NumberText& number, int32_t scale, uint16_t room, uint16_t length, uint8_t* target);

}  // namespace vxfrpcs
