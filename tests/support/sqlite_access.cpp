// The SQLite engine of a host system found by its type, the one cast the tests need.
#include "support/sqlite_access.h"

#include "hostdb/sqlite/sqlite_engine.h"

namespace vxfrpcs::test {

sqlite3* SqliteConnection(const hostdb::HostDatabase& database) {
    auto* sqlite = dynamic_cast<hostdb::SqliteEngine*>(&database.engine());
    return sqlite ? sqlite->handle() : nullptr;
}

}  // namespace vxfrpcs::test
