// The form of PC text lines beyond the PC file type's own: field and string delimiters, when
// character fields are quoted and trimmed, the number form, line ends and the end-of-file mark.
// Both directions take it from the settings snapshot; every setting at 0 gives the type's own form.
// Also the edits of a character value in a line: trimming, finding marks, doubling quotes.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/transfer_client.h"

namespace vxfrpcs {

inline constexpr uint16_t kNoStringDelimiter = 0xFFFF;

enum : uint16_t { kQuoteTypeOwn = 0, kQuoteNeeded = 1, kQuoteAlways = 2 };
enum : uint16_t { kTrimTypeOwn = 0, kTrimTrailing = 1, kTrimLeading = 2, kTrimBoth = 3, kTrimNone = 4 };

struct TextFormat {
    char fieldSeparator = 0;    // 0: fixed columns
    char quote = 0;             // 0: character fields are never quoted
    bool quoteAll = false;      // every character field in quotes, not only those that need them
    bool trimLeading = false;
    bool trimTrailing = false;
    bool fullNumbers = false;   // every number at its scale with a leading zero (fixed: where it has room)
    bool lineFeedOnly = false;  // LF instead of CR LF
    bool endOfFileMark = true;  // a final 0x1A
};

// The form of a received file of the client's receive type (the text display: blanks between
// columns and the number form, nothing else).
TextFormat ReceiveTextFormat(const TransferClient& client);
// The separator and quote a send reads lines of the client's send type with.
TextFormat SendTextFormat(const TransferClient& client);

// Rewrites the delimited text of a number (`length` characters at `text`, room for `capacity`)
// in the full form: a leading zero, exactly `places` decimals after `separator`. Returns the new
// length, 0 when it would not fit.
uint16_t WriteFullNumber(char* text, uint16_t length, uint16_t capacity, uint8_t places,
                         char separator);
// The full form of a number in its fixed column (`length` characters, right-aligned): a zero
// that the column shows as blanks becomes "0", and ".75" gets its leading zero in the blank left
// of it. A column whose digits are all places ("-.75" in 4 characters) has no such blank: the
// number stays as it is, which a send reads back the same.
void WriteFixedLeadingZero(char* text, uint16_t length, char separator);

// The edits of a character value in a line, inline: each record's every field takes them.
// True when one of the `length` characters at `text` is `a` or `b`; eight at a time, since a
// field holds either mostly neither.
inline bool ContainsEither(const char* text, uint32_t length, char a, char b) {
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
inline uint32_t DoubleQuotes(char* text, uint32_t length, char quote) {
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] != quote) continue;
        std::memmove(text + i + 1, text + i, length - i);
        ++length;
        ++i;
    }
    return length;
}

inline uint32_t TrimTrailingBlanks(const char* text, uint32_t length) {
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
