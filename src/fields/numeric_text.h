// The writers of a numeric field's text that need no client: FormatNumericField calls them with
// the form the settings give now, the one-pass receive's line writers with the form of the file.
#pragma once

#include <cstdint>

namespace vxfrpcs {

// Two hexadecimal digits a byte, in quotes when `quoted`; 0 when it would not fit `capacity`.
uint16_t WriteHexText(bool quoted, char* text, uint16_t capacity, const uint8_t* source,
                      uint16_t length);
// A big-endian binary integer with `places` decimal places: right-aligned in its fixed column,
// or delimited without leading blanks and trailing decimal zeros; 0 when it would not fit.
uint16_t WriteBinaryText(bool delimited, char separator, char* text, uint16_t capacity,
                         const uint8_t* source, uint16_t byteLength, uint8_t places);

// Bytes at `out` that WriteEditedDecimal may write, whatever the length of the text it returns.
inline constexpr unsigned kEditedDecimalRoom = 66;

// Host zoned (`length` digits, at most 31) or packed (`length` bytes, at most 16) straight into
// the edited text our PC Support's edited-text procedure writes, fixed or `Delimited`: the same
// bytes, no zero byte after them, and past them scratch up to kEditedDecimalRoom that the caller
// writes over. Data that is not valid decimal data gives -1 and leaves the text to that
// procedure's own rule. `sixteenReadable`: 16 bytes from `source` may be read, whatever the
// field's length. Made for each form, so that a file's fields test neither per record.
template <bool Packed, bool Delimited>
int WriteEditedDecimalAs(const uint8_t* source, uint8_t length, uint8_t places, char separator, char* out,
                         bool sixteenReadable);

}  // namespace vxfrpcs
