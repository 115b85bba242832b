// The engine table as callers meet it: a host system's configuration refused for what it lacks,
// its place shown without a password, and an engine name that no engine has.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "host_fixture.h"
#include "hostdb/engine_table.h"
#include "pcsupport/transfer_function.h"

namespace vxfrpcs::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Passes engine names, database paths and connection strings to the calls that configure, display
// and open a host system, and compares the texts they give back. Configuring reports a refusal
// through a bool and an error string, while opening returns an error object and fills an engine
// pointer. The first two tests walk tables of cases; the last tries a single unknown name.
class EngineTableTest : public HostTest {};

// What is required depends on the engine: sqlite needs the database and is not satisfied by a
// connection string, odbc is the reverse, and postgresql accepts both empty. Names are
// case-sensitive, so SQLITE is refused although its database is given.
TEST_F(EngineTableTest, AConfigurationIsRefusedForThePlaceItLacks) {
    struct Case {
        const char* engine;
        const char* database;
        const char* conninfo;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"sqlite", "", "host=/tmp", "A host system needs its database file."},
        {"sqlite", "kept.db", "", nullptr},
        {"odbc", "kept.db", "", "An ODBC host system needs its connection string (DSN=... or Driver=...)."},
        {"odbc", "", "DSN=hosts", nullptr},
        {"postgresql", "", "", nullptr},  // the PG* environment and ~/.pgpass decide
        {"SQLITE", "kept.db", "", "Host system engine \"SQLITE\" is not available; use sqlite, postgresql or odbc."},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool accepted = pcsupport::ConfigureHostSystem("place", {c.engine, c.database, c.conninfo}, &error);
        EXPECT_EQ(accepted, c.refusal == nullptr) << c.engine << " " << error;
        // The text is compared only for refusals; an accepted case makes no demand on the error
        // string.
        if (c.refusal) {
            EXPECT_EQ(error, c.refusal) << c.engine;
        }
    }
}

// For postgresql and odbc the connection string is shown with the password's value masked. For
// sqlite and the unknown db2 the database path is expected, and the password from the connection
// string must not appear.
TEST_F(EngineTableTest, APlaceIsShownWithoutItsPassword) {
    struct Case {
        const char* engine;
        const char* database;
        const char* conninfo;
        std::vector<std::string> shownParts;  // libpq may give a connection's keywords in its own order
    } cases[] = {
        {"sqlite", "/data/prod.db", "password=unused", {"/data/prod.db"}},
        {"postgresql", "/data/prod.db", "host=/tmp dbname=x password=secret", {"host=/tmp", "dbname=x", "password=****"}},
        {"odbc", "", "DSN=hosts;PWD=secret", {"DSN=hosts;PWD=****"}},
        {"db2", "/data/prod.db", "password=secret", {"/data/prod.db"}},
    };
    for (const Case& c : cases) {
        const std::string shown = hostdb::ShownPlace(c.engine, c.database, c.conninfo);
        for (const std::string& part : c.shownParts) EXPECT_THAT(shown, HasSubstr(part)) << c.engine;
        // Both password words are looked for in every row, whichever one the row uses.
        EXPECT_THAT(shown, Not(HasSubstr("secret"))) << c.engine;
        EXPECT_THAT(shown, Not(HasSubstr("unused"))) << c.engine;
    }
}

TEST_F(EngineTableTest, AnEngineNoRowNamesIsNotOpened) {
    std::unique_ptr<hostdb::HostEngine> engine;
    hostdb::EngineConfig config;
    config.engine = "db2";
    // An unknown name comes back as an error code with its text, and the engine pointer stays
    // null, so a caller must check the code before using the engine.
    hostdb::HostError error = hostdb::OpenEngine(config, false, engine);
    EXPECT_EQ(error.code, hostdb::kHostSystemError);
    EXPECT_EQ(error.text, "Host system engine \"db2\" is not available.");
    EXPECT_EQ(engine, nullptr);
}

}  // namespace
}  // namespace vxfrpcs::test
