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

}  // namespace

uint16_t WriteBinaryText(bool delimited, char separator, char* text, uint16_t capacity,
                         const uint8_t* source, uint16_t byteLength, uint8_t places) {
    int64_t value = BinaryValue(source, byteLength);
    bool negative = value < 0;
    uint64_t magnitude = negative ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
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

namespace vxfrpcs {
namespace {

// Digit `i` of zoned data (a digit a byte) or packed data (two a byte, the sign last).
template <bool kPacked>
uint8_t DigitAt(const uint8_t* in, size_t i) {
    if constexpr (kPacked) return (i & 1) != 0 ? in[i / 2] & 0x0F : in[i / 2] >> 4;
    return in[i] & 0x0F;
}

// False for a nibble that is not a digit where one stands, a zone that is not 0xF before the
// last byte, or a sign below 0xA. A byte before the last is one compare: zoned 0xF0..0xF9, packed
// two digits (its low digit above 9 or the whole byte above 0x99 with a high digit above 9).
template <bool kPacked>
bool IsValidDecimalData(const uint8_t* in, uint8_t length, bool& negative) {
    uint32_t bad = 0;
    const size_t last = length - 1u;
    for (size_t i = 0; i < last; ++i) {
        if constexpr (kPacked) {
            bad |= static_cast<uint32_t>((in[i] & 0x0F) > 9) | static_cast<uint32_t>(in[i] > 0x99);
        } else {
            bad |= static_cast<uint32_t>(static_cast<uint8_t>(in[i] - 0xF0) > 9);
        }
    }
    const uint8_t digit = kPacked ? in[last] >> 4 : in[last] & 0x0F;
    const uint8_t sign = kPacked ? in[last] & 0x0F : static_cast<uint8_t>(in[last] >> 4);
    negative = sign == 0xB || sign == 0xD;
    return bad == 0 && digit <= 9 && sign >= 0xA;
}

// The edited text, read from the field's bytes where they stand and written once: fixed, every
// column with the leading zeros as blanks and the minus beside the first digit; delimited, no
// leading zeros nor trailing decimal zeros (a zero with decimals is "0").
template <bool kPacked>
int WriteEditedDigits(const uint8_t* in, size_t count, size_t places, bool negative, bool delimited,
                      char separator, char* out) {
    const size_t whole = count - places;
    size_t first = 0;  // the first whole digit that is not a leading zero
    while (first < whole && DigitAt<kPacked>(in, first) == 0) ++first;
    size_t last = count;  // past the last digit that is not zero
    while (last > first && DigitAt<kPacked>(in, last - 1) == 0) --last;
    const bool minus = negative && last > first;
    if (!delimited) {
        std::memset(out, ' ', first + 1);
        if (minus) out[first] = '-';
        for (size_t i = first; i < whole; ++i) out[i + 1] = static_cast<char>('0' + DigitAt<kPacked>(in, i));
        if (places == 0) return static_cast<int>(count + 1);
        out[whole + 1] = separator;
        for (size_t i = whole; i < count; ++i) out[i + 2] = static_cast<char>('0' + DigitAt<kPacked>(in, i));
        return static_cast<int>(count + 2);
    }
    size_t written = 0;
    if (minus) out[written++] = '-';
    for (size_t i = first; i < whole; ++i) out[written++] = static_cast<char>('0' + DigitAt<kPacked>(in, i));
    if (places == 0) return static_cast<int>(written);
    out[written++] = separator;
    for (size_t i = whole; i < last; ++i) out[written++] = static_cast<char>('0' + DigitAt<kPacked>(in, i));
    if (written == 1) out[0] = '0';  // a zero with decimals: its separator alone
    return static_cast<int>(written);
}

}  // namespace

int WriteEditedDecimal(bool packed, const uint8_t* source, uint8_t length, uint8_t places,
                       bool delimited, char separator, char* out) {
    bool negative = false;
    if (packed) {
        if (!IsValidDecimalData<true>(source, length, negative)) return -1;
        return WriteEditedDigits<true>(source, 2u * length - 1u, places, negative, delimited, separator, out);
    }
    if (!IsValidDecimalData<false>(source, length, negative)) return -1;
    return WriteEditedDigits<false>(source, length, places, negative, delimited, separator, out);
}

}  // namespace vxfrpcs
