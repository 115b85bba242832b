// TEXTTONUMERIC: an integer in C syntax (decimal, 0 octal, 0x hexadecimal, optional minus) with
// a range check for 8- or 16-bit targets. Description files read every number through it.
#include <cstdint>
#include <cstring>

#include "fields/text_utilities.h"

namespace vxfrpcs {
namespace {

// The library-wide work area: the text is read from a copy of at most 510 characters.
char numberArea[512];
uint16_t parsePosition;

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Reads the copy from parsePosition; the magnitude saturates above 2^32 - 1. False when a
// character is left over or no digit was read.
bool ReadInteger(bool& negative, uint64_t& magnitude) {
    negative = numberArea[parsePosition] == '-';
    if (negative) ++parsePosition;
    int base = 10;
    if (numberArea[parsePosition] == '0') {
        char next = numberArea[parsePosition + 1];
        if ((next == 'x' || next == 'X') && DigitValue(numberArea[parsePosition + 2]) < 16) {
            base = 16;
            parsePosition = static_cast<uint16_t>(parsePosition + 2);
        } else {
            base = 8;
        }
    }
    constexpr uint64_t kSaturated = uint64_t{1} << 32;
    magnitude = 0;
    uint16_t first = parsePosition;
    while (DigitValue(numberArea[parsePosition]) < base) {
        magnitude = magnitude * static_cast<uint64_t>(base) +
                    static_cast<uint64_t>(DigitValue(numberArea[parsePosition]));
        if (magnitude > kSaturated) magnitude = kSaturated;
        ++parsePosition;
    }
    return parsePosition > first && numberArea[parsePosition] == '\0';
}

}  // namespace
}  // namespace vxfrpcs

extern "C" VXFRPCS_EXPORT uint16_t TEXTTONUMERIC(uint8_t bits, int16_t isSigned,
                                                 const char* text, uint32_t* result) {
    using namespace vxfrpcs;
    if (!text || !result) return kNumberNotANumber;
    if (!((text[0] >= '0' && text[0] <= '9') || text[0] == '-')) return kNumberNotANumber;
    size_t length = strnlen(text, 510);
    std::memcpy(numberArea, text, length);
    numberArea[length] = '\0';
    parsePosition = 0;

    bool negative = false;
    uint64_t magnitude = 0;
    if (!ReadInteger(negative, magnitude)) return kNumberNotANumber;

    uint32_t value = 0;
    if (isSigned != 0) {
        constexpr int64_t kLimit = 2147483647;
        int64_t signedValue = static_cast<int64_t>(magnitude > uint64_t{kLimit} ? kLimit : magnitude);
        if (negative) signedValue = -signedValue;
        if (bits == 8 && (signedValue < -128 || signedValue > 127)) return kNumberOutOfRange;
        if (bits == 16 && (signedValue < -32768 || signedValue > 32767)) return kNumberOutOfRange;
        value = static_cast<uint32_t>(signedValue);
    } else {
        if (magnitude > UINT32_MAX) {
            value = UINT32_MAX;
        } else {
            value = static_cast<uint32_t>(magnitude);
            if (negative) value = 0u - value;
        }
        if (bits == 8 && value > 255) return kNumberOutOfRange;
        if (bits == 16 && value > 65535) return kNumberOutOfRange;
    }
    *result = value;
    return kNumberOk;
}
