// How the host orders its values: decimal texts by value (every digit kept, so 31-digit values
// compare exactly), character texts by the sort sequence in force, blank-padded; and the one
// stored form of a decimal value that both orders and records rely on.
#pragma once

#include <string>
#include <string_view>

#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb {

enum class SortSequence : int {
    Hex = 0,          // *HEX, *JOB: by character code
    SharedWeight = 1, // *LANGIDSHR: upper and lower case equal
    UniqueWeight = 2, // *LANGIDUNQ: case-insensitive order, case breaks ties
};

// The stored form of a decimal value: sign only when negative, integer digits without leading
// zeros (at least one), exactly `decimals` digits after a '.'. Zero is never negative.
std::string CanonicalDecimal(const codec::ScaledDigits& value, int decimals);

// Orders two number texts by value ([blanks][sign]digits[.digits][e[sign]digits][blanks]);
// a text that is not a number sorts after every number, byte order among themselves.
int CompareDecimalTexts(std::string_view left, std::string_view right);
int CompareCharacterTexts(std::string_view left, std::string_view right, SortSequence sequence);

}  // namespace vxfrpcs::hostdb
