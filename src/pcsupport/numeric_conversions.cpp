// EHNDTW.DLL / NSDTW.DLL: the numeric conversions. The forms are the shared codec's, which gives
// the host system the same ones; the conversions that run once per field of every record sent or
// received read and write them by their own digit loops, without building strings. Argument
// meanings are set out in the header.
#include "pcsupport/numeric_conversions.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "codec/decimal_codec.h"

namespace vxfrpcs::pcsupport {
namespace {

const uint8_t* Bytes(const char* p) { return reinterpret_cast<const uint8_t*>(p); }
uint8_t* Bytes(char* p) { return reinterpret_cast<uint8_t*>(p); }
uint16_t Result(bool ok) { return ok ? 0 : 1; }

// The caller's text: at most `width` characters, fewer when a zero byte comes first.
size_t TextLength(const char* source, size_t width) {
    size_t length = 0;
    while (length < width && source[length] != '\0') ++length;
    return length;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

// A decimal text at the field's scale, by the rules of codec::ParseDecimalText: blanks around,
// one sign before or after, digits with one '.' or ','; blanks only is zero. `values` gets the
// field's `digits` digit values.
bool ParseDecimal(const char* text, size_t size, size_t digits, size_t decimals, uint8_t* values,
                  bool& negative) {
    size_t begin = 0;
    size_t end = size;
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    negative = false;
    if (begin == end) {
        std::memset(values, 0, digits);
        return true;
    }
    char sign = '+';
    if (IsSign(text[begin])) {
        sign = text[begin++];
    } else if (IsSign(text[end - 1])) {
        sign = text[--end];
    }
    size_t point = end;
    for (size_t i = begin; i < end; ++i) {
        if ((text[i] == '.' || text[i] == ',') && point == end) {
            point = i;
        } else if (!IsDigit(text[i])) {
            return false;  // a letter, a blank, a second sign or decimal character
        }
    }
    size_t fractionBegin = point < end ? point + 1 : end;
    if (point == begin && fractionBegin == end) return false;  // a sign or a point alone
    size_t wholeBegin = begin;
    while (wholeBegin < point && text[wholeBegin] == '0') ++wholeBegin;
    size_t wholeRoom = digits - decimals;
    size_t whole = point - wholeBegin;
    size_t fraction = end - fractionBegin;
    if (whole > wholeRoom) return false;
    for (size_t i = decimals; i < fraction; ++i) {
        if (text[fractionBegin + i] != '0') return false;  // a place the field does not have
    }
    if (fraction > decimals) fraction = decimals;
    size_t lead = wholeRoom - whole;
    std::memset(values, 0, lead);
    uint8_t any = 0;
    for (size_t i = 0; i < whole; ++i) {
        values[lead + i] = static_cast<uint8_t>(text[wholeBegin + i] - '0');
        any |= values[lead + i];
    }
    for (size_t i = 0; i < fraction; ++i) {
        values[wholeRoom + i] = static_cast<uint8_t>(text[fractionBegin + i] - '0');
        any |= values[wholeRoom + i];
    }
    std::memset(values + wholeRoom + fraction, 0, decimals - fraction);
    negative = sign == '-' && any != 0;
    return true;
}

// Hex digit values by character, 0xFF for every other character.
constexpr auto kHexValues = [] {
    std::array<uint8_t, 256> values{};
    values.fill(0xFF);
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['A' + i] = static_cast<uint8_t>(10 + i);
        values['a' + i] = static_cast<uint8_t>(10 + i);
    }
    return values;
}();

uint8_t HexValue(char c) { return kHexValues[static_cast<uint8_t>(c)]; }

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

// Host zoned of `digits` bytes / packed of `bytes` bytes -> digit values; false on a decimal
// data error (a digit nibble above 9, a zone but the last not 0xF, a sign below 0xA).
bool ReadZoned(const uint8_t* in, size_t digits, uint8_t* values, bool& negative) {
    // Gathered without a branch.
    bool bad = false;
    for (size_t i = 0; i < digits; ++i) {
        values[i] = in[i] & 0x0F;
        bad |= values[i] > 9;
    }
    for (size_t i = 0; i + 1 < digits; ++i) bad |= (in[i] & 0xF0) != 0xF0;
    auto sign = static_cast<uint8_t>(in[digits - 1] >> 4);
    negative = IsNegativeSign(sign);
    return !bad && sign >= 0xA;
}

bool ReadPacked(const uint8_t* in, size_t bytes, uint8_t* values, bool& negative) {
    bool bad = false;
    for (size_t i = 0; i < bytes; ++i) {
        values[2 * i] = static_cast<uint8_t>(in[i] >> 4);
        values[2 * i + 1] = in[i] & 0x0F;
        bad |= values[2 * i] > 9;
        bad |= i + 1 < bytes && values[2 * i + 1] > 9;
    }
    uint8_t sign = in[bytes - 1] & 0x0F;
    negative = IsNegativeSign(sign);
    return !bad && sign >= 0xA;
}

// The text WriteDigits would write, edited as the library edits it, written once: delimited,
// the leading blanks and zeros go and trailing decimal zeros too (a zero with decimals is "0");
// fixed, the full width with leading zeros as blanks and the minus beside the first digit. The
// first '.' becomes `separator` either way.
uint16_t WriteEdited(bool valid, bool negative, const uint8_t* values, size_t count,
                     size_t decimals, bool delimited, char separator, char* out) {
    const size_t whole = count - decimals;
    uint8_t any = 0;
    for (size_t i = 0; i < count; ++i) any |= values[i];
    const bool minus = valid && negative && any != 0;
    size_t length = 0;
    if (delimited) {
        if (minus) out[length++] = '-';
        size_t first = 0;  // the first whole digit that is not a leading zero
        if (valid) {
            while (first < whole && values[first] == 0) ++first;
        } else {
            first = whole;
        }
        for (size_t i = first; i < whole; ++i) out[length++] = static_cast<char>('0' + values[i]);
        if (decimals > 0) {
            out[length++] = separator;
            size_t trimmed = length;  // the length without trailing zeros
            for (size_t i = whole; i < count; ++i) {
                const uint8_t digit = valid ? values[i] : 0;
                out[length++] = static_cast<char>('0' + digit);
                if (digit != 0) trimmed = length;
            }
            if (length > 1) length = trimmed;
            if (length == 1 && out[0] == separator) out[0] = '0';
        }
        out[length] = '\0';
        return static_cast<uint16_t>(length);
    }
    const size_t width = count + (decimals > 0 ? 1 : 0) + 1;
    size_t first = 0;  // the first digit that is not a leading zero, in digit positions
    if (valid) {
        while (first < whole && values[first] == 0) ++first;
    } else {
        first = whole;
    }
    std::memset(out, ' ', first + 1);
    if (minus) out[first] = '-';
    for (size_t i = first; i < whole; ++i) out[i + 1] = static_cast<char>('0' + values[i]);
    if (decimals > 0) {
        out[whole + 1] = separator;
        for (size_t i = whole; i < count; ++i) out[i + 2] = static_cast<char>('0' + (valid ? values[i] : 0));
    }
    out[width] = '\0';
    return static_cast<uint16_t>(width);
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
    uint8_t values[codec::kMaxDecimalDigits];
    bool negative = false;
    const bool valid = ReadZoned(Bytes(source), digits, values, negative);
    return WriteDigits(valid, negative, values, digits, decimals, target);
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
    uint8_t values[codec::kMaxDecimalDigits + 1];
    bool negative = false;
    const bool valid = ReadPacked(Bytes(source), digits, values, negative);
    return WriteDigits(valid, negative, values, static_cast<size_t>(count), decimals, target);
}

uint16_t DecimalToEditedText(Window, char* target, const char* source, uint16_t kind,
                             uint16_t length, uint16_t decimals, uint16_t form) {
    if (!target || !source) return 0;
    const bool packed = kind == kEditedPacked;
    const int count = packed ? codec::PackedDigits(length) : length;
    if (!codec::IsValidDecimalField(count, decimals)) {
        target[0] = '\0';
        return 0;
    }
    uint8_t values[codec::kMaxDecimalDigits + 1];
    bool negative = false;
    const bool valid = packed ? ReadPacked(Bytes(source), length, values, negative)
                              : ReadZoned(Bytes(source), length, values, negative);
    return WriteEdited(valid, negative, values, static_cast<size_t>(count), decimals,
                       (form & kEditedDelimited) != 0, static_cast<char>(form & 0xFF), target);
}

uint16_t AsciiToZoned(Window, char* target, const char* source, uint16_t digits,
                      uint16_t decimals) {
    if (!target || !source || !codec::IsValidDecimalField(digits, decimals)) return 1;
    size_t width = static_cast<size_t>(codec::DecimalTextWidth(digits, decimals));
    uint8_t values[codec::kMaxDecimalDigits];
    bool negative = false;
    if (!ParseDecimal(source, TextLength(source, width), digits, decimals, values, negative)) {
        return 1;
    }
    uint8_t* out = Bytes(target);
    for (size_t i = 0; i < digits; ++i) out[i] = static_cast<uint8_t>(0xF0 | values[i]);
    if (negative) out[digits - 1] &= 0xDF;  // zone F -> D
    return 0;
}

uint16_t AsciiToPacked(Window, char* target, const char* source, uint16_t digits,
                       uint16_t decimals) {
    // `digits` is the length in bytes; the field holds 2L - 1 digits and the sign.
    int packedDigits = codec::PackedDigits(digits);
    if (!target || !source || !codec::IsValidDecimalField(packedDigits, decimals)) return 1;
    auto count = static_cast<size_t>(packedDigits);
    size_t width = static_cast<size_t>(codec::DecimalTextWidth(packedDigits, decimals));
    uint8_t values[codec::kMaxDecimalDigits + 1];
    bool negative = false;
    if (!ParseDecimal(source, TextLength(source, width), count, decimals, values, negative)) {
        return 1;
    }
    values[count] = negative ? 0xD : 0xF;  // the host's preferred signs
    uint8_t* out = Bytes(target);
    for (size_t i = 0; i < digits; ++i) {
        out[i] = static_cast<uint8_t>(values[2 * i] << 4 | values[2 * i + 1]);
    }
    return 0;
}

uint16_t TextToDecimal(Window, char* target, const char* source, uint16_t size, uint16_t kind,
                       uint16_t length, uint16_t decimals, char decimalChar) {
    // The reader takes a zero byte for what it is here, a character that is no part of a number.
    codec::NumberText number;
    if (!target || !source || decimalChar == '\0' ||
        !codec::ReadNumberText(std::string_view(source, size), decimalChar, number)) {
        return 1;
    }
    switch (kind) {
    case kEditedZoned:
        return Result(codec::WriteZoned(number, length, decimals, Bytes(target)));
    case kEditedPacked:
        return Result(codec::WritePacked(number, codec::PackedDigits(length), decimals, Bytes(target)));
    default:
        return 1;
    }
}

uint16_t AsciiToHex(Window, char* target, const char* source, uint16_t length) {
    if (!target || !source) return 1;
    size_t count = 2u * length;
    if (TextLength(source, count) != count) return 1;
    uint8_t any = 0;
    for (size_t i = 0; i < count; ++i) any |= HexValue(source[i]);
    if (any & 0xF0) return 1;  // a character that is no hex digit; nothing is written
    for (size_t i = 0; i < length; ++i) {
        target[i] = static_cast<char>(HexValue(source[2 * i]) << 4 | HexValue(source[2 * i + 1]));
    }
    return 0;
}

uint16_t Ascii11ToBin4(Window, char* target, const char* source) {
    if (!target || !source) return 1;
    uint8_t values[codec::kBinaryDigits];
    bool negative = false;
    if (!ParseDecimal(source, std::strlen(source), codec::kBinaryDigits, 0, values, negative)) {
        return 1;
    }
    int64_t magnitude = 0;
    for (uint8_t value : values) magnitude = magnitude * 10 + value;
    int64_t number = negative ? -magnitude : magnitude;
    if (number < INT32_MIN || number > INT32_MAX) return 1;
    auto bits = static_cast<uint32_t>(static_cast<int32_t>(number));
    uint8_t* out = Bytes(target);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
    return 0;
}

}  // namespace vxfrpcs::pcsupport
