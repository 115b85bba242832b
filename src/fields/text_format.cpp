// The text form of PC lines from the settings snapshot, the full number form, and the edits of a
// character value in a delimited line (trimming, finding the marks that need quotes, doubling).
#include "fields/text_format.h"

#include <cstring>

#include "link/pc_file_types.h"

namespace vxfrpcs {
namespace {

TextFormat FormOf(const TransferClient& client, uint16_t fileType) {
    TextFormat form;
    form.fullNumbers = client.numberForm == 1;
    const PcFileType* type = FindPcFileType(fileType);
    if (type == nullptr || !type->IsDelimited()) return form;
    form.fieldSeparator = type->separator;
    if (client.fieldDelimiter != 0) form.fieldSeparator = static_cast<char>(client.fieldDelimiter);
    form.quote = '"';
    if (client.stringDelimiter == kNoStringDelimiter) form.quote = 0;
    else if (client.stringDelimiter != 0) form.quote = static_cast<char>(client.stringDelimiter);
    form.quoteAll = client.quoteMode == kQuoteTypeOwn ? type->quotesEveryCharacterField
                                                     : client.quoteMode == kQuoteAlways;
    if (form.quote == 0) form.quoteAll = false;
    switch (client.trimMode) {
    case kTrimLeading: form.trimLeading = true; break;
    case kTrimBoth: form.trimLeading = form.trimTrailing = true; break;
    case kTrimNone: break;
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

// True when one of the `length` characters at `text` is `a` or `b`; eight at a time, since a
// field holds either mostly neither.
bool ContainsEither(const char* text, uint32_t length, char a, char b) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    const uint64_t maskA = kOnes * static_cast<uint8_t>(a);
    const uint64_t maskB = kOnes * static_cast<uint8_t>(b);
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        // A byte equal to the mark leaves a zero byte in the exclusive or.
        uint64_t x = word ^ maskA;
        uint64_t y = word ^ maskB;
        if ((((x - kOnes) & ~x) | ((y - kOnes) & ~y)) & kHighs) return true;
    }
    for (; i < length; ++i) {
        if (text[i] == a || text[i] == b) return true;
    }
    return false;
}

// Doubles every quotation mark of the `length` characters at `text`; returns the new length.
uint32_t DoubleQuotes(char* text, uint32_t length, char quote) {
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] != quote) continue;
        std::memmove(text + i + 1, text + i, length - i);
        ++length;
        ++i;
    }
    return length;
}

uint32_t TrimTrailingBlanks(const char* text, uint32_t length) {
    // The text was written a byte at a time just now: a word read over it waits for those
    // writes, so the last byte alone decides first whether there is anything to trim.
    if (length == 0 || text[length - 1] != ' ') return length;
    // Fields are mostly padding: eight blanks at a time first.
    static constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (length >= 8 && std::memcmp(text + length - 8, kBlanks, 8) == 0) length -= 8;
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
}

}  // namespace vxfrpcs
