// The text form of PC lines from the settings snapshot, and the full number form.
#include "fields/text_format.h"

#include <cstring>

#include "link/pc_file_types.h"

namespace vxfrpcs {
namespace {

// Turns the client's settings snapshot into the text form of one direction, and rewrites number
// texts in place with a leading zero. Receive and send share one path: it starts from the PC file
// type's own separator and quoting and lets nonzero settings override them. A type that is unknown
// or not delimited keeps the fixed-column defaults and takes over the number form alone. The two
// number functions read no settings: one may change the length of a delimited text, the other
// stays within its column.
TextFormat FormOf(const TransferClient& client, uint16_t fileType) {
    TextFormat form;
    form.fullNumbers = client.numberForm == 1;
    const PcFileType* type = FindPcFileType(fileType);
    if (type == nullptr || !type->IsDelimited()) return form;
    form.fieldSeparator = type->separator;
    if (client.fieldDelimiter != 0) form.fieldSeparator = static_cast<char>(client.fieldDelimiter);
    form.quote = '"';
    // Tested before the nonzero case, which would otherwise cut 0xFFFF down to the character 0xFF
    // and quote with it.
    if (client.stringDelimiter == kNoStringDelimiter) form.quote = 0;
    else if (client.stringDelimiter != 0) form.quote = static_cast<char>(client.stringDelimiter);
    form.quoteAll = client.quoteMode == kQuoteTypeOwn ? type->quotesEveryCharacterField
                                                     : client.quoteMode == kQuoteAlways;
    if (form.quote == 0) form.quoteAll = false;
    switch (client.trimMode) {
    case kTrimLeading: form.trimLeading = true; break;
    case kTrimBoth: form.trimLeading = form.trimTrailing = true; break;
    case kTrimNone: break;
    // Setting 0 lands here too, so trailing blanks go unless a setting says otherwise.
    default: form.trimTrailing = true; break;
    }
    return form;
}

}  // namespace

TextFormat ReceiveTextFormat(const TransferClient& client) {
    TextFormat form;
    if (client.receiveToFile == 0) {
        form.fieldSeparator = ' ';
        form.fullNumbers = client.numberForm == 1;
        return form;
    }
    form = FormOf(client, client.receiveFileType);
    form.lineFeedOnly = client.lineEnd == 1;
    form.endOfFileMark = client.endOfFileMark == 0;
    return form;
}

TextFormat SendTextFormat(const TransferClient& client) { return FormOf(client, client.sendFileType); }

void WriteFixedLeadingZero(char* text, uint16_t length, char separator) {
    uint16_t first = 0;
    while (first < length && text[first] == ' ') ++first;
    if (first == length) {
        if (length > 0) text[length - 1] = '0';
        return;
    }
    const uint16_t digit = static_cast<uint16_t>(first + (text[first] == '-' ? 1 : 0));
    if (digit >= length || text[digit] != separator || first == 0) return;
    // A sign moves one place left into the blank and the zero takes its old place: "  -.75"
    // becomes " -0.75". Without a sign nothing moves.
    std::memmove(text + first - 1, text + first, digit - first);
    text[digit - 1] = '0';
}

uint16_t WriteFullNumber(char* text, uint16_t length, uint16_t capacity, uint8_t places,
                         char separator) {
    uint16_t at = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative) ++at;
    uint16_t point = at;
    while (point < length && text[point] != separator) ++point;
    const uint16_t wholeDigits = static_cast<uint16_t>(point - at);
    const uint16_t fraction = point < length ? static_cast<uint16_t>(length - point - 1) : 0;
    if (fraction > places) return length;  // not a number of this field's scale: left as it is
    // "-.5" with 2 places needs 1 + 1 + 3 = 5 characters, "-0.50"; an empty text becomes "0.00".
    const uint32_t size = (negative ? 1u : 0u) + (wholeDigits == 0 ? 1u : wholeDigits) +
                          (places > 0 ? 1u + places : 0u);
    if (size > capacity) return 0;
    char number[300];
    if (size > sizeof number) return 0;
    uint32_t out = 0;
    if (negative) number[out++] = '-';
    if (wholeDigits == 0) number[out++] = '0';
    std::memcpy(number + out, text + at, wholeDigits);
    out += wholeDigits;
    if (places > 0) {
        number[out++] = separator;
        if (fraction > 0) std::memcpy(number + out, text + point + 1, fraction);
        std::memset(number + out + fraction, '0', places - fraction);
        out += places;
    }
    std::memcpy(text, number, out);
    return static_cast<uint16_t>(out);
}

}  // namespace vxfrpcs
