// The collations that make host values compare as the host compares them inside SQLite:
// HOSTDEC orders decimal texts by value (every digit kept, so 31-digit values compare exactly),
// HOSTCHAR orders character fields by the sort sequence in force, blank-padded.
#pragma once

#include <sqlite3.h>

#include <string>

#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb {

enum class SortSequence : int {
    Hex = 0,          // *HEX, *JOB: by character code
    SharedWeight = 1, // *LANGIDSHR: upper and lower case equal
    UniqueWeight = 2, // *LANGIDUNQ: case-insensitive order, case breaks ties
};

inline constexpr const char* kDecimalCollation = "HOSTDEC";
inline constexpr const char* kCharacterCollation = "HOSTCHAR";

// Registers both collations on a connection. `sequence` is read at every comparison, so the
// caller may change it between statements; it must outlive the connection (null: *HEX).
int RegisterCollations(sqlite3* db, const SortSequence* sequence);

// The stored form of a decimal value: sign only when negative, integer digits without leading
// zeros (at least one), exactly `decimals` digits after a '.'. Zero is never negative.
std::string CanonicalDecimal(const codec::ScaledDigits& value, int decimals);

// Orders two number texts by value ([blanks][sign]digits[.digits][e[sign]digits][blanks]);
// a text that is not a number sorts after every number, byte order among themselves.
int CompareDecimalTexts(std::string_view left, std::string_view right);
int CompareCharacterTexts(std::string_view left, std::string_view right, SortSequence sequence);

}  // namespace vxfrpcs::hostdb
