// The stored decimal's digits are read from the right, the point skipped, so each host byte is
// written once; positions left of the text's first digit are zeros. Host bytes are read back
// digit by digit into the stored text, checked as the codec checks them.
#include "hostdb/stored_decimal.h"

#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb {
namespace {

// The digits of a text of the stored form, read from the right.
class StoredDigits {
public:
    // False when `text` is not of the form for `decimals` places, or has more significant
    // integer digits than `wholeRoom`.
    bool Read(std::string_view text, int decimals, int wholeRoom) {
        const char* p = text.data();
        const char* end = p + text.size();
        negative_ = p < end && *p == '-';
        if (negative_) ++p;
        first_ = p;
        while (p < end && IsDigit(*p)) ++p;
        const char* wholeEnd = p;
        if (wholeEnd == first_) return false;
        if (decimals > 0) {
            if (p == end || *p != '.') return false;
            const char* places = ++p;
            while (p < end && IsDigit(*p)) ++p;
            if (p - places != decimals) return false;
        }
        if (p != end) return false;
        const char* significant = first_;
        while (significant < wholeEnd && *significant == '0') ++significant;
        if (wholeEnd - significant > wholeRoom) return false;
        if (negative_) {  // zero is never negative
            bool nonzero = significant < wholeEnd;
            for (const char* c = wholeEnd; c < end; ++c) nonzero = nonzero || (*c != '0' && *c != '.');
            negative_ = nonzero;
        }
        next_ = end;
        return true;
    }
    bool negative() const { return negative_; }
    // The next digit from the right, 0 once the text's digits are used up.
    uint8_t Next() {
        if (next_ > first_ && next_[-1] == '.') --next_;
        return next_ > first_ ? static_cast<uint8_t>(*--next_ - '0') : 0;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    const char* first_ = nullptr;
    const char* next_ = nullptr;
    bool negative_ = false;
};

// `count` digit values (0..15 each, already checked) as the stored text of `places` places with
// at most `wholeRoom` integer digits; 0 when more are significant.
size_t WriteStoredText(const uint8_t* digit, int count, int places, int wholeRoom, bool negative, char* out) {
    const int whole = count - places;
    int lead = 0;
    while (lead < whole && digit[lead] == 0) ++lead;
    if (whole - lead > wholeRoom) return 0;
    bool nonzero = lead < whole;
    for (int i = whole; i < count; ++i) nonzero = nonzero || digit[i] != 0;
    char* end = out;
    if (negative && nonzero) *end++ = '-';  // zero is never negative
    if (lead == whole) *end++ = '0';
    for (int i = lead; i < whole; ++i) *end++ = static_cast<char>('0' + digit[i]);
    if (places > 0) {
        *end++ = '.';
        for (int i = whole; i < count; ++i) *end++ = static_cast<char>('0' + digit[i]);
    }
    return static_cast<size_t>(end - out);
}

// A sign nibble: 0xA to 0xF, of which 0xB and 0xD are negative.
bool ReadSignNibble(uint8_t nibble, bool& negative) {
    negative = nibble == 0xB || nibble == 0xD;
    return nibble >= 0xA;
}

bool IsField(int digits, int decimals) {
    return digits >= 1 && digits <= codec::kMaxDecimalDigits && decimals >= 0 && decimals <= digits;
}

// The `digits` digit values of a text of the stored form at `digit`, right-aligned with leading
// zeros; false as StoredDigits::Read is. One walk from the right checks and places each digit:
// once the field's room is used up only leading zeros may follow.
bool RightAligned(std::string_view text, int decimals, int digits, uint8_t* digit, bool& negative) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const bool minus = begin < end && *begin == '-';
    const char* first = begin + (minus ? 1 : 0);
    const char* c = end;
    uint8_t* o = digit + digits;
    uint8_t any = 0;
    if (decimals > 0) {
        if (end - first < decimals + 2 || end[-decimals - 1] != '.') return false;
        for (const char* places = end - decimals; c > places;) {
            const uint8_t value = static_cast<uint8_t>(*--c - '0');
            if (value > 9) return false;
            any |= value;
            *--o = value;
        }
        --c;  // the point
    }
    if (c == first) return false;
    while (c > first) {
        const uint8_t value = static_cast<uint8_t>(*--c - '0');
        if (value > 9) return false;
        any |= value;
        if (o > digit) {
            *--o = value;
        } else if (value != 0) {
            return false;
        }
    }
    while (o > digit) *--o = 0;
    negative = minus && any != 0;  // zero is never negative
    return true;
}

}  // namespace

size_t ZonedToStoredText(const uint8_t* in, int digits, int decimals, char* out) {
    if (!codec::IsValidDecimalField(digits, decimals)) return 0;
    uint8_t digit[codec::kMaxDecimalDigits];
    uint8_t bad = 0;
    for (int i = 0; i < digits; ++i) {
        digit[i] = in[i] & 0x0F;
        bad |= static_cast<uint8_t>(digit[i] > 9);
        bad |= static_cast<uint8_t>(i + 1 < digits && (in[i] >> 4) != 0xF);
    }
    bool negative = false;
    if (!ReadSignNibble(static_cast<uint8_t>(in[digits - 1] >> 4), negative) || bad) return 0;
    return WriteStoredText(digit, digits, decimals, digits - decimals, negative, out);
}

size_t PackedToStoredText(const uint8_t* in, int length, int digits, int decimals, char* out) {
    if (!codec::IsValidDecimalField(digits, decimals) || length < 1 || length > codec::PackedLength(codec::kMaxDecimalDigits)) {
        return 0;
    }
    uint8_t digit[2 * (codec::kMaxDecimalDigits / 2 + 1)];
    const int count = 2 * length - 1;
    uint8_t bad = 0;
    for (int i = 0; i < length; ++i) {
        digit[2 * i] = in[i] >> 4;
        digit[2 * i + 1] = in[i] & 0x0F;
    }
    for (int i = 0; i < count; ++i) bad |= static_cast<uint8_t>(digit[i] > 9);
    bool negative = false;
    if (!ReadSignNibble(digit[count], negative) || bad) return 0;
    return WriteStoredText(digit, count, decimals, digits - decimals, negative, out);
}

bool StoredTextToZoned(std::string_view text, int digits, int decimals, uint8_t* out) {
    uint8_t digit[codec::kMaxDecimalDigits];
    bool negative = false;
    if (!IsField(digits, decimals) || !RightAligned(text, decimals, digits, digit, negative)) return false;
    for (int i = 0; i < digits; ++i) out[i] = static_cast<uint8_t>(0xF0 | digit[i]);
    if (negative) out[digits - 1] &= 0xDF;  // zone F -> D
    return true;
}

bool StoredTextToPacked(std::string_view text, int digits, int decimals, uint8_t* out) {
    // The nibbles of the field: an even count of digits leaves the first nibble zero.
    uint8_t nibble[codec::kMaxDecimalDigits + 1];
    const int length = codec::PackedLength(digits);
    const int count = 2 * length - 1;
    bool negative = false;
    if (!IsField(digits, decimals) || !RightAligned(text, decimals, digits, nibble + count - digits, negative)) return false;
    if (count > digits) nibble[0] = 0;
    for (int i = 0; i + 1 < length; ++i) out[i] = static_cast<uint8_t>(nibble[2 * i] << 4 | nibble[2 * i + 1]);
    out[length - 1] = static_cast<uint8_t>(nibble[count - 1] << 4 | (negative ? 0xD : 0xF));
    return true;
}

bool StoredTextToBinary(std::string_view text, int decimals, int length, uint8_t* out) {
    // 18 digits always fit a 64-bit integer; wider values take the general path.
    constexpr int kDirectDigits = 18;
    StoredDigits stored;
    if (decimals < 0 || decimals > codec::kMaxBinaryDigits || !stored.Read(text, decimals, kDirectDigits - decimals)) {
        return false;
    }
    int64_t magnitude = 0;
    int64_t scale = 1;
    for (int i = 0; i < kDirectDigits; ++i, scale *= 10) magnitude += stored.Next() * scale;
    return codec::EncodeBinaryInteger(stored.negative() ? -magnitude : magnitude, length, out);
}

}  // namespace vxfrpcs::hostdb
