// SQLite's guard on a rewritten select: an authorizer that lets it read the record tables of the
// host files it names and nothing else (no catalog, no internal table, no other database), and
// the checks on the prepared statement: one statement, read-only, no parameters.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>

#include "hostdb/host_error.h"

namespace vxfrpcs::hostdb {

// Prepares the rewritten statement under the guard; `tables` are the record tables it may read.
HostError PrepareGuardedSelect(sqlite3* db, const std::string& sql,
                               const std::map<std::string, std::string>& tables,
                               sqlite3_stmt** statement);

}  // namespace vxfrpcs::hostdb
