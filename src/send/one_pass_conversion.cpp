// A text line into its host record in one pass by the file's plan: each field's extent found
// with memchr, character fields taken through the byte table with their padding, numbers read
// once and written straight as zoned, packed or binary bytes in the record's form. Whatever is
// not a plain form hands the line back, so that the field-by-field conversion decides it.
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

uint8_t HexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return 0xFF;
}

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
    std::memset(out, 0, length);
    auto put = [out](uint32_t nibble, char digit) {
        const auto value = static_cast<uint8_t>(digit & 0x0F);
        out[nibble / 2] = static_cast<uint8_t>(out[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
    };
    const uint32_t wholeAt = wholeRoom - number.wholeCount;
    for (uint16_t i = 0; i < number.wholeCount; ++i) put(wholeAt + i, number.whole[i]);
    for (uint16_t i = 0; i < number.placeCount; ++i) put(wholeRoom + i, number.places[i]);
    out[length - 1] = static_cast<uint8_t>(out[length - 1] | (number.negative && !number.IsZero() ? 0xD : 0xF));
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

struct OnePass {
    LinePlan& plan;
    const OnePassLine& onePass;
    const char* line;
    uint32_t length;
    char* record;

    bool PutNumber(const OnePassField& field, const char* text, uint32_t size, char* out) const;
    bool PutDelimitedField(const OnePassField& field, uint32_t& in, char* out) const;
    bool WriteDelimited() const;
    bool WriteFixed() const;
};

bool OnePass::PutNumber(const OnePassField& field, const char* text, uint32_t size, char* out) const {
    if (field.kind == OnePassKind::kHex) return PutHex(text, size, field.length, out);
    NumberText number;
    if (size > 0xFFFF || !ParseNumberText(text, static_cast<uint16_t>(size), plan.DecimalChar(), number)) return false;
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    switch (field.kind) {
    case OnePassKind::kZoned: return PutZoned(number, field.length, field.places, onePass.hostForm, bytes);
    case OnePassKind::kPacked: return PutPacked(number, field.length, field.places, bytes);
    default: return PutBinary(number, field, onePass.separator == 0, onePass.hostForm, out);
    }
}

// One field from `in`, which moves to the separator after it or the line end. A quoted value
// is plain when its closing quote is the next quote and the separator or the line end follows.
bool OnePass::PutDelimitedField(const OnePassField& field, uint32_t& in, char* out) const {
    const char* text = line + in;
    uint32_t size = 0;
    const bool quoted = onePass.quote != 0 && in < length && line[in] == onePass.quote;
    if (quoted) {
        const auto* closing = static_cast<const char*>(std::memchr(text + 1, onePass.quote, length - in - 1));
        if (closing == nullptr) return false;
        const auto after = static_cast<uint32_t>(closing - line) + 1;
        if (after < length && line[after] != onePass.separator) return false;
        ++text;
        size = after - in - 2;
        in = after;
        // A separator inside a quoted number ends its text there for the field-by-field reader.
        if (field.kind != OnePassKind::kCharacter && std::memchr(text, onePass.separator, size) != nullptr) return false;
    } else {
        if (field.kind == OnePassKind::kCharacter && onePass.quotesRequired) return false;
        const auto* separator = static_cast<const char*>(std::memchr(text, onePass.separator, length - in));
        size = separator != nullptr ? static_cast<uint32_t>(separator - text) : length - in;
        in += size;
    }
    if (field.kind != OnePassKind::kCharacter) return PutNumber(field, text, size, out);
    return size <= field.length && PutCharacters(onePass, text, size, field.length, out);
}

bool OnePass::WriteDelimited() const {
    uint32_t in = 0;
    char* out = record;
    bool first = true;
    for (const OnePassField& field : onePass.fields) {
        if (!first && in++ >= length) return false;  // a missing field: filled, or refused
        first = false;
        if (!PutDelimitedField(field, in, out)) return false;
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
        } else if (in + field.width > length || !PutNumber(field, line + in, field.width, out)) {
            return false;
        }
        in += field.width;
        out += field.length;
    }
    for (; in < length; ++in) {
        if (line[in] != ' ') return false;
    }
    return true;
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
