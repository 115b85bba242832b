// The SQLite connection below a host system, for tests that damage stored records in ways the
// host itself never writes. The host offers no such door; the tests reach it here.
#pragma once

#include <sqlite3.h>

#include "hostdb/host_database.h"

namespace vxfrpcs::test {

// The connection of a host system kept by the SQLite engine, else null.
sqlite3* SqliteConnection(const hostdb::HostDatabase& database);

}  // namespace vxfrpcs::test
