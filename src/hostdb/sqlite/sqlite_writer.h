// A replace's records into an SQLite member: decoded along the file's record plan and inserted
// several rows a statement, so that SQLite appends them with one cursor instead of seeking its
// table once a record.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>

#include "hostdb/host_engine.h"

namespace vxfrpcs::hostdb {

// The writer of `target`'s member, whose records are numbered after `lastRecord`.
HostError OpenSqliteWriter(sqlite3* db, const WriteTarget& target, int64_t lastRecord,
                           std::unique_ptr<RecordWriter>& writer);

}  // namespace vxfrpcs::hostdb
