// vxfr against a PostgreSQL host system, as users run it: a scratch database on the suite's
// throwaway server, a profile that names it as system PG, and vxfr processes, one at a time or
// many at once. A second login role has a system of its own (AddRole).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "hostdb/host_database.h"
#include "hostdb/host_engine.h"
#include "support/postgres_server.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {

// A vxfr process started in the background, its output going to files in the folder.
struct Started {
    pid_t pid = -1;
    std::string out, err;  // the files
};

class PostgresVxfrTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // vxfr with `args` on system `system` (PG: the test role).
    RunResult Run(std::vector<std::string> args, const std::string& system = "PG",
                  const std::string& interruptAfter = {});
    Started Start(std::vector<std::string> args, const std::string& name, const std::string& system = "PG");
    // Waits for a started vxfr: its exit status (128 + signal), and its output.
    RunResult Wait(const Started& started);

    // SQL as the test role, or through another connection; false with the reason.
    bool Sql(const std::string& sql, std::string& reason, const std::string& conninfo = {});
    // The single value of a query (empty and a failure on error).
    std::string Value(const std::string& sql, const std::string& conninfo = {});
    // A login role of its own, with system `system` in the profile; its connection string.
    std::string AddRole(const std::string& system);

    // The same database as system `system` of engine odbc, through Debian's PostgreSQL driver;
    // its ODBC connection string.
    std::string AddOdbcSystem(const std::string& system);

    // The management API on the test database (setup only); `odbc`: the ODBC engine's.
    vxfrpcs::hostdb::HostDatabase& Host();
    vxfrpcs::hostdb::HostDatabase& OdbcHost();

    test::ScratchFolder folder;
    vxfrpcs::test::ScratchDatabase scratch;

private:
    void WriteProfile();
    struct System {
        std::string name, engine, connection;
    };
    std::vector<System> systems_;
    std::vector<std::string> roles_;
    std::unique_ptr<vxfrpcs::hostdb::HostDatabase> host_, odbcHost_;
    std::string odbcConnection_;
};

}  // namespace vxfr::e2e
