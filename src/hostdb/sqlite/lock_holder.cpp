// The holder note: "<pid> <member>" in "<database>-holder", written under a temporary name and
// renamed, so that a reader sees a whole note or none.
#include "hostdb/sqlite/lock_holder.h"

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vxfrpcs::hostdb {
namespace {

// Keeps a one-line note beside the main database file and reads it back. A database without a
// file, such as one in memory, has an empty path, and no note is written for it. NoteLockHolder
// replaces the whole note, ClearLockHolder removes it only when it carries our own pid, and
// LockHolder reports it only when another living process wrote it.
std::string NotePath(sqlite3* db) {
    const char* name = sqlite3_db_filename(db, "main");
    return name && *name ? std::string(name) + "-holder" : std::string();
}

// Signal 0 only probes: EPERM means the process exists but belongs to another user.
bool Alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

void NoteLockHolder(sqlite3* db, const std::string& member) {
    const std::string path = NotePath(db);
    if (path.empty()) return;
    const std::string temporary = path + "." + std::to_string(::getpid());
    {
        std::ofstream note(temporary, std::ios::trunc);
        note << ::getpid() << ' ' << member << '\n';
        if (!note) return;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

void ClearLockHolder(sqlite3* db) {
    const std::string path = NotePath(db);
    std::ifstream note(path);
    pid_t pid = 0;
    if (note >> pid && pid == ::getpid()) ::unlink(path.c_str());
}

std::string LockHolder(sqlite3* db) {
    std::ifstream note(NotePath(db));
    pid_t pid = 0;
    std::string member;
    if (!(note >> pid >> member) || !Alive(pid) || pid == ::getpid()) return {};
    return member + " (process " + std::to_string(pid) + ")";
}

}  // namespace vxfrpcs::hostdb
