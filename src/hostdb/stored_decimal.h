// A decimal in the form the host stores it — an optional '-', the integer digits, and when the
// field has places a '.' and exactly that many — written straight into a field's host bytes,
// and read back from them, with no parse into an intermediate value and no rescale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vxfrpcs::hostdb {

// Each writes the bytes EncodeZoned, EncodePacked or EncodeBinary would write for the text and
// returns true; false (nothing promised of `out`) for a text of any other form or one that does
// not fit, which the general parse then reads and refuses or rescales.
bool StoredTextToZoned(std::string_view text, int digits, int decimals, uint8_t* out);
bool StoredTextToPacked(std::string_view text, int digits, int decimals, uint8_t* out);
bool StoredTextToBinary(std::string_view text, int decimals, int length, uint8_t* out);

// The other way: a zoned field of `digits` digits, or a packed one of `length` bytes, as its
// stored text at `out` (room for kMaxDecimalDigits + 2), for a field of `digits` digits at
// `decimals` places. Returns the text's length, or 0 for bytes that are no number or one the
// field cannot hold, which the general decoding then refuses.
size_t ZonedToStoredText(const uint8_t* in, int digits, int decimals, char* out);
size_t PackedToStoredText(const uint8_t* in, int length, int digits, int decimals, char* out);

}  // namespace vxfrpcs::hostdb
