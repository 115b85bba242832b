// The host's value orders as SQLite collations, registered on every connection to a host database.
#include "hostdb/sqlite/sql_collations.h"

#include <sqlite3.h>

namespace vxfrpcs::hostdb {
namespace {

// Adapts the host's two comparison functions to SQLite's collation callbacks, which receive texts
// as pointer and byte length, without a terminator. RegisterCollations gives SQLite the address of
// the sort sequence, not its value, and SQLite hands that address to CharacterCollation on each
// call.
int DecimalCollation(void*, int leftLength, const void* left, int rightLength, const void* right) {
    return CompareDecimalTexts({static_cast<const char*>(left), static_cast<size_t>(leftLength)},
                               {static_cast<const char*>(right), static_cast<size_t>(rightLength)});
}

int CharacterCollation(void* sequence, int leftLength, const void* left, int rightLength,
                       const void* right) {
    SortSequence mode = sequence ? *static_cast<const SortSequence*>(sequence) : SortSequence::Hex;
    return CompareCharacterTexts({static_cast<const char*>(left), static_cast<size_t>(leftLength)},
                                 {static_cast<const char*>(right), static_cast<size_t>(rightLength)},
                                 mode);
}

}  // namespace

int RegisterCollations(sqlite3* db, const SortSequence* sequence) {
    int rc = sqlite3_create_collation_v2(db, kDecimalCollation, SQLITE_UTF8, nullptr,
                                         DecimalCollation, nullptr);
    // The first failure's SQLite code goes back unchanged; PrepareConnection turns it into a
    // HostError.
    if (rc != SQLITE_OK) return rc;
    // The const is cast away only because SQLite takes a plain void pointer; CharacterCollation
    // reads it as const again.
    return sqlite3_create_collation_v2(db, kCharacterCollation, SQLITE_UTF8,
                                       const_cast<SortSequence*>(sequence), CharacterCollation,
                                       nullptr);
}

}  // namespace vxfrpcs::hostdb
