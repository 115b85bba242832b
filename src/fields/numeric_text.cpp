// The text form of one numeric host field on receive: hexadecimal digits, binary integers with
// their decimal places, and the zoned and packed transforms' texts edited for fixed columns or
// for delimited files. Also the decimal separator and byte reversal both directions share.
#include <algorithm>
#include <cstring>

#include "core/host.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fields/numeric_text.h"
#include "link/pc_file_types.h"
#include "link/procedure_table.h"
#include "vxfrpcs/settings.h"

namespace vxfrpcs {
namespace {

bool IsDelimited(const TransferClient& client) {
    return client.receiveToFile != 0 && IsDelimitedType(client.receiveFileType);
}

bool QuotesHex(const TransferClient& client) {
    const PcFileType* type = FindPcFileType(client.receiveFileType);
    return client.receiveToFile != 0 && type != nullptr && type->quotesEveryCharacterField;
}

// Copies the `size` characters at `text` right-aligned in `width` blanks (or as they are when
// longer) to `out`.
uint16_t Place(const char* text, size_t size, size_t width, char* out, uint16_t capacity) {
    size_t length = size < width ? width : size;
    if (length > capacity) return 0;
    std::memset(out, ' ', length - size);
    std::memcpy(out + (length - size), text, size);
    out[length] = '\0';
    return static_cast<uint16_t>(length);
}

}  // namespace

uint16_t WriteHexText(bool quoted, char* text, uint16_t capacity, const uint8_t* source,
                      uint16_t length) {
    static const char kDigits[] = "0123456789ABCDEF";
    size_t size = 2u * length + (quoted ? 2u : 0u);
    if (size > capacity) return 0;
    char* out = text;
    if (quoted) *out++ = '"';
    for (uint16_t i = 0; i < length; ++i) {
        *out++ = kDigits[source[i] >> 4];
        *out++ = kDigits[source[i] & 0x0F];
    }
    if (quoted) *out++ = '"';
    *out = '\0';
    return static_cast<uint16_t>(size);
}

namespace {

// A binary field is a signed big-endian integer of 2, 4 or 8 bytes; a field of another length
// is read as the integer of its own bytes (at most 8), so that nothing past the field is taken.
int64_t BinaryValue(const uint8_t* source, uint16_t byteLength) {
    uint16_t count = byteLength < 8 ? byteLength : 8;
    if (count == 0) return 0;
    uint64_t value = (source[0] & 0x80) ? ~uint64_t{0} : 0u;
    for (uint16_t i = 0; i < count; ++i) value = (value << 8) | source[i];
    return static_cast<int64_t>(value);
}

// A delimited integer without places, the common case: its digits written where they stand,
// from the right, with no column to place them in.
uint16_t WriteDelimitedInteger(bool negative, uint64_t magnitude, char* text, uint16_t capacity) {
    size_t count = 1;
    for (uint64_t rest = magnitude; rest >= 10; rest /= 10) ++count;
    const size_t size = count + (negative ? 1u : 0u);
    if (size > capacity) return 0;
    text[0] = '-';
    char* digit = text + size;
    *digit = '\0';
    do {
        *--digit = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return static_cast<uint16_t>(size);
}

}  // namespace

uint16_t WriteBinaryText(bool delimited, char separator, char* text, uint16_t capacity,
                         const uint8_t* source, uint16_t byteLength, uint8_t places) {
    int64_t value = BinaryValue(source, byteLength);
    bool negative = value < 0;
    uint64_t magnitude = negative ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (delimited && places == 0) return WriteDelimitedInteger(negative, magnitude, text, capacity);
    // The magnitude's digits, written from the right by a digit loop.
    char digitArea[20];
    size_t count = 0;
    do {
        digitArea[sizeof digitArea - 1 - count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const char* digits = digitArea + sizeof digitArea - count;
    const uint16_t width = BinaryTextWidth(byteLength);
    // Sign, up to 255 places of zeros and digits, separator.
    char number[2 + 255 + sizeof digitArea];
    size_t size = 0;
    if (negative) number[size++] = '-';
    if (places == 0) {
        std::memcpy(number + size, digits, count);
        return Place(number, size + count, delimited ? 0 : width, text, capacity);
    }
    // The separator stands where exactly `places` digits follow it; no leading zero before it.
    if (count == 1 && digits[0] == '0') count = 0;
    size_t zeros = count < places ? places - count : 0;
    size_t whole = count + zeros - places;
    for (size_t i = 0; i < count + zeros; ++i) {
        if (i == whole) number[size++] = separator;
        number[size++] = i < zeros ? '0' : digits[i - zeros];
    }
    if (!delimited) return Place(number, size, width + 1u, text, capacity);
    while (size > 1 && number[size - 1] == '0') --size;
    if (size == 1 && number[0] == separator) number[0] = '0';
    return Place(number, size, 0, text, capacity);
}

namespace {

// Edits the transform's text from the left: leading blanks and zeros go (delimited) or become
// blanks with the minus sign kept beside the first digit (fixed); the first period becomes the
// separator (it stands after the digits as often as at the front, ".50"). One pass over the
// text, so that a field costs one loop whose end the processor has to guess, not four.
uint16_t EditDecimalText(bool delimited, char separator, char* text, uint16_t width,
                         uint8_t places) {
    const bool negative = width > 0 && text[0] == '-';
    bool leading = true;
    bool point = false;
    size_t length = 0;  // characters read
    if (delimited) {
        size_t kept = 0;      // characters written
        size_t trimmed = 1;   // the length without trailing zeros, never below 1
        for (; length < width && text[length] != '\0'; ++length) {
            char c = text[length];
            // The signs among the leading blanks and zeros stay, the rest goes.
            bool lead = leading && (c == ' ' || c == '0' || c == '-');
            leading = lead;
            if (lead && c != '-') continue;
            bool first = c == '.' && !point;
            point = point || first;
            text[kept++] = first ? separator : c;
            if (c != '0') trimmed = kept;
        }
        length = kept;
        if (places > 0) length = length > 1 ? std::max<size_t>(trimmed, 1) : length;
        text[length] = '\0';
        if (places > 0 && length == 1 && text[0] == separator) text[0] = '0';
        return static_cast<uint16_t>(length);
    }
    for (; length < width && text[length] != '\0'; ++length) {
        char c = text[length];
        if (leading && (c == ' ' || c == '0')) {
            text[length] = ' ';
            if (negative && length > 0) {
                text[length] = '-';
                text[length - 1] = ' ';
            }
            continue;
        }
        leading = leading && c == '-';
        if (c == '.' && !point) {
            text[length] = separator;
            point = true;
        }
    }
    text[length] = '\0';
    return static_cast<uint16_t>(length);
}

}  // namespace

char DecimalSeparatorChar(TransferClient& client) {
    return Host().StateGetNumber(client.hState, VXFR_SETTING_DECIMAL_SEPARATOR) == 2 ? ',' : '.';
}

void ReverseBytes(TransferClient&, char* target, const char* source, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) target[i] = source[count - 1 - i];
}

uint16_t FormatNumericField(TransferClient& client, char separator, char* text,
                            uint16_t capacity, const char* source, const FieldDescription& field) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(source);
    uint8_t length = field.description[1];
    uint8_t places = field.description[2];
    uint8_t type = FieldType(field);
    int16_t decimals = 0;
    switch (type) {
    case kFieldHex:
        return WriteHexText(QuotesHex(client), text, capacity, bytes, FieldByteLength(field, decimals));
    case kFieldBinary:
        return WriteBinaryText(IsDelimited(client), separator, text, capacity, bytes,
                               FieldByteLength(field, decimals), places);
    case kFieldZoned:
    case kFieldPacked: {
        uint16_t width = FieldDisplayWidth(field, decimals);
        if (width > capacity) return 0;
        if (procedureTable.decimalToEditedText) {
            // Our PC Support writes the edited text at once, not a text to edit.
            auto form = static_cast<uint16_t>(static_cast<uint8_t>(separator) |
                                              (IsDelimited(client) ? kEditedDelimited : 0));
            return procedureTable.decimalToEditedText(client.hwndOwner, text, source,
                                                      type == kFieldZoned ? kEditedZoned : kEditedPacked,
                                                      length, places, form);
        }
        text[0] = '\0';
        // The transforms' results are not examined: a decimal data error leaves a zero text.
        DecimalToTextProc transform =
            type == kFieldZoned ? procedureTable.zonedToAscii : procedureTable.packedToAscii;
        transform(client.hwndOwner, text, source, length, places);
        return EditDecimalText(IsDelimited(client), separator, text, width, places);
    }
    default:
        text[0] = '\0';
        return 0;
    }
}

}  // namespace vxfrpcs
