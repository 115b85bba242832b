// Which member a transfer holds an SQLite host database's write lock for. SQLite locks the whole
// database and cannot say who holds it, so the holder leaves a note beside the database; a
// request that waits for the lock names the member (and the process) from it.
#pragma once

#include <string>

struct sqlite3;

namespace vxfrpcs::hostdb {

// Notes that this process holds the lock of `db` for `member` ("LIB/FILE(MBR)").
void NoteLockHolder(sqlite3* db, const std::string& member);
// Removes this process's note once its transaction ended.
void ClearLockHolder(sqlite3* db);
// "LIB/FILE(MBR) (process N)" of a living holder; empty when the note is missing or stale.
std::string LockHolder(sqlite3* db);

}  // namespace vxfrpcs::hostdb
