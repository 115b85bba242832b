// The throwaway PostgreSQL server of the tests (tests/postgres/pg_cluster.sh). Under ctest the
// suite's fixture starts it and names its folder in VXFRPCS_PG_DIR; a test program run by hand
// starts one of its own and stops it at exit. A test that needs the server fails with the
// reason when it cannot be had.
#pragma once

#include <string>

namespace vxfrpcs::test {

// The connection string of the test role (password included); false with the reason.
bool PostgresServer(std::string& conninfo, std::string& reason);

// A database of its own for one test, dropped again at the end.
class ScratchDatabase {
public:
    ScratchDatabase() = default;
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool Create(std::string& reason);
    const std::string& conninfo() const { return conninfo_; }  // of the new database
    // Runs SQL as the test role in the database (psql's own form of the tables a user makes).
    bool Run(const std::string& sql, std::string& reason) const;

private:
    std::string server_;
    std::string name_;
    std::string conninfo_;
};

}  // namespace vxfrpcs::test
