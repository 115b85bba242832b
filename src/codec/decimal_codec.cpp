// The host numeric forms and their one text form. Every encoder reads the text once
// (ReadNumberText) and places its digits at the field's scale, so no form rounds, cuts or
// rescales a value.
#include "codec/decimal_codec.h"

#include <cstring>

namespace vxfrpcs::codec {
namespace {

// Converts between one text form of a number and the host's zoned, packed, binary and hexadecimal
// bytes, plus the DOS form of zoned. Encoding reads the text into a NumberText, whose pointers
// refer into the caller's text, so that text must outlive it; the zoned and packed writers then
// place the digits directly, while binary goes through FixedDigits and a 64-bit magnitude.
// Decoding to text collects digit characters and a sign first and formats them in a second step.
// No state is kept between calls.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsDecimalCharacter(char c) { return c == '.' || c == ','; }

// Sign nibble of zoned and packed data: A, C, E, F positive; B, D negative; others invalid.
bool ReadSign(uint8_t nibble, bool& negative) {
    // A nibble below 0xA leaves negative false, so the flag is set even when the sign is refused.
    negative = nibble == 0xB || nibble == 0xD;
    return nibble >= 0xA;
}

// The text form of `count` decoded digits; a decimal data error gives zeros, sign blank. Zero
// is never negative.
void WriteDecodedText(bool valid, bool negative, const char* digits, size_t count, int decimals,
                      char* out) {
    // The sign is decided by the digits as well as the flag: packed 00 0D decodes as negative but
    // is written with a blank sign.
    bool nonzero = false;
    for (size_t i = 0; i < count; ++i) nonzero = nonzero || digits[i] != '0';
    // Needs 0 <= decimals <= count, which the callers establish with IsValidDecimalField;
    // otherwise the unsigned difference would wrap.
    size_t whole = count - static_cast<size_t>(decimals);
    char* text = out;
    *text++ = valid && negative && nonzero ? '-' : ' ';
    for (size_t i = 0; i < count; ++i) {
        // With no decimals, whole equals count and i never reaches it, so no period is written.
        // With decimals equal to count the period follows the sign position directly.
        if (i == whole) *text++ = '.';
        *text++ = valid ? digits[i] : '0';
    }
    *text = '\0';
}

}  // namespace

// The writers and text decoders run this test before they cast digits - decimals to size_t or fill
// an array of kMaxDecimalDigits, so it guards both the arithmetic and the buffers.
bool IsValidDecimalField(int digits, int decimals) {
    return digits >= 1 && digits <= kMaxDecimalDigits && decimals >= 0 && decimals <= digits;
}

// Works by narrowing pointers from both ends and copies nothing. For " -007.50 " it leaves whole
// at "7" with a count of 1, places at "5" with a count of 1, and negative set.
bool ReadNumberText(std::string_view text, char decimalChar, NumberText& number) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p == ' ') ++p;
    while (end > p && end[-1] == ' ') --end;
    // Cleared before any refusal, so a caller never sees counts left from an earlier text. The
    // early return for a blank text relies on it too: zero counts mean the value zero.
    number = NumberText{};
    number.whole = number.places = p;
    if (p == end) return true;
    char sign = 0;
    // Only one sign is taken, the leading one first. In "+5-" the trailing minus stays in the text
    // and the character loop refuses it.
    if (IsSign(*p)) {
        sign = *p++;
    } else if (IsSign(end[-1])) {
        sign = *--end;
    }
    // While point equals end no decimal character has been seen; the loop uses that to refuse a
    // second one.
    const char* point = end;
    for (const char* c = p; c < end; ++c) {
        if (IsDigit(*c)) continue;
        const bool isPoint = decimalChar != 0 ? *c == decimalChar : IsDecimalCharacter(*c);
        if (!isPoint || point != end) return false;  // a letter, a blank, a second sign or point
        point = c;
    }
    const bool hasPoint = point < end;
    // Digits are required once anything but blanks is present: "-" leaves nothing after its sign,
    // and "." leaves one character that is the point itself.
    if (end - p == (hasPoint ? 1 : 0)) return false;  // a sign or a decimal character alone
    const char* whole = p;
    while (whole < point && *whole == '0') ++whole;
    // Without a point, places starts at end, so the trailing zeros of a whole number such as 100
    // are not stripped and placeCount is 0.
    const char* places = hasPoint ? point + 1 : end;
    const char* placesEnd = end;
    while (placesEnd > places && placesEnd[-1] == '0') --placesEnd;
    number.negative = sign == '-';
    number.hasPoint = hasPoint;
    number.whole = whole;
    number.wholeCount = static_cast<size_t>(point - whole);
    number.places = places;
    number.placeCount = static_cast<size_t>(placesEnd - places);
    return true;
}

namespace {

// The text read up to a zero byte, which ends it: looked for only when the whole text is no
// number, so that the common text is read once.
bool ReadToZeroByte(std::string_view text, char decimalChar, NumberText& number) {
    // A zero byte is neither a digit nor a decimal character, so a text containing one fails this
    // first read. "12\0xy" is then read again as "12", and a text that starts with a zero byte
    // becomes empty, which is zero.
    if (ReadNumberText(text, decimalChar, number)) return true;
    const size_t zero = text.find('\0');
    return zero != std::string_view::npos && ReadNumberText(text.substr(0, zero), decimalChar, number);
}

// A valid field has room for the number's whole digits and its places.
bool FitsField(const NumberText& number, int digits, int decimals) {
    // The field is checked first because the cast of digits - decimals would turn a negative room
    // into a huge one.
    return IsValidDecimalField(digits, decimals) && number.wholeCount <= static_cast<size_t>(digits - decimals) &&
           number.placeCount <= static_cast<size_t>(decimals);
}

// The digit values (0..9) of the read number at a field's scale, `digits` of them; false when it
// does not fit (an invalid field too). Zero is never negative.
bool ScaleNumber(const NumberText& number, int digits, int decimals, uint8_t* values, bool& negative) {
    // Refusing here leaves both values and negative untouched.
    if (!FitsField(number, digits, decimals)) return false;
    const size_t wholeRoom = static_cast<size_t>(digits - decimals);
    std::memset(values, 0, static_cast<size_t>(digits));
    // The whole part is aligned right against the decimal point and the places follow it directly.
    // In a 5,2 field 7.5 has a wholeRoom of 3 and gives 0 0 7 5 0.
    uint8_t* out = values + (wholeRoom - number.wholeCount);
    for (size_t i = 0; i < number.wholeCount; ++i) *out++ = static_cast<uint8_t>(number.whole[i] - '0');
    for (size_t i = 0; i < number.placeCount; ++i) *out++ = static_cast<uint8_t>(number.places[i] - '0');
    negative = number.negative && !number.IsZero();
    return true;
}

}  // namespace

// Shares its layout with ScaleNumber but writes bytes straight away. In a 5,2 field -12.5 becomes
// F0 F1 F2 F5 D0. When the number does not fit, out is not touched.
bool WriteZoned(const NumberText& number, int digits, int decimals, uint8_t* out) {
    if (!FitsField(number, digits, decimals)) return false;
    const size_t wholeRoom = static_cast<size_t>(digits - decimals);
    // Zeros first, then the few digits in place: a digit character's low nibble is its value.
    const size_t count = static_cast<size_t>(digits);
    std::memset(out, 0xF0, count);
    // FitsField has shown that wholeCount is at most wholeRoom, so this never points before out.
    uint8_t* at = out + (wholeRoom - number.wholeCount);
    for (size_t i = 0; i < number.wholeCount; ++i) at[i] = static_cast<uint8_t>(0xF0 | number.whole[i]);
    for (size_t i = 0; i < number.placeCount; ++i) out[wholeRoom + i] = static_cast<uint8_t>(0xF0 | number.places[i]);
    if (number.negative && !number.IsZero()) out[count - 1] &= 0xDF;  // zone F -> D
    return true;
}

// In a 4,2 field -12.5 becomes 01 25 0D: three bytes hold six nibbles, the first is unused, four
// are digits and the last is the sign. When the number does not fit, out is not touched.
bool WritePacked(const NumberText& number, int digits, int decimals, uint8_t* out) {
    if (!FitsField(number, digits, decimals)) return false;
    const size_t wholeRoom = static_cast<size_t>(digits - decimals);
    // Zeros first, then the few digits in their nibbles: an even digit count leaves the first
    // nibble unused, the last one is the sign.
    const size_t length = static_cast<size_t>(PackedLength(digits));
    std::memset(out, 0, length);
    // All nibbles less the sign less the digits: 0 for an odd digit count and 1 for an even one.
    const size_t unused = 2 * length - 1 - static_cast<size_t>(digits);
    auto put = [out](size_t nibble, char digit) {
        const auto value = static_cast<uint8_t>(digit & 0x0F);
        // Combines with OR because two digits share a byte, which works only because the bytes
        // were cleared first.
        out[nibble / 2] |= nibble % 2 == 0 ? static_cast<uint8_t>(value << 4) : value;
    };
    const size_t wholeAt = unused + wholeRoom - number.wholeCount;
    for (size_t i = 0; i < number.wholeCount; ++i) put(wholeAt + i, number.whole[i]);
    for (size_t i = 0; i < number.placeCount; ++i) put(unused + wholeRoom + i, number.places[i]);
    // The low nibble of the last byte is still zero here, since digit positions end one nibble
    // earlier, so the OR sets exactly the sign.
    out[length - 1] = static_cast<uint8_t>(out[length - 1] | (number.negative && !number.IsZero() ? 0xD : 0xF));
    return true;
}

// Fills only the first `digits` characters of value.digit, with no terminating zero byte. On a
// refusal value keeps what it held, because the sign is stored only once the number is known to
// fit.
bool ParseDecimalDigits(std::string_view text, int digits, int decimals, FixedDigits& value,
                        char decimalChar) {
    NumberText number;
    uint8_t values[kMaxDecimalDigits];
    if (!ReadToZeroByte(text, decimalChar, number) ||
        !ScaleNumber(number, digits, decimals, values, value.negative)) {
        return false;
    }
    for (int i = 0; i < digits; ++i) value.digit[i] = static_cast<char>('0' + values[i]);
    return true;
}

// Both '.' and ',' count as the decimal character here, since the default decimalChar is used.
// value changes only on success.
bool ParseDecimalText(std::string_view text, int digits, int decimals, ScaledDigits& value) {
    FixedDigits fixed;
    if (!ParseDecimalDigits(text, digits, decimals, fixed)) return false;
    value.negative = fixed.negative;
    value.digits.assign(fixed.digit, static_cast<size_t>(digits));
    return true;
}

// The digits must number at least `decimals`, or the subtraction wraps. The sign is written as
// given, so a caller must not pass a negative zero.
std::string FormatDecimalText(const ScaledDigits& value, int decimals) {
    size_t whole = value.digits.size() - static_cast<size_t>(decimals);
    std::string text(1, value.negative ? '-' : ' ');
    text.append(value.digits, 0, whole);
    if (decimals > 0) {
        text.push_back('.');
        text.append(value.digits, whole);
    }
    return text;
}

// Reading and fitting both come before the first write, so a refused text leaves the field as it
// was.
bool EncodeZoned(std::string_view text, int digits, int decimals, uint8_t* out, char decimalChar) {
    NumberText number;
    return ReadToZeroByte(text, decimalChar, number) && WriteZoned(number, digits, decimals, out);
}

bool DecodeZoned(const uint8_t* in, int digits, int decimals, std::string& text) {
    // Room for the longest text: sign position, 31 digits, period and zero byte make 34.
    char out[kMaxDecimalDigits + 3];
    bool valid = DecodeZonedTo(in, digits, decimals, out);
    text = out;
    return valid;
}

// Needs at least one digit, since the last byte is read for its sign. F1 F2 D5 gives the digits
// 125 and a negative sign. The sign is read even when a digit is bad, so value.negative is always
// set.
bool DecodeZonedDigits(const uint8_t* in, int digits, FixedDigits& value) {
    const size_t count = static_cast<size_t>(digits);
    // Every digit nibble at most 9, every zone but the last 0xF; gathered without a branch.
    bool bad = false;
    for (size_t i = 0; i < count; ++i) {
        uint8_t digit = in[i] & 0x0F;
        bad |= digit > 9;
        bad |= i + 1 < count && (in[i] >> 4) != 0xF;
        value.digit[i] = static_cast<char>('0' + digit);
    }
    return ReadSign(static_cast<uint8_t>(in[count - 1] >> 4), value.negative) && !bad;
}

bool DecodeZonedTo(const uint8_t* in, int digits, int decimals, char* out) {
    // Must come before the digits are decoded: FixedDigits has room for 31 characters, and a
    // larger count would run past it.
    if (!IsValidDecimalField(digits, decimals)) {
        out[0] = '\0';
        return false;
    }
    FixedDigits value;
    bool valid = DecodeZonedDigits(in, digits, value);
    WriteDecodedText(valid, value.negative, value.digit, static_cast<size_t>(digits), decimals, out);
    return valid;
}

bool EncodePacked(std::string_view text, int digits, int decimals, uint8_t* out, char decimalChar) {
    NumberText number;
    return ReadToZeroByte(text, decimalChar, number) && WritePacked(number, digits, decimals, out);
}

bool DecodePacked(const uint8_t* in, int digits, int decimals, std::string& text) {
    char out[kMaxDecimalDigits + 3];
    bool valid = DecodePackedTo(in, digits, decimals, out);
    text = out;
    return valid;
}

// Walks the nibbles from the left and leaves out the last, which is the sign. For 4 digits, 01 23
// 4D has one unused nibble and gives 1234, negative. The loop runs on after a bad nibble, so the
// digit positions are filled even when the result is false.
bool DecodePackedDigits(const uint8_t* in, int digits, FixedDigits& value) {
    size_t length = static_cast<size_t>(PackedLength(digits));
    size_t unused = 2 * length - 1 - static_cast<size_t>(digits);
    size_t count = 0;
    bool valid = ReadSign(in[length - 1] & 0x0F, value.negative);
    for (size_t n = 0; n + 1 < 2 * length; ++n) {
        // Even positions are the high half of a byte and odd ones the low half.
        uint8_t nibble = n % 2 == 0 ? static_cast<uint8_t>(in[n / 2] >> 4) : in[n / 2] & 0x0F;
        if (n < unused) {
            valid = valid && nibble == 0;
            continue;
        }
        valid = valid && nibble <= 9;
        value.digit[count++] = static_cast<char>('0' + nibble);
    }
    return valid;
}

bool DecodePackedTo(const uint8_t* in, int digits, int decimals, char* out) {
    if (!IsValidDecimalField(digits, decimals)) {
        out[0] = '\0';
        return false;
    }
    FixedDigits value;
    bool valid = DecodePackedDigits(in, digits, value);
    WriteDecodedText(valid, value.negative, value.digit, static_cast<size_t>(digits), decimals, out);
    return valid;
}

namespace {

// Digits the text form of an 8-byte binary needs: 9223372036854775807 has 19.
constexpr int kBinaryTextDigits = BinaryRangeDigits(8);

bool IsBinaryLength(int length) { return length == 2 || length == 4 || length == 8; }

// Big-endian two's complement of the signed magnitude; false outside the range of `length` bytes.
bool WriteBinary(uint64_t magnitude, bool negative, int length, uint8_t* out) {
    // For 2 bytes the limit is 32768: a negative number may reach it, a positive one stops at
    // 32767.
    const uint64_t limit = uint64_t{1} << (8 * length - 1);  // |minimum|; maximum is one less
    if (magnitude > (negative ? limit : limit - 1)) return false;
    // Unsigned subtraction wraps to the two's complement pattern. A magnitude of 150 in 2 bytes
    // gives FF 6A; the loop below keeps only the low `length` bytes.
    const uint64_t bits = negative ? 0 - magnitude : magnitude;
    for (int i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * (length - 1 - i)));
    return true;
}

}  // namespace

// The text is first scaled to 19 digits, whatever the length, and the range is checked afterwards
// on the integer. "-1.5" with 2 decimals becomes 150, negative, and so FF 6A in 2 bytes.
bool EncodeBinary(std::string_view text, int decimals, int length, uint8_t* out) {
    FixedDigits value;
    if (!IsBinaryLength(length) || decimals < 0 || decimals > kMaxBinaryDigits ||
        !ParseDecimalDigits(text, kBinaryTextDigits, decimals, value)) {
        return false;
    }
    // The magnitude against the limit of the length, in unsigned arithmetic: 19 digits overflow
    // no 64-bit unsigned number.
    uint64_t magnitude = 0;
    for (int i = 0; i < kBinaryTextDigits; ++i) magnitude = magnitude * 10 + static_cast<uint64_t>(value.digit[i] - '0');
    return WriteBinary(magnitude, value.negative, length, out);
}

bool EncodeBinaryInteger(int64_t number, int length, uint8_t* out) {
    if (!IsBinaryLength(length)) return false;
    // The cast comes before the negation because the smallest int64_t has no positive counterpart;
    // unsigned arithmetic gives its magnitude, 2^63, without overflow.
    const uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    return WriteBinary(magnitude, number < 0, length, out);
}

int64_t BinaryValue(const uint8_t* in, int length) {
    // Starting from all ones extends the sign of a short field: FF 6A ends as -150. With 8 bytes
    // these starting bits are shifted out completely.
    uint64_t bits = length > 0 && (in[0] & 0x80) ? ~uint64_t{0} : 0;
    for (int i = 0; i < length; ++i) bits = bits << 8 | in[i];
    return static_cast<int64_t>(bits);
}

bool DecodeBinary(const uint8_t* in, int decimals, int length, std::string& text) {
    if (!IsBinaryLength(length) || decimals < 0 || decimals > kMaxBinaryDigits) {
        text.clear();
        return false;
    }
    int64_t number = BinaryValue(in, length);
    uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    ScaledDigits value;
    value.negative = number < 0;
    value.digits = std::to_string(magnitude);
    // The magnitude is at most 2^63, which has 19 digits, so the count of zeros to insert cannot
    // go below zero.
    value.digits.insert(0, static_cast<size_t>(kBinaryTextDigits) - value.digits.size(), '0');
    text = FormatDecimalText(value, decimals);
    return true;
}

bool EncodeHex(std::string_view hexDigits, uint8_t* out, size_t length) {
    if (hexDigits.size() != 2 * length) return false;
    auto nibble = [](char c) -> int {
        if (IsDigit(c)) return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // The whole text is checked before the first byte is written, so a refusal leaves out
    // untouched.
    for (char c : hexDigits) {
        if (nibble(c) < 0) return false;
    }
    for (size_t i = 0; i < length; ++i) {
        out[i] = static_cast<uint8_t>(nibble(hexDigits[2 * i]) << 4 | nibble(hexDigits[2 * i + 1]));
    }
    return true;
}

std::string DecodeHex(const uint8_t* in, size_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * length);
    for (size_t i = 0; i < length; ++i) {
        text.push_back(kDigits[in[i] >> 4]);
        text.push_back(kDigits[in[i] & 0x0F]);
    }
    return text;
}

// F1 D2 becomes 31 B2. Each input byte is read before its output byte is written, so both may be
// the same buffer. A bad byte does not stop the loop; the remaining bytes are still converted.
bool ZonedToDos(const uint8_t* in, uint8_t* out, size_t length) {
    bool valid = true;
    for (size_t i = 0; i < length; ++i) {
        uint8_t digit = in[i] & 0x0F;
        uint8_t zone = static_cast<uint8_t>(in[i] >> 4);
        bool negative = false;
        bool good = digit <= 9 && (i + 1 == length ? ReadSign(zone, negative) : zone == 0xF);
        valid = valid && good;
        out[i] = good ? static_cast<uint8_t>((negative ? 0xB0 : 0x30) | digit) : 0x30;
    }
    return valid;
}

// The reverse of ZonedToDos: 31 B2 becomes F1 D2. Zone 0xB is accepted only in the last byte, and
// a positive last byte gets zone 0xF whichever positive sign a host field had before.
bool DosToZoned(const uint8_t* in, uint8_t* out, size_t length) {
    bool valid = true;
    for (size_t i = 0; i < length; ++i) {
        uint8_t digit = in[i] & 0x0F;
        uint8_t zone = static_cast<uint8_t>(in[i] >> 4);
        bool negative = i + 1 == length && zone == 0xB;
        bool good = digit <= 9 && (zone == 0x3 || negative);
        valid = valid && good;
        out[i] = good ? static_cast<uint8_t>((negative ? 0xD0 : 0xF0) | digit) : 0xF0;
    }
    return valid;
}

// Checks by byte length alone. Without a digit count it cannot tell that a first nibble is unused,
// so 12 34 5C passes here while DecodePackedDigits refuses it for a 4-digit field.
bool IsValidPacked(const uint8_t* in, size_t length) {
    if (length == 0) return false;
    bool negative = false;
    if (!ReadSign(in[length - 1] & 0x0F, negative)) return false;
    for (size_t n = 0; n + 1 < 2 * length; ++n) {
        uint8_t nibble = n % 2 == 0 ? static_cast<uint8_t>(in[n / 2] >> 4) : in[n / 2] & 0x0F;
        if (nibble > 9) return false;
    }
    return true;
}

}  // namespace vxfrpcs::codec
