// The host's own catalog on a PostgreSQL server (schema hostdb_catalog): the SQL that makes it,
// the columns a table the host creates has beside its fields, and the schemas that are never
// libraries.
#pragma once

#include <string>
#include <vector>

namespace vxfrpcs::hostdb {

// The columns of a table the host creates that hold each record's member and its number.
inline constexpr const char* kMemberColumn = "hostdb_member";
inline constexpr const char* kRecordColumn = "hostdb_rrn";

// Schemas that are never libraries, as a condition on pg_namespace n.
inline constexpr const char* kLibrarySchemas =
    "n.nspname !~ '^pg_' AND n.nspname NOT IN ('information_schema', 'hostdb_catalog')";

// The catalog as a new database gets it: its tables and the functions that alone change them.
extern const char* const kCatalogSql;
// What a catalog made before them gains when its owner connects: the files' own CCSIDs, and the
// fields' positive signs and texts.
extern const char* const kFileCcsidsSql;
extern const char* const kFieldDetailsSql;

// A PostgreSQL array literal of texts, as the catalog's functions take them: every element quoted.
std::string TextArray(const std::vector<std::string>& texts);

}  // namespace vxfrpcs::hostdb
