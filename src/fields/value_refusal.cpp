// The text of message 4418: place, field, value and reason.
#include "fields/value_refusal.h"

#include <cstdio>

#include "fields/field_list.h"
#include "core/message_ids.h"
#include "link/report.h"

namespace vxfrpcs {
namespace {

// A value longer than this is shown by its start: the message stays one readable line.
inline constexpr size_t kShownValue = 60;

// Digits a binary field of `bytes` bytes holds, as the host's own descriptions count them.
int BinaryDigits(int bytes) { return bytes <= 2 ? 4 : bytes <= 4 ? 9 : 18; }

// Walks the value byte by byte and escapes quotes, backslashes and control characters, so the
// value cannot break the line or end its own quotes early. The limit counts bytes of the value,
// not of the output, so escapes can make the shown part longer than 60 characters. The dots stand
// outside the closing quote to mark a cut value.
void AppendQuoted(std::string& text, const char* value, size_t length) {
    text += '"';
    size_t shown = length < kShownValue ? length : kShownValue;
    for (size_t i = 0; i < shown; ++i) {
        // With a signed char, bytes from 0x80 up would be negative and wrongly fall under the <
        // 0x20 test.
        auto c = static_cast<unsigned char>(value[i]);
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    text += '"';
    if (shown < length) text += "...";
}

}  // namespace

std::string_view FieldName(const FieldDescription& field) {
    std::string_view name(reinterpret_cast<const char*>(field.description + kFieldNameOffset),
                          kFieldNameSize);
    size_t end = name.find_last_not_of(' ');
    return name.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// Length and decimals come from one FieldByteLength call, which has to run before the ",decimals)"
// ending is built.
std::string FieldTypeText(const FieldDescription& field) {
    int16_t decimals = 0;
    int length = FieldByteLength(field, decimals);
    std::string places = "," + std::to_string(decimals) + ")";
    switch (FieldType(field)) {
    case kFieldHex:
        // Graphic fields share the hex type code, so they are told apart here; they count two
        // bytes to a character.
        if (IsGraphicField(field)) return "graphic(" + std::to_string(length / 2) + ")";
        return "hex(" + std::to_string(length) + ")";
    case kFieldBinary:
        return "binary(" + std::to_string(BinaryDigits(length)) + places;
    case kFieldZoned:
        return "zoned(" + std::to_string(length) + places;
    case kFieldPacked:
        // Packed holds two digits to a byte, less the half byte of the sign: 4 bytes give 7
        // digits.
        return "packed(" + std::to_string(2 * length - 1) + places;
    default:
        return "char(" + std::to_string(length) + ")";
    }
}

std::string ValueRefusalText(const ValuePlace& place, const FieldDescription* field,
                             const char* value, size_t valueLength, const char* reason) {
    std::string text = PlaceText(place, field != nullptr ? FieldName(*field) : std::string_view{});
    if (!text.empty()) text += ": ";
    // A null value is left out, while an empty one with a pointer still shows as "".
    if (value != nullptr) {
        AppendQuoted(text, value, valueLength);
        text += ' ';
    }
    if (reason != nullptr) {
        text += reason;
    } else if (field != nullptr) {
        text += "cannot be converted to " + FieldTypeText(*field);
    } else {
        text += "cannot be converted";
    }
    return text;
}

// A zero byte in the value arrives here as the text \x00, so it does not end the C string early.
void ReportValueRefused(TransferClient& client, const ValuePlace& place,
                        const FieldDescription* field, const char* value, size_t valueLength,
                        const char* reason) {
    std::string text = ValueRefusalText(place, field, value, valueLength, reason);
    ReportMessageText(client, kMessageFieldRefused, client.hwndFrame, text.c_str());
}

}  // namespace vxfrpcs
