// The host's numeric field forms — zoned, packed, 2-, 4- and 8-byte binary, hexadecimal — and the DOS forms
// of zoned and packed, to and from one text form. Shared by our PC Support numeric conversions
// and the host system, so a host record holds exactly what the conversions write. Standard
// library only; no window, no PC Support types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vxfrpcs::codec {

// Field geometry. `digits` is a field's precision, `decimals` its scale (0 <= decimals <= digits).
inline constexpr int kMaxDecimalDigits = 31;
inline constexpr int kBinaryDigits = 10;  // a 4-byte binary holds at most 10 digits
inline constexpr int kMaxBinaryDigits = 18;  // a binary field's precision, as IBM i has it
// Bytes of a binary field of `digits` (1..18) as IBM i stores it: 1-4 digits a halfword, 5-9 a
// word, 10-18 a doubleword.
constexpr int BinaryLength(int digits) { return digits <= 4 ? 2 : digits <= 9 ? 4 : 8; }
// Digits of the widest value of a binary field of `length` bytes (2, 4 or 8): its bytes hold
// their whole two's-complement range, whatever the field's own digits say (as IBM i's SMALLINT,
// a BINARY(4,0), holds -32768 to 32767).
constexpr int BinaryRangeDigits(int length) { return length <= 2 ? 5 : length <= 4 ? 10 : 19; }
constexpr int PackedLength(int digits) { return digits / 2 + 1; }   // bytes
constexpr int PackedDigits(int lengthBytes) { return 2 * lengthBytes - 1; }
// Characters of the text form: the sign position, the digits, a period when there are decimals.
constexpr int DecimalTextWidth(int digits, int decimals) {
    return 1 + digits + (decimals > 0 ? 1 : 0);
}
bool IsValidDecimalField(int digits, int decimals);  // 1..31 digits, 0..digits decimals

// A value at a field's scale: exactly `digits` digit characters ('0'..'9'), the last `decimals`
// of them after the decimal point. Zero is never negative.
struct ScaledDigits {
    bool negative = false;
    std::string digits;
};

// Text accepted as a number (both directions use it, and every Encode function below):
//   blanks, then one optional sign ('+' or '-') directly before the first digit or decimal
//   character, or directly after the last one; digits with at most one decimal character ('.' or
//   ','); then blanks. At least one digit, except that a text of blanks only (or an empty one) is
//   zero. A zero byte ends the text.
// Refused (false): anything else (letters, two signs, a blank inside the number, two decimal
// characters), more integer digits than digits - decimals (leading zeros do not count), or more
// decimal places than `decimals` unless every extra place is '0'. Nothing is rounded or cut.
bool ParseDecimalText(std::string_view text, int digits, int decimals, ScaledDigits& value);
// A number text read once, by the rules above: its sign and where its significant digits stand
// in the text, the whole part without leading zeros and the places without trailing zeros, so
// that a number fits a field by its value. `decimalChar` other than zero is the only decimal
// character. Blanks only (or an empty text) is zero: no digits at all. A zero byte is no part of
// a number. The sign is as written: a zero may read as negative.
struct NumberText {
    bool negative = false;
    bool hasPoint = false;
    const char* whole = nullptr;
    size_t wholeCount = 0;
    const char* places = nullptr;
    size_t placeCount = 0;
    bool IsZero() const { return wholeCount == 0 && placeCount == 0; }
};
bool ReadNumberText(std::string_view text, char decimalChar, NumberText& number);
// The read number at a field's scale as host bytes, with the refusals of the Encode functions
// below (more whole digits than digits - decimals, more places than decimals).
bool WriteZoned(const NumberText& number, int digits, int decimals, uint8_t* out);
bool WritePacked(const NumberText& number, int digits, int decimals, uint8_t* out);
// The same into a fixed array, for the per-record paths: `digits` characters in `digit`. A
// `decimalChar` other than zero is the only decimal character; the other one is then refused.
struct FixedDigits {
    bool negative = false;
    char digit[kMaxDecimalDigits];
};
bool ParseDecimalDigits(std::string_view text, int digits, int decimals, FixedDigits& value,
                        char decimalChar = 0);

// The text form: sign position (' ' or '-'), every digit with leading zeros, '.' before the
// decimals. Zoned 7,2 holding -12.50 is "-00012.50"; packed of 3 bytes (5 digits), 0 decimals,
// holding 42 is " 00042". Its width is DecimalTextWidth(digits, decimals).
std::string FormatDecimalText(const ScaledDigits& value, int decimals);

// Zoned: `digits` bytes, one digit a byte in the low nibble, zone 0xF; the zone of the last byte
// is the sign. Written: 0xF positive, 0xD negative. Read: 0xA, 0xC, 0xE, 0xF positive, 0xB, 0xD
// negative; any other sign zone, a zone other than 0xF before the last byte, or a digit nibble
// above 9 is a decimal data error.
bool EncodeZoned(std::string_view text, int digits, int decimals, uint8_t* out, char decimalChar = 0);
// False on a decimal data error (or an invalid field): the text then holds zeros, sign blank.
bool DecodeZoned(const uint8_t* in, int digits, int decimals, std::string& text);

// Packed: PackedLength(digits) bytes, two digits a byte, the sign in the last nibble. Written:
// 0xF positive, 0xD negative (IBM i's preferred signs); with an even digit count the unused first
// nibble is 0. Read: 0xA, 0xC, 0xE, 0xF positive, 0xB, 0xD negative; any other sign, a digit
// nibble above 9, or a nonzero unused first nibble is a decimal data error.
bool EncodePacked(std::string_view text, int digits, int decimals, uint8_t* out, char decimalChar = 0);
bool DecodePacked(const uint8_t* in, int digits, int decimals, std::string& text);
// The same texts written at `out` with a zero byte (room for DecimalTextWidth + 1 characters),
// for the per-record paths; an invalid field writes the empty text.
bool DecodeZonedTo(const uint8_t* in, int digits, int decimals, char* out);
bool DecodePackedTo(const uint8_t* in, int digits, int decimals, char* out);
// The digits and the sign as read, for a valid field (IsValidDecimalField): no text at all. A
// zero may read as negative. False on a decimal data error; the digits are then meaningless.
bool DecodeZonedDigits(const uint8_t* in, int digits, FixedDigits& value);
bool DecodePackedDigits(const uint8_t* in, int digits, FixedDigits& value);

// Binary: `length` bytes (2, 4 or 8), big-endian two's complement, the value scaled by
// 10^decimals (0..18 decimals). Encode refuses a value outside the signed range of `length`
// bytes. Decode writes the text form with 19 digits; it fails only for decimals outside 0..18
// or another length.
bool EncodeBinary(std::string_view text, int decimals, int length, uint8_t* out);
// The same for an integer at scale 0, with no text between: the bytes and the refusals of
// EncodeBinary of its decimal digits.
bool EncodeBinaryInteger(int64_t number, int length, uint8_t* out);
bool DecodeBinary(const uint8_t* in, int decimals, int length, std::string& text);
// The integer of `length` (1..8) big-endian two's complement bytes.
int64_t BinaryValue(const uint8_t* in, int length);

// Hexadecimal: `length` bytes from exactly 2 * length hex digits (either case; nothing else, no
// blanks). Decode writes upper-case digits, the high digit of each byte first.
bool EncodeHex(std::string_view hexDigits, uint8_t* out, size_t length);
std::string DecodeHex(const uint8_t* in, size_t length);

// DOS forms, as the PC Support router carries them and as a fixed binary PC record holds them.
// DOS zoned: each digit as '0'..'9' (0x30 | digit), the last byte 0xB0 | digit when negative.
// DOS packed: the host packed bytes unchanged. (DOS binary is the field's bytes little-endian.)
// `length` is the field's length in bytes. False on a decimal data error; a byte that is not
// valid data (a bad digit, zone or sign) is then written as a positive zero digit.
bool ZonedToDos(const uint8_t* in, uint8_t* out, size_t length);
bool DosToZoned(const uint8_t* in, uint8_t* out, size_t length);
bool IsValidPacked(const uint8_t* in, size_t length);

}  // namespace vxfrpcs::codec
