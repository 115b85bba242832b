// The stored decimal's integer digits and places are each written in one walk, right-aligned in
// the field, so each host byte is written once; positions left of the text's first digit are
// zeros. Host bytes are read back digit by digit into the stored text, checked as the codec
// checks them.
#include "hostdb/stored_decimal.h"

#include <cstring>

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

// A text of the stored form split at its point, without the leading zeros the field has no
// room for; its digits are checked as they are written.
struct StoredParts {
    std::string_view whole;
    std::string_view places;
    bool minus = false;
};

// False for a text of another form, or with more significant integer digits than the field holds.
bool SplitStored(std::string_view text, int digits, int decimals, StoredParts& parts) {
    parts.minus = !text.empty() && text.front() == '-';
    if (parts.minus) text.remove_prefix(1);
    const auto places = static_cast<size_t>(decimals);
    parts.places = {};
    if (places > 0) {
        if (text.size() < places + 2 || text[text.size() - places - 1] != '.') return false;
        parts.places = text.substr(text.size() - places);
        text.remove_suffix(places + 1);
    }
    if (text.empty()) return false;
    const auto room = static_cast<size_t>(digits - decimals);
    while (text.size() > room && text.front() == '0') text.remove_prefix(1);
    parts.whole = text;
    return text.size() <= room;
}

// Each digit's value, with `zone` in its high nibble, at `out`; `bad` gathers the characters that
// are no digit, `any` the digits that are not zero.
void PutDigits(std::string_view text, uint8_t zone, uint8_t* out, uint8_t& bad, uint8_t& any) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto value = static_cast<uint8_t>(text[i] - '0');
        bad |= static_cast<uint8_t>(value > 9);
        any |= value;
        out[i] = static_cast<uint8_t>(zone | value);
    }
}

// The field's `digits` digits of the text at `out`, right-aligned behind leading zeros (each with
// `zone`); false as SplitStored is, or for a character that is no digit.
bool PutStoredDigits(std::string_view text, int digits, int decimals, uint8_t zone, uint8_t* out, bool& negative) {
    StoredParts parts;
    if (!SplitStored(text, digits, decimals, parts)) return false;
    const auto room = static_cast<size_t>(digits - decimals);
    const size_t lead = room - parts.whole.size();
    std::memset(out, zone, lead);
    uint8_t bad = 0;
    uint8_t any = 0;
    PutDigits(parts.whole, zone, out + lead, bad, any);
    PutDigits(parts.places, zone, out + room, bad, any);
    negative = parts.minus && any != 0;  // zero is never negative
    return bad == 0;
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
    bool negative = false;
    if (!IsField(digits, decimals) || !PutStoredDigits(text, digits, decimals, 0xF0, out, negative)) return false;
    if (negative) out[digits - 1] &= 0xDF;  // zone F -> D
    return true;
}

bool StoredTextToPacked(std::string_view text, int digits, int decimals, uint8_t* out) {
    // The nibbles of the field: an even count of digits leaves the first nibble zero.
    uint8_t nibble[codec::kMaxDecimalDigits + 1];
    const int length = codec::PackedLength(digits);
    const int count = 2 * length - 1;
    bool negative = false;
    if (!IsField(digits, decimals) || !PutStoredDigits(text, digits, decimals, 0, nibble + count - digits, negative)) return false;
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
