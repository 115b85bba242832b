// EHNDTW.DLL / NSDTW.DLL: the numeric conversions as thin wrappers over the shared codec, which
// gives the host system the same forms, except the host-to-text transforms, which run once per
// field of every received record and so decode by their own digit loops into the caller's text.
// Argument meanings are set out in the header.
#include "pcsupport/numeric_conversions.h"

#include <cstring>
#include <string_view>

#include "pcsupport/decimal_codec.h"

namespace vxfrpcs::pcsupport {
namespace {

const uint8_t* Bytes(const char* p) { return reinterpret_cast<const uint8_t*>(p); }
uint8_t* Bytes(char* p) { return reinterpret_cast<uint8_t*>(p); }
uint16_t Result(bool ok) { return ok ? 0 : 1; }

// The caller's text: at most `width` characters, fewer when a zero byte comes first.
std::string_view TextOf(const char* source, int width) {
    return {source, strnlen(source, static_cast<size_t>(width))};
}

// Sign nibble of zoned and packed data: A, C, E, F positive; B, D negative; others invalid.
bool IsNegativeSign(uint8_t nibble) { return nibble == 0xB || nibble == 0xD; }

// The text form of `count` digit values (0..9 each when valid): sign position, whole digits,
// '.', decimals, zero byte. A decimal data error gives zeros with the sign blank; zero is never
// negative.
uint16_t WriteDigits(bool valid, bool negative, const uint8_t* values, size_t count,
                     size_t decimals, char* out) {
    size_t whole = count - decimals;
    uint8_t any = 0;
    char* text = out + 1;
    for (size_t i = 0; i < whole; ++i) {
        any |= values[i];
        text[i] = static_cast<char>('0' + values[i]);
    }
    if (decimals > 0) {
        text[whole] = '.';
        for (size_t i = whole; i < count; ++i) {
            any |= values[i];
            text[i + 1] = static_cast<char>('0' + values[i]);
        }
    }
    size_t width = count + (decimals > 0 ? 1 : 0);
    if (!valid) std::memset(text, '0', width);
    if (!valid && decimals > 0) text[whole] = '.';
    out[0] = valid && negative && any != 0 ? '-' : ' ';
    text[width] = '\0';
    return Result(valid);
}

}  // namespace

uint16_t ZonedToDos(Window, char* target, const char* source, uint16_t length) {
    if (!target || !source) return 1;
    return Result(codec::ZonedToDos(Bytes(source), Bytes(target), length));
}

uint16_t DosToZoned(Window, char* target, const char* source, uint16_t length) {
    if (!target || !source) return 1;
    return Result(codec::DosToZoned(Bytes(source), Bytes(target), length));
}

uint16_t PackedToDos(Window, char* target, const char* source, uint16_t length) {
    if (!target || !source) return 1;
    std::memmove(target, source, length);
    return Result(codec::IsValidPacked(Bytes(target), length));
}

uint16_t DosToPacked(Window window, char* target, const char* source, uint16_t length) {
    return PackedToDos(window, target, source, length);  // the same bytes both ways
}

uint16_t ZonedToAscii(Window, char* target, const char* source, uint16_t digits,
                      uint16_t decimals) {
    if (!target || !source) return 1;
    if (!codec::IsValidDecimalField(digits, decimals)) {
        target[0] = '\0';
        return 1;
    }
    const uint8_t* in = Bytes(source);
    uint8_t values[codec::kMaxDecimalDigits];
    // Every digit nibble at most 9, every zone but the last 0xF; gathered without a branch.
    bool bad = false;
    for (size_t i = 0; i < digits; ++i) {
        values[i] = in[i] & 0x0F;
        bad |= values[i] > 9;
    }
    for (size_t i = 0; i + 1 < digits; ++i) bad |= (in[i] & 0xF0) != 0xF0;
    auto sign = static_cast<uint8_t>(in[digits - 1] >> 4);
    return WriteDigits(!bad && sign >= 0xA, IsNegativeSign(sign), values, digits, decimals, target);
}

uint16_t PackedToAscii(Window, char* target, const char* source, uint16_t digits,
                       uint16_t decimals) {
    if (!target || !source) return 1;
    // `digits` is the length in bytes: two digits a byte, the last byte a digit and the sign.
    int count = codec::PackedDigits(digits);
    if (!codec::IsValidDecimalField(count, decimals)) {
        target[0] = '\0';
        return 1;
    }
    const uint8_t* in = Bytes(source);
    uint8_t values[codec::kMaxDecimalDigits + 1];
    bool bad = false;
    for (size_t i = 0; i < digits; ++i) {
        values[2 * i] = static_cast<uint8_t>(in[i] >> 4);
        values[2 * i + 1] = in[i] & 0x0F;
        bad |= values[2 * i] > 9;
        bad |= i + 1 < digits && values[2 * i + 1] > 9;
    }
    uint8_t sign = in[digits - 1] & 0x0F;
    return WriteDigits(!bad && sign >= 0xA, IsNegativeSign(sign), values,
                       static_cast<size_t>(count), decimals, target);
}

uint16_t AsciiToZoned(Window, char* target, const char* source, uint16_t digits,
                      uint16_t decimals) {
    if (!target || !source || !codec::IsValidDecimalField(digits, decimals)) return 1;
    std::string_view text = TextOf(source, codec::DecimalTextWidth(digits, decimals));
    return Result(codec::EncodeZoned(text, digits, decimals, Bytes(target)));
}

uint16_t AsciiToPacked(Window, char* target, const char* source, uint16_t digits,
                       uint16_t decimals) {
    int packedDigits = codec::PackedDigits(digits);
    if (!target || !source || !codec::IsValidDecimalField(packedDigits, decimals)) return 1;
    std::string_view text = TextOf(source, codec::DecimalTextWidth(packedDigits, decimals));
    return Result(codec::EncodePacked(text, packedDigits, decimals, Bytes(target)));
}

uint16_t AsciiToHex(Window, char* target, const char* source, uint16_t length) {
    if (!target || !source) return 1;
    return Result(codec::EncodeHex(TextOf(source, 2 * length), Bytes(target), length));
}

uint16_t Ascii11ToBin4(Window, char* target, const char* source) {
    if (!target || !source) return 1;
    return Result(codec::EncodeBinary(source, 0, Bytes(target)));
}

}  // namespace vxfrpcs::pcsupport
