// The form of PC text lines beyond the PC file type's own: field and string delimiters, when
// character fields are quoted and trimmed, the number form, line ends and the end-of-file mark.
// Both directions take it from the settings snapshot; every setting at 0 gives the type's own form.
#pragma once

#include <cstdint>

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

// The length of the `length` characters at `text` without their trailing blanks.
uint32_t TrimTrailingBlanks(const char* text, uint32_t length);
// True when one of the `length` characters at `text` is `a` or `b`.
bool ContainsEither(const char* text, uint32_t length, char a, char b);
// Doubles every `quote` of the `length` characters at `text` in place (room for twice as many);
// returns the new length.
uint32_t DoubleQuotes(char* text, uint32_t length, char quote);

}  // namespace vxfrpcs
