// One numeric field of a PC text line turned into the bytes of its host field: the field's text
// is cut from the line by the PC file type and read once; our PC Support's text-to-decimal
// procedure or the library's binary writes its host bytes, else the historic conversions get the
// text they expect. Host form (NS Router) or DOS form (PC Support router).
#include <cstring>

#include "core/link_modes.h"
#include "fields/field_list.h"
#include "fields/text_format.h"
#include "fields/host_record_conversion.h"
#include "link/procedure_table.h"
#include "send/host_record_from_pc.h"
#include "send/number_text.h"

namespace vxfrpcs {

namespace {

// The widest binary text: a sign and nineteen digits (8 bytes).
inline constexpr uint16_t kMaxBinaryTextWidth = 20;


// A view of the line from the field on: every position past its end reads as a blank. The
// separator of a delimited line, 0 for fixed columns.
struct LineText {
    const char* text;
    uint16_t available;
    char separator;
    char At(uint32_t index) const { return index < available ? text[index] : ' '; }
};

// The characters of a delimited number: up to the separator, a zero byte or the line end.
uint16_t ScanDelimited(const LineText& line, char separator) {
    uint16_t count = 0;
    while (count < line.available) {
        char c = line.text[count];
        if (c == separator || c == '\0') break;
        ++count;
    }
    return count;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseNumberText(const char* text, uint16_t size, char decimalChar, NumberText& number) {
    uint16_t begin = 0;
    uint16_t end = size;
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    number = NumberText{};
    number.whole = text + begin;
    number.places = text + begin;
    if (begin == end) return true;
    char sign = 0;
    if (text[begin] == '-' || text[begin] == '+') {
        sign = text[begin++];
    } else if (text[end - 1] == '-' || text[end - 1] == '+') {
        sign = text[--end];
    }
    uint16_t point = end;
    uint16_t digits = 0;
    for (uint16_t i = begin; i < end; ++i) {
        if (text[i] == decimalChar && point == end) {
            point = i;
        } else if (IsDigit(text[i])) {
            ++digits;
        } else {
            return false;  // a letter, a blank, a second sign or decimal character
        }
    }
    if (digits == 0) return false;  // a sign or a decimal character alone
    uint16_t wholeBegin = begin;
    while (wholeBegin < point && text[wholeBegin] == '0') ++wholeBegin;
    uint16_t placesEnd = end;
    if (point < end) {
        while (placesEnd > point + 1 && text[placesEnd - 1] == '0') --placesEnd;
    }
    number.negative = sign == '-';
    number.whole = text + wholeBegin;
    number.wholeCount = static_cast<uint16_t>(point - wholeBegin);
    number.hasPoint = point < end;
    number.places = text + (point < end ? point + 1 : end);
    number.placeCount = point < end ? static_cast<uint16_t>(placesEnd - point - 1) : 0;
    return true;
}

namespace {

// The number's digits at `scale` places as one integer text: sign, whole digits, the places
// padded with zeros. False when a place is beyond the scale or the text exceeds `room` digits.
bool ScaledDigits(const NumberText& number, int32_t scale, char* out, uint16_t room,
                  uint16_t& size) {
    const auto places = static_cast<size_t>(scale);
    if (number.placeCount > places || number.wholeCount + places > room) return false;
    size = 0;
    if (number.negative) out[size++] = '-';
    for (size_t i = 0; i < number.wholeCount; ++i) out[size++] = number.whole[i];
    for (size_t i = 0; i < places; ++i) {
        out[size++] = i < number.placeCount ? number.places[i] : '0';
    }
    if (size == (number.negative ? 1 : 0)) out[size++] = '0';
    return true;
}

// Stores the `size`-byte big-endian binary in `length` bytes, big-endian. False when the value
// needs more bytes than the field has: a shorter field keeps the low bytes only if the dropped
// ones are its sign extension.
bool FitBinary(const uint8_t* value, uint16_t size, uint16_t length, uint8_t* target) {
    uint8_t extension = (value[0] & 0x80) != 0 ? 0xFF : 0x00;
    if (length >= size) {
        std::memset(target, extension, length - size);
        std::memcpy(target + (length - size), value, size);
        return true;
    }
    for (uint16_t i = 0; i < size - length; ++i) {
        if (value[i] != extension) return false;
    }
    if (length > 0 && ((value[size - length] ^ extension) & 0x80) != 0) return false;
    std::memcpy(target, value + (size - length), length);
    return length > 0;
}

uint16_t HexToHost(TransferClient& client, const LineText& line, uint16_t length, char* output,
                   uint16_t& consumed) {
    // Two digits per byte; the driver keeps every record within the transfer buffer.
    char digits[2 * kTransferBufferSize + 1];
    // A delimited line's reader has taken off any quotes: the digits start the text.
    consumed = static_cast<uint16_t>(2 * length);
    if (length > kTransferBufferSize) return 0;
    const char* text = line.text;
    if (2u * length > line.available) {
        for (uint32_t i = 0; i < 2u * length; ++i) digits[i] = line.At(i);
        text = digits;
    }
    if (procedureTable.asciiToHex(client.hwndOwner, output, text, length) != 0) return 0;
    return length;
}

// The doubleword of a text of up to 19 digits (no sign, no blanks) and a sign, most significant
// byte first; PC Support has no conversion for 8-byte binaries. False outside the 64-bit range.
bool DigitsToDoubleword(const char* digits, uint16_t count, bool negative, uint8_t (&value)[8]) {
    uint64_t magnitude = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        magnitude = magnitude * 10 + static_cast<uint64_t>(digits[i] - '0');
    }
    const uint64_t limit = uint64_t{1} << 63;
    // Nineteen digits stay below 2^64, so the magnitude itself cannot wrap.
    if (count == 0 || count > 19 || magnitude > (negative ? limit : limit - 1)) return false;
    uint64_t bits = negative ? 0 - magnitude : magnitude;
    for (int i = 0; i < 8; ++i) value[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    return true;
}

// The text of the number at the line: to the separator in a delimited file, the field's column
// of `width` characters in a fixed-column file (past the line end, blanks).
const char* NumberField(const LineText& line, uint16_t width, char* column, uint16_t& size,
                        uint16_t& consumed) {
    if (line.separator != 0) {
        size = ScanDelimited(line, line.separator);
        consumed = size;
        return line.text;
    }
    size = width;
    consumed = width;
    if (width <= line.available) return line.text;  // the whole column stands in the line
    for (uint16_t i = 0; i < width; ++i) column[i] = line.At(i);
    return column;
}

}  // namespace

bool NumberToBinary(const NumberText& number, int32_t scale, uint16_t room, uint16_t length,
                    uint8_t* target) {
    const auto places = static_cast<size_t>(scale);
    if (number.placeCount > places || number.wholeCount + places > room) return false;
    uint64_t magnitude = 0;  // at most 19 digits: no wrap
    for (size_t i = 0; i < number.wholeCount; ++i) magnitude = magnitude * 10 + static_cast<uint64_t>(number.whole[i] - '0');
    for (size_t i = 0; i < places; ++i) {
        magnitude = magnitude * 10 + (i < number.placeCount ? static_cast<uint64_t>(number.places[i] - '0') : 0);
    }
    const uint16_t bytes = length > 4 ? 8 : 4;
    const uint64_t limit = uint64_t{1} << (8 * bytes - 1);
    if (magnitude > (number.negative ? limit : limit - 1)) return false;
    const uint64_t bits = number.negative ? 0 - magnitude : magnitude;
    uint8_t value[8];
    for (uint16_t i = 0; i < bytes; ++i) value[i] = static_cast<uint8_t>(bits >> (8 * (bytes - 1 - i)));
    return FitBinary(value, bytes, length, target);
}

namespace {

// The historic path: the number as one integer text for ASCII11TOBIN4, or the library's
// doubleword beyond 4 bytes.
bool DigitsToBinary(TransferClient& client, const NumberText& number, int32_t scale,
                    uint16_t length, uint8_t* target) {
    const uint16_t textWidth = BinaryTextWidth(length);
    char digits[kMaxBinaryTextWidth + 1];
    uint16_t used = 0;
    if (!ScaledDigits(number, scale, digits, textWidth - 1, used)) return false;
    if (length > 4) {
        const uint16_t sign = digits[0] == '-' ? 1 : 0;
        uint8_t value[8];
        return DigitsToDoubleword(digits + sign, static_cast<uint16_t>(used - sign), sign != 0, value) &&
               FitBinary(value, 8, length, target);
    }
    // Right-aligned in the 11 characters the conversion reads.
    char text[kMaxBinaryTextWidth + 1];
    std::memset(text, ' ', textWidth);
    std::memcpy(text + (textWidth - used), digits, used);
    text[textWidth] = '\0';
    uint8_t word[4];
    return procedureTable.ascii11ToBin4(client.hwndOwner, reinterpret_cast<char*>(word), text) == 0 &&
           FitBinary(word, 4, length, target);
}

uint16_t BinaryToHost(TransferClient& client, char decimalChar, const LineText& line,
                      uint16_t length, int16_t decimals, char* output, uint16_t& consumed) {
    const uint16_t textWidth = BinaryTextWidth(length);
    char column[kMaxBinaryTextWidth + 2];
    uint16_t size = 0;
    const char* field = NumberField(line, decimals > 0 ? textWidth + 1 : textWidth,
                                    column, size, consumed);
    NumberText number;
    if (!ParseNumberText(field, size, decimalChar, number)) return 0;
    // A fixed-column text without a decimal character carries its places implied.
    int32_t scale = decimals > 0 ? decimals : 0;
    if (line.separator == 0 && !number.hasPoint) scale = 0;

    uint8_t hostForm[255];
    if (length > sizeof hostForm) return 0;
    uint8_t* target =
        SendsHostForm(client) ? reinterpret_cast<uint8_t*>(output) : hostForm;
    const bool stored = procedureTable.textToDecimal != nullptr
                            ? NumberToBinary(number, scale, static_cast<uint16_t>(textWidth - 1), length, target)
                            : DigitsToBinary(client, number, scale, length, target);
    if (!stored) return 0;
    // The NS Router takes the host's order, most significant byte first; the PC Support router's
    // DOS form is the reverse.
    if (target == hostForm) ReverseBytes(client, output, reinterpret_cast<char*>(hostForm), length);
    return length;
}

inline constexpr size_t kWorkSize = 2 * 255 + 2;

// The work text of a zoned or packed number for the conversions: sign, the whole digits padded
// with zeros to the field's, the places padded to its scale. False when the value does not fit.
bool PlaceDecimal(const NumberText& number, uint16_t digits, int16_t decimals, char* work) {
    const int32_t scale = decimals > 0 ? decimals : 0;
    const int32_t wholeRoom = static_cast<int32_t>(digits) - scale;
    if (wholeRoom < 0 || number.wholeCount > static_cast<size_t>(wholeRoom) ||
        number.placeCount > static_cast<size_t>(scale)) {
        return false;
    }
    size_t at = 0;
    work[at++] = number.negative ? '-' : ' ';
    for (size_t i = number.wholeCount; i < static_cast<size_t>(wholeRoom); ++i) work[at++] = '0';
    for (size_t i = 0; i < number.wholeCount; ++i) work[at++] = number.whole[i];
    if (scale > 0) {
        work[at++] = '.';
        for (int32_t i = 0; i < scale; ++i) {
            work[at++] = static_cast<size_t>(i) < number.placeCount ? number.places[i] : '0';
        }
    }
    work[at] = '\0';
    return true;
}

uint16_t DecimalToHost(TransferClient& client, char decimalChar, const FieldDescription& field,
                       const LineText& line, uint16_t length, int16_t decimals, char* output,
                       uint16_t& consumed) {
    const bool zoned = FieldType(field) == kFieldZoned;
    uint32_t width = zoned ? length + 1u : 2u * length;
    if (decimals > 0) ++width;
    char column[kWorkSize];
    char work[kWorkSize];
    char temporary[255];
    if (width >= sizeof work || length > sizeof temporary) return 0;
    uint16_t size = 0;
    const char* text =
        NumberField(line, static_cast<uint16_t>(width), column, size, consumed);
    const bool nsRouter = SendsHostForm(client);
    char* target = nsRouter ? output : temporary;
    const auto places = static_cast<uint16_t>(decimals);
    if (procedureTable.textToDecimal) {
        // Our PC Support reads the field's text itself, by the same rules, into host bytes.
        if (procedureTable.textToDecimal(client.hwndOwner, target, text, size,
                                         zoned ? kEditedZoned : kEditedPacked, length, places,
                                         decimalChar) != 0) {
            return 0;
        }
    } else {
        NumberText number;
        uint16_t digits = zoned ? length : static_cast<uint16_t>(2 * length - 1);
        if (!ParseNumberText(text, size, decimalChar, number) ||
            !PlaceDecimal(number, digits, decimals, work)) {
            return 0;
        }
        TextToDecimalProc transform = zoned ? procedureTable.asciiToZoned : procedureTable.asciiToPacked;
        if (transform(client.hwndOwner, target, work, length, places) != 0) return 0;
    }
    if (!nsRouter) {
        HostToDosProc toDos = zoned ? procedureTable.zonedToDos : procedureTable.packedToDos;
        if (toDos(client.hwndOwner, output, temporary, length) != 0) return 0;
    }
    return length;
}

}  // namespace

uint16_t ConvertFieldNumber(TransferClient& client, const NumberPlace& place, const FieldDescription& field,
                            uint16_t length, int16_t decimals, const char* text, uint16_t available, char* output,
                            uint16_t& consumed) {
    consumed = 0;
    const LineText line{text, available, place.separator};
    switch (FieldType(field)) {
    case kFieldHex:
        return HexToHost(client, line, length, output, consumed);
    case kFieldBinary:
        return BinaryToHost(client, place.decimalChar, line, length, decimals, output, consumed);
    case kFieldZoned:
    case kFieldPacked:
        return DecimalToHost(client, place.decimalChar, field, line, length, decimals, output, consumed);
    default:
        return 0;
    }
}

uint16_t ConvertNumberToHost(TransferClient& client, char decimalChar,
                             const FieldDescription& field, const char* text, uint16_t available,
                             char* output, uint16_t& consumed) {
    int16_t decimals = 0;
    const uint16_t length = FieldByteLength(field, decimals);
    const char separator = IsDelimitedType(client.sendFileType) ? SendTextFormat(client).fieldSeparator : 0;
    return ConvertFieldNumber(client, NumberPlace{decimalChar, separator}, field, length, decimals, text,
                              available, output, consumed);
}

}  // namespace vxfrpcs
