// One numeric field of a PC text line turned into the bytes of its host field: the field's text
// is cut from the line by the PC file type, prepared as the PC Support conversions expect it,
// and converted to host form (NS Router) or DOS form (PC Support router).
#include <cstring>

#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "link/procedure_table.h"
#include "send/host_record_from_pc.h"

namespace vxfrpcs {

namespace {

// Sign and ten digits: the text a 4-byte binary takes.
inline constexpr uint16_t kBinaryTextWidth = 11;
// A delimited binary number is at most this long before its decimals are padded.
inline constexpr uint16_t kBinaryScanLimit = 13;

bool IsDelimitedType(uint16_t fileType) { return fileType == 1 || fileType == 2 || fileType == 5; }

char SeparatorOf(uint16_t fileType) { return fileType == 5 ? '\t' : ','; }

// A view of the line from the field on: every position past its end reads as a blank.
struct LineText {
    const char* text;
    uint16_t available;
    char At(uint32_t index) const { return index < available ? text[index] : ' '; }
};

// The characters of a delimited number: up to the separator, a zero byte, the line end or
// `limit` characters. Returns their count.
uint16_t ScanDelimited(const LineText& line, char separator, uint16_t limit) {
    uint16_t count = 0;
    while (count < limit && count < line.available) {
        char c = line.text[count];
        if (c == separator || c == '\0') break;
        ++count;
    }
    return count;
}

// Narrows [begin, end) to the text between its leading and trailing blanks.
void TrimBlanks(const char* text, uint16_t& begin, uint16_t& end) {
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
}

// Stores the 4-byte big-endian binary in `length` bytes, big-endian. False when the value needs
// more bytes than the field has: a shorter field keeps the low bytes only if the dropped ones are
// its sign extension.
bool FitBinary(const uint8_t (&value)[4], uint16_t length, uint8_t* target) {
    uint8_t extension = (value[0] & 0x80) != 0 ? 0xFF : 0x00;
    if (length >= 4) {
        std::memset(target, extension, length - 4u);
        std::memcpy(target + (length - 4u), value, 4);
        return true;
    }
    for (uint16_t i = 0; i < 4u - length; ++i) {
        if (value[i] != extension) return false;
    }
    if (length > 0 && ((value[4 - length] ^ extension) & 0x80) != 0) return false;
    std::memcpy(target, value + (4 - length), length);
    return length > 0;
}

uint16_t HexToHost(TransferClient& client, const LineText& line, uint16_t length, char* output,
                   uint16_t& consumed) {
    // Two digits per byte; the driver keeps every record within the transfer buffer.
    char digits[2 * kTransferBufferSize + 1];
    if (length > kTransferBufferSize) return 0;
    uint32_t start = client.sendFileType == 1 ? 1 : 0;  // quoted: the digits follow the quote
    for (uint32_t i = 0; i < 2u * length; ++i) digits[i] = line.At(start + i);
    digits[2 * length] = '\0';
    consumed = static_cast<uint16_t>(2 * length + 2 * start);
    if (procedureTable.asciiToHex(client.hwndOwner, output, digits, length) != 0) return 0;
    return length;
}

uint16_t BinaryToHost(TransferClient& client, char decimalChar, const LineText& line,
                      uint16_t length, int16_t decimals, char* output, uint16_t& consumed) {
    const bool delimited = IsDelimitedType(client.sendFileType);
    char number[kBinaryScanLimit + 1];
    uint16_t count = 0;
    if (delimited) {
        count = ScanDelimited(line, SeparatorOf(client.sendFileType), kBinaryScanLimit);
        for (uint16_t i = 0; i < count; ++i) number[i] = line.text[i];
    } else {
        count = decimals > 0 ? kBinaryTextWidth + 1 : kBinaryTextWidth;
        for (uint16_t i = 0; i < count; ++i) number[i] = line.At(i);
    }
    consumed = count;
    uint16_t begin = 0;
    uint16_t end = count;
    TrimBlanks(number, begin, end);

    // Decimals as the text writes them, so that the integer sent carries exactly the field's
    // scale: missing places become zeros, extra places must be zeros. A fixed-column text
    // without a decimal character carries its places implied.
    uint16_t point = begin;
    while (point < end && number[point] != decimalChar) ++point;
    bool hasPoint = point < end;
    int32_t places = hasPoint ? end - point - 1 : 0;
    int32_t wanted = decimals > 0 ? decimals : 0;
    char digits[kBinaryTextWidth + 1];
    uint16_t used = 0;
    for (uint16_t i = begin; i < end; ++i) {
        char c = number[i];
        if (c == '.' || c == ',') continue;
        if (hasPoint && i > point && i - point > wanted) {
            if (c != '0') return 0;  // a place the field does not have
            continue;
        }
        if (used == kBinaryTextWidth) return 0;
        digits[used++] = c;
    }
    if (delimited || hasPoint) {
        for (int32_t place = places; place < wanted; ++place) {
            if (used == kBinaryTextWidth) return 0;
            digits[used++] = '0';
        }
    }
    // Right-aligned in the 11 characters the conversion reads.
    char text[kBinaryTextWidth + 1];
    std::memset(text, ' ', kBinaryTextWidth);
    std::memcpy(text + (kBinaryTextWidth - used), digits, used);
    text[kBinaryTextWidth] = '\0';

    uint8_t value[4];
    if (procedureTable.ascii11ToBin4(client.hwndOwner, reinterpret_cast<char*>(value), text) != 0) {
        return 0;
    }
    if (SendsHostForm(client)) {
        // NS Router form is the host's, most significant byte first.
        if (!FitBinary(value, length, reinterpret_cast<uint8_t*>(output))) return 0;
        return length;
    }
    // The PC Support router's conversion gives the host order too; DOS form is the reverse.
    uint8_t hostForm[255];
    if (length > sizeof hostForm || !FitBinary(value, length, hostForm)) return 0;
    ReverseBytes(client, output, reinterpret_cast<char*>(hostForm), length);
    return length;
}

// Blanks over the first `width` of the `kWorkSize` bytes at `work`: a fixed size for the usual
// short texts, which the compiler fills with a few wide stores rather than a string instruction.
inline constexpr size_t kWorkSize = 2 * 255 + 2;
void FillBlanks(char* work, size_t width) {
    if (width <= 32) {
        std::memset(work, ' ', 32);
    } else {
        std::memset(work, ' ', width);
    }
}

// The work text of a delimited zoned or packed number: its digits placed so that the decimal
// character stands at index width - decimals - 1, or right-aligned without decimals. False when
// the text cannot stand in the field unchanged.
bool PlaceDelimitedDecimal(const char* number, uint16_t begin, uint16_t end, uint16_t width,
                           int16_t decimals, char decimalChar, char* work) {
    FillBlanks(work, width);
    int32_t last = -1;  // the last decimal character
    for (uint16_t i = begin; i < end; ++i) {
        if (number[i] == decimalChar) last = i;
    }
    if (decimals <= 0) {
        uint16_t stop = end;
        if (last >= 0) {
            // A whole field: places after the decimal character must all be zeros.
            for (uint16_t i = static_cast<uint16_t>(last + 1); i < end; ++i) {
                if (number[i] != '0') return false;
            }
            stop = static_cast<uint16_t>(last);
        }
        uint16_t size = static_cast<uint16_t>(stop - begin);
        if (size > width) return false;
        std::memcpy(work + (width - size), number + begin, size);
        return true;
    }
    int32_t pointIndex = static_cast<int32_t>(width) - decimals - 1;
    if (pointIndex < 0) return false;
    int32_t pointInText = last >= 0 ? last - begin : end - begin;
    int32_t shift = pointIndex - pointInText;  // index of the text's first character
    if (shift < 0) return false;  // more integer digits than the field holds
    for (uint16_t i = begin; i < end; ++i) {
        int32_t index = shift + (i - begin);
        if (index < static_cast<int32_t>(width)) {
            work[index] = number[i];
        } else if (number[i] != '0') {
            return false;  // a place the field does not have
        }
    }
    work[pointIndex] = decimalChar;
    for (int32_t index = width - 1; index >= 0 && work[index] == ' '; --index) work[index] = '0';
    return true;
}

uint16_t DecimalToHost(TransferClient& client, char decimalChar, const FieldDescription& field,
                       const LineText& line, uint16_t length, int16_t decimals, char* output,
                       uint16_t& consumed) {
    const bool zoned = FieldType(field) == kFieldZoned;
    uint32_t width = zoned ? length + 1u : 2u * length;
    if (decimals > 0) ++width;
    char work[kWorkSize];
    char temporary[255];
    if (width >= sizeof work || length > sizeof temporary) return 0;
    uint16_t w = static_cast<uint16_t>(width);
    if (IsDelimitedType(client.sendFileType)) {
        uint16_t count = ScanDelimited(line, SeparatorOf(client.sendFileType), w);
        consumed = count;
        uint16_t begin = 0;
        uint16_t end = count;
        TrimBlanks(line.text, begin, end);
        if (!PlaceDelimitedDecimal(line.text, begin, end, w, decimals, decimalChar, work)) {
            return 0;
        }
    } else {
        for (uint16_t i = 0; i < w; ++i) work[i] = line.At(i);
        consumed = w;
    }
    work[w] = '\0';

    const bool nsRouter = SendsHostForm(client);
    char* target = nsRouter ? output : temporary;
    uint16_t places = static_cast<uint16_t>(decimals);
    // Only the field's own scale: a text that fits only at fewer places would be stored as a
    // different value.
    if (zoned) {
        if (procedureTable.asciiToZoned(client.hwndOwner, target, work, length, places) != 0) {
            return 0;
        }
        if (!nsRouter && procedureTable.zonedToDos(client.hwndOwner, output, temporary, length) != 0) {
            return 0;
        }
    } else {
        if (procedureTable.asciiToPacked(client.hwndOwner, target, work, length, places) != 0) {
            return 0;
        }
        if (!nsRouter &&
            procedureTable.packedToDos(client.hwndOwner, output, temporary, length) != 0) {
            return 0;
        }
    }
    return length;
}

}  // namespace

uint16_t ConvertNumberToHost(TransferClient& client, char decimalChar,
                             const FieldDescription& field, const char* text, uint16_t available,
                             char* output, uint16_t& consumed) {
    consumed = 0;
    int16_t decimals = 0;
    uint16_t length = FieldByteLength(field, decimals);
    LineText line{text, available};
    switch (FieldType(field)) {
    case kFieldHex:
        return HexToHost(client, line, length, output, consumed);
    case kFieldBinary:
        return BinaryToHost(client, decimalChar, line, length, decimals, output, consumed);
    case kFieldZoned:
    case kFieldPacked:
        return DecimalToHost(client, decimalChar, field, line, length, decimals, output,
                             consumed);
    default:
        return 0;
    }
}

}  // namespace vxfrpcs
