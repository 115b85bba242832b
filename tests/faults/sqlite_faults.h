// Faults in the host database beneath SQLite: a VFS that wraps the system's default one and is
// made the default, so the host opens every database through it. While armed each file
// operation SQLite asks for (open, read, write, truncate, sync, size, lock, delete, access, and
// the shared-memory map of the write-ahead log) is counted, and the one with the chosen number
// fails with the error a failing disk gives (SQLITE_FULL for a write, SQLITE_IOERR otherwise).
#pragma once

#include <string>
#include <vector>

namespace vxfrpcs::test {

struct SqliteFaults {
    bool armed = false;
    int count = 0;
    int failAt = 0;  // from 1; 0: none
    std::vector<std::string> operations;
    std::string failed;

    void Arm(int failAtOperation);
    void Disarm() { armed = false; }
};

// Installs the wrapping VFS as the default (once) and gives its fault counter.
SqliteFaults& InstallSqliteFaults();

}  // namespace vxfrpcs::test
