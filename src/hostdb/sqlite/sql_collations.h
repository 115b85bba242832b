// The collations that make host values compare as the host compares them inside SQLite:
// HOSTDEC orders decimal texts by value, HOSTCHAR character fields by the sort sequence in force.
#pragma once

#include <sqlite3.h>

#include "hostdb/host_value_order.h"

namespace vxfrpcs::hostdb {

inline constexpr const char* kDecimalCollation = "HOSTDEC";
inline constexpr const char* kCharacterCollation = "HOSTCHAR";

// Registers both collations on a connection. `sequence` is read at every comparison, so the
// caller may change it between statements; it must outlive the connection (null: *HEX).
int RegisterCollations(sqlite3* db, const SortSequence* sequence);

}  // namespace vxfrpcs::hostdb
