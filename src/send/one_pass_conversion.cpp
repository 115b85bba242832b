// A text line into its host record in one pass by the file's plan: each field's end found in the
// same walk that translates its characters through the byte table or reads its number, which is
// written straight as zoned, packed or binary bytes in the record's form. Whatever is not a plain
// form hands the line back, so that the field-by-field conversion decides it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "send/line_plan.h"
#include "send/number_text.h"
#include "send/one_pass_line.h"

namespace vxfrpcs {
namespace {

// The character field's text through the table, then its padding; false at a byte the table
// does not give.
bool PutCharacters(const OnePassLine& onePass, const char* text, uint32_t size, uint16_t length, char* out) {
    uint16_t marks = 0;
    for (uint32_t i = 0; i < size; ++i) {
        const uint16_t entry = onePass.table[static_cast<uint8_t>(text[i])];
        out[i] = static_cast<char>(entry);
        marks |= entry;
    }
    std::memset(out + size, onePass.padding, length - size);
    return (marks & kByteNotPlanned) == 0;
}

// An unquoted delimited character field from `in` to the separator or the line end, through the
// table in the same walk; false when it is longer than the field or holds a byte the table does
// not give.
bool PutCharactersToSeparator(const OnePassLine& onePass, const char* line, uint32_t length, uint32_t& in,
                              uint16_t fieldLength, char* out) {
    uint16_t marks = 0;
    uint32_t at = in;
    const uint32_t last = std::min<uint32_t>(length, in + fieldLength);
    for (; at < last; ++at) {
        const uint16_t entry = onePass.table[static_cast<uint8_t>(line[at])];
        if ((entry & kByteSeparator) != 0) break;
        out[at - in] = static_cast<char>(entry);
        marks |= entry;
    }
    const uint32_t size = at - in;
    if (at == last && at < length && line[at] != onePass.separator) return false;  // longer than the field
    std::memset(out + size, onePass.padding, fieldLength - size);
    in = at;
    return (marks & kByteNotPlanned) == 0;
}

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// A number in its plain form, [-]digits[.digits] with a digit somewhere, read from `at` as
// ParseNumberText reads it; `at` moves past it. False for any other form, which ParseNumberText
// then reads whole.
bool ReadPlainNumber(const char*& at, const char* end, char decimalChar, NumberText& number) {
    const char* p = at;
    number = NumberText{};
    number.negative = p < end && *p == '-';
    if (number.negative) ++p;
    const char* first = p;
    while (p < end && *p == '0') ++p;
    number.whole = p;
    while (p < end && IsDigit(*p)) ++p;
    number.wholeCount = static_cast<uint16_t>(p - number.whole);
    bool digits = p > first;
    number.places = p;
    if (p < end && *p == decimalChar) {
        number.hasPoint = true;
        number.places = ++p;
        while (p < end && IsDigit(*p)) ++p;
        digits = digits || p > number.places;
        const char* placesEnd = p;
        while (placesEnd > number.places && placesEnd[-1] == '0') --placesEnd;
        number.placeCount = static_cast<uint16_t>(placesEnd - number.places);
    }
    at = p;
    return digits;
}

// By character: its hex digit's value, 0xFF for any other.
constexpr auto kHexValues = [] {
    std::array<uint8_t, 256> values{};
    values.fill(0xFF);
    for (int c = 0; c < 10; ++c) values['0' + c] = static_cast<uint8_t>(c);
    for (int c = 0; c < 6; ++c) values['A' + c] = values['a' + c] = static_cast<uint8_t>(10 + c);
    return values;
}();

uint8_t HexValue(char c) { return kHexValues[static_cast<uint8_t>(c)]; }

// Exactly two hex digits a byte.
bool PutHex(const char* text, uint32_t size, uint16_t length, char* out) {
    if (size != 2u * length) return false;
    for (uint16_t i = 0; i < length; ++i) {
        const uint8_t high = HexValue(text[2 * i]);
        const uint8_t low = HexValue(text[2 * i + 1]);
        if ((high | low) > 0x0F) return false;
        out[i] = static_cast<char>(high << 4 | low);
    }
    return true;
}

// Zoned in host form (zone F, D on the last digit when negative) or DOS form (zone 3, B).
bool PutZoned(const NumberText& number, uint16_t digits, uint8_t places, bool hostForm, uint8_t* out) {
    const uint16_t wholeRoom = static_cast<uint16_t>(digits - places);
    if (number.wholeCount > wholeRoom || number.placeCount > places) return false;
    const uint8_t zone = hostForm ? 0xF0 : 0x30;
    std::memset(out, zone, digits);
    uint8_t* whole = out + (wholeRoom - number.wholeCount);
    for (uint16_t i = 0; i < number.wholeCount; ++i) whole[i] = static_cast<uint8_t>(zone | (number.whole[i] & 0x0F));
    for (uint16_t i = 0; i < number.placeCount; ++i) {
        out[wholeRoom + i] = static_cast<uint8_t>(zone | (number.places[i] & 0x0F));
    }
    if (number.negative && !number.IsZero()) {
        out[digits - 1] = static_cast<uint8_t>((out[digits - 1] & 0x0F) | (hostForm ? 0xD0 : 0xB0));
    }
    return true;
}

// Packed, the same bytes in both forms: 2L - 1 digit nibbles, then the sign (F, or D negative).
bool PutPacked(const NumberText& number, uint16_t length, uint8_t places, uint8_t* out) {
    const auto digits = static_cast<uint16_t>(2 * length - 1);
    const uint16_t wholeRoom = static_cast<uint16_t>(digits - places);
    if (number.wholeCount > wholeRoom || number.placeCount > places) return false;
    // The nibbles laid out first, then joined two a byte: no branch on a nibble's half.
    uint8_t nibbles[32] = {};
    uint8_t* whole = nibbles + (wholeRoom - number.wholeCount);
    for (uint16_t i = 0; i < number.wholeCount; ++i) whole[i] = static_cast<uint8_t>(number.whole[i] & 0x0F);
    for (uint16_t i = 0; i < number.placeCount; ++i) nibbles[wholeRoom + i] = static_cast<uint8_t>(number.places[i] & 0x0F);
    nibbles[digits] = number.negative && !number.IsZero() ? 0xD : 0xF;
    for (uint16_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
    return true;
}

// Big-endian in host form; the DOS form is least significant byte first.
bool PutBinary(const NumberText& number, const OnePassField& field, bool fixed, bool hostForm, char* out) {
    // A fixed column without a decimal character carries its places implied.
    const int32_t scale = fixed && !number.hasPoint ? 0 : field.places;
    uint8_t bytes[8];
    if (!NumberToBinary(number, scale, field.textRoom, field.length, bytes)) return false;
    for (uint16_t i = 0; i < field.length; ++i) out[i] = static_cast<char>(bytes[hostForm ? i : field.length - 1 - i]);
    return true;
}

bool OnlyBlanks(const char* text, const char* end) {
    for (; text < end; ++text) {
        if (*text != ' ') return false;
    }
    return true;
}

struct OnePass {
    LinePlan& plan;
    const OnePassLine& onePass;
    const char* line;
    uint32_t length;
    char* record;

    bool WriteNumber(const OnePassField& field, const NumberText& number, char* out) const;
    bool PutNumber(const OnePassField& field, const char* text, uint32_t size, char* out) const;
    bool PutDelimitedNumber(const OnePassField& field, uint32_t& in, char* out) const;
    bool PutColumnNumber(const OnePassField& field, uint32_t in, char* out) const;
    bool PutQuotedField(const OnePassField& field, uint32_t& in, char* out) const;
    bool WriteDelimited() const;
    bool WriteFixed() const;
};

bool OnePass::WriteNumber(const OnePassField& field, const NumberText& number, char* out) const {
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    switch (field.kind) {
    case OnePassKind::kZoned: return PutZoned(number, field.length, field.places, onePass.hostForm, bytes);
    case OnePassKind::kPacked: return PutPacked(number, field.length, field.places, bytes);
    default: return PutBinary(number, field, onePass.separator == 0, onePass.hostForm, out);
    }
}

// A number whose text is known whole: hex digits, or any form ParseNumberText reads.
bool OnePass::PutNumber(const OnePassField& field, const char* text, uint32_t size, char* out) const {
    if (field.kind == OnePassKind::kHex) return PutHex(text, size, field.length, out);
    NumberText number;
    return size <= 0xFFFF && ParseNumberText(text, static_cast<uint16_t>(size), plan.DecimalChar(), number) &&
           WriteNumber(field, number, out);
}

// An unquoted number from `in` to the separator or the line end, where `in` moves: its plain form
// read as the extent is found, any other form read whole once the separator is found.
bool OnePass::PutDelimitedNumber(const OnePassField& field, uint32_t& in, char* out) const {
    const char* text = line + in;
    const char* end = line + length;
    if (field.kind == OnePassKind::kHex) {
        const uint32_t digits = 2u * field.length;
        if (in + digits <= length && (in + digits == length || text[digits] == onePass.separator)) {
            in += digits;
            return PutHex(text, digits, field.length, out);
        }
    } else {
        NumberText number;
        const char* at = text;
        if (ReadPlainNumber(at, end, plan.DecimalChar(), number) && (at == end || *at == onePass.separator)) {
            in = static_cast<uint32_t>(at - line);
            return WriteNumber(field, number, out);
        }
    }
    const auto* separator = static_cast<const char*>(std::memchr(text, onePass.separator, length - in));
    const uint32_t size = separator != nullptr ? static_cast<uint32_t>(separator - text) : length - in;
    in += size;
    return PutNumber(field, text, size, out);
}

// A number in its fixed column at `in`, the column inside the line.
bool OnePass::PutColumnNumber(const OnePassField& field, uint32_t in, char* out) const {
    const char* text = line + in;
    const char* end = text + field.width;
    if (field.kind != OnePassKind::kHex) {
        const char* at = text;
        while (at < end && *at == ' ') ++at;
        NumberText number;
        if (ReadPlainNumber(at, end, plan.DecimalChar(), number) && OnlyBlanks(at, end)) {
            return WriteNumber(field, number, out);
        }
    }
    return PutNumber(field, text, field.width, out);
}

// A quoted value from the quote at `in`: plain when its closing quote is the next quote and the
// separator or the line end follows; `in` moves past the closing quote.
bool OnePass::PutQuotedField(const OnePassField& field, uint32_t& in, char* out) const {
    const char* text = line + in + 1;
    const auto* closing = static_cast<const char*>(std::memchr(text, onePass.quote, length - in - 1));
    if (closing == nullptr) return false;
    const auto after = static_cast<uint32_t>(closing - line) + 1;
    if (after < length && line[after] != onePass.separator) return false;
    const auto size = static_cast<uint32_t>(closing - text);
    in = after;
    if (field.kind == OnePassKind::kCharacter) {
        return size <= field.length && PutCharacters(onePass, text, size, field.length, out);
    }
    // A separator inside a quoted number ends its text there for the field-by-field reader.
    return std::memchr(text, onePass.separator, size) == nullptr && PutNumber(field, text, size, out);
}

bool OnePass::WriteDelimited() const {
    uint32_t in = 0;
    char* out = record;
    bool first = true;
    for (const OnePassField& field : onePass.fields) {
        if (!first && in++ >= length) return false;  // a missing field: filled, or refused
        first = false;
        bool written = false;
        if (onePass.quote != 0 && in < length && line[in] == onePass.quote) {
            written = PutQuotedField(field, in, out);
        } else if (field.kind == OnePassKind::kCharacter) {
            written = !onePass.quotesRequired && PutCharactersToSeparator(onePass, line, length, in, field.length, out);
        } else {
            written = PutDelimitedNumber(field, in, out);
        }
        if (!written) return false;
        out += field.length;
    }
    return in == length;  // a field left over
}

bool OnePass::WriteFixed() const {
    uint32_t in = 0;
    char* out = record;
    for (const OnePassField& field : onePass.fields) {
        if (field.kind == OnePassKind::kCharacter) {
            // Past the line's end every position reads as a blank.
            const uint32_t size = in < length ? std::min<uint32_t>(field.length, length - in) : 0;
            if (!PutCharacters(onePass, line + in, size, field.length, out)) return false;
        } else if (in + field.width > length || !PutColumnNumber(field, in, out)) {
            return false;
        }
        in += field.width;
        out += field.length;
    }
    return in >= length || OnlyBlanks(line + in, line + length);
}

}  // namespace

bool WriteOnePassRecord(LinePlan& plan, const OnePassLine& onePass, const char* line, uint16_t length,
                        char* record) {
    const OnePass pass{plan, onePass, line, length, record};
    return onePass.separator != 0 ? pass.WriteDelimited() : pass.WriteFixed();
}

uint16_t ConvertLineToRecord(LinePlan& plan, const char* line, uint16_t lineLength, uint32_t lineNumber,
                             bool* filled) {
    TransferClient& client = plan.client;
    char* buffer = client.transferBuffer;
    // A line that stands in the transfer buffer would be overwritten as it is read.
    const auto lineAt = reinterpret_cast<uintptr_t>(line);
    const auto bufferAt = reinterpret_cast<uintptr_t>(buffer);
    const bool apart = lineAt + lineLength <= bufferAt || bufferAt + kTransferBufferSize <= lineAt;
    if (plan.onePass != nullptr && apart && WriteOnePassRecord(plan, *plan.onePass, line, lineLength, buffer)) {
        if (filled != nullptr) *filled = false;
        return 1;
    }
    std::memset(buffer, ' ', plan.recordLength);
    std::memmove(buffer, line, lineLength);
    return ConvertPlannedLine(plan, buffer, lineLength, lineNumber, filled);
}

}  // namespace vxfrpcs
