// vxfr host init|create|describe|drop|demo on a system whose engine is postgresql: the same
// commands as on the embedded host, on the server's database, never showing its password.
#include <gmock/gmock.h>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class PostgresHostCommandTest : public PostgresVxfrTest {};

TEST_F(PostgresHostCommandTest, ManagesTheServersDatabase) {
    RunResult init = Run({"host", "init"});
    ASSERT_EQ(init.status, 0) << init.err;
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.files"), "0");
    RunResult create = Run({"host", "create", "SALES/ORDERS", "--fields", "ID:packed(9),NAME:char(10),DUE:date", "--text", "open orders"});
    ASSERT_EQ(create.status, 0) << create.err;
    EXPECT_EQ(Value("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'sales.orders'::regclass "
                    "AND attname = 'id'"),
              "numeric(9,0)");
    RunResult described = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(described.status, 0) << described.err;
    EXPECT_THAT(Lines(described.out), ElementsAre("SALES/ORDERS  data file  authority ALL  open orders", "  ID:packed(9,0)",
                                                  "  NAME:char(10)", "  DUE:date", "  member ORDERS  0 records"));
    RunResult listed = Run({"host", "describe", "SALES"});
    EXPECT_THAT(Lines(listed.out), ElementsAre("SALES/", "SALES/ORDERS"));
    RunResult dropped = Run({"host", "drop", "SALES/ORDERS"});
    EXPECT_EQ(dropped.status, 0) << dropped.err;
    RunResult gone = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_THAT(gone.err, HasSubstr("File ORDERS not found in library SALES."));
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.fields"), "0");
    EXPECT_EQ(Run({"host", "drop", "SALES"}).status, 0);
    EXPECT_EQ(Value("SELECT count(*) FROM pg_namespace WHERE nspname = 'sales'"), "0");
}

// No host command shows a system's password: not in what it did (host demo names the database
// it filled), nor when the server refuses the login.
TEST_F(PostgresHostCommandTest, NoHostCommandShowsThePassword) {
    ASSERT_EQ(Run({"host", "init"}).status, 0);
    const std::string conninfo = AddRole("PW");
    const std::string password = conninfo.substr(conninfo.rfind("password=") + 9);
    const std::string role = conninfo.substr(conninfo.rfind("user=") + 5, conninfo.rfind(" password=") - conninfo.rfind("user=") - 5);
    std::string reason;
    const std::string database = "\"" + Value("SELECT current_database()") + "\"";
    ASSERT_TRUE(Sql("GRANT CREATE ON DATABASE " + database + " TO " + role, reason)) << reason;
    const std::string wrong = "Wr0ng-" + password;
    std::string profile = folder.Read("profile.toml");
    folder.Write("profile.toml", profile + "[systems.BAD]\nengine = \"postgresql\"\nconninfo = \"" + scratch.conninfo() +
                                     " user=" + role + " password=" + wrong + "\"\n");
    const std::vector<std::vector<std::string>> commands = {
        {"host", "demo"},
        {"host", "create", "PWLIB/F", "--fields", "A:char(1)"},
        {"host", "describe", "PWLIB/F"},
        {"host", "describe", "DEMO"},
        {"host", "drop", "PWLIB/F"},
        {"host", "init"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[1]);
        RunResult run = Run(command, "PW");
        if (command[1] != "init") {
            EXPECT_EQ(run.status, 0) << run.err;
        }
        EXPECT_THAT(run.out + run.err, Not(HasSubstr(password)));
        RunResult refused = Run(command, "BAD");
        EXPECT_EQ(refused.status, 1) << refused.err;
        EXPECT_THAT(refused.err, HasSubstr("password=****"));
        EXPECT_THAT(refused.out + refused.err, Not(HasSubstr(wrong)));
        EXPECT_THAT(refused.out + refused.err, Not(HasSubstr(password)));
    }
    RunResult demo = Run({"host", "describe", "DEMO"}, "PW");
    EXPECT_THAT(demo.out, HasSubstr("DEMO/"));
    // What the role made goes with it, so that the role can be dropped.
    EXPECT_TRUE(Sql("DROP OWNED BY CURRENT_USER", reason, conninfo)) << reason;
    EXPECT_TRUE(Sql("REVOKE CREATE ON DATABASE " + database + " FROM " + role, reason)) << reason;
}

}  // namespace
}  // namespace vxfr::e2e
