// EHNDTW.DLL / NSDTW.DLL: the numeric conversions as thin wrappers over the shared codec, which
// gives the host system the same forms. Argument meanings are set out in the header.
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
    return Result(codec::DecodeZonedTo(Bytes(source), digits, decimals, target));
}

uint16_t PackedToAscii(Window, char* target, const char* source, uint16_t digits,
                       uint16_t decimals) {
    if (!target || !source) return 1;
    return Result(codec::DecodePackedTo(Bytes(source), codec::PackedDigits(digits), decimals, target));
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
