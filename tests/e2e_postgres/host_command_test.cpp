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

// One file is followed from creation to removal. After each change the test looks through a host
// command's output or straight into the server's tables with Value, so a command that only reports
// success does not pass.
TEST_F(PostgresHostCommandTest, ManagesTheServersDatabase) {
    RunResult init = Run({"host", "init"});
    ASSERT_EQ(init.status, 0) << init.err;
    // The count also shows that init made the catalog table, since the select could not give 0
    // without it.
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.files"), "0");
    // No earlier step makes the library SALES: host create brings it into being along with the
    // file, as a schema on the server.
    RunResult create = Run({"host", "create", "SALES/ORDERS", "--fields", "ID:packed(9),NAME:char(10),DUE:date", "--text", "open orders"});
    ASSERT_EQ(create.status, 0) << create.err;
    // ID was given as packed(9) without decimals, so its column must be numeric with scale 0. The
    // server holds the host names in lower case, hence 'sales.orders' and 'id'.
    EXPECT_EQ(Value("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'sales.orders'::regclass "
                    "AND attname = 'id'"),
              "numeric(9,0)");
    RunResult described = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(described.status, 0) << described.err;
    // The file starts with one member, named like the file itself and empty.
    EXPECT_THAT(Lines(described.out), ElementsAre("SALES/ORDERS  data file  authority ALL  open orders", "  ID:packed(9,0)",
                                                  "  NAME:char(10)", "  DUE:date", "  member ORDERS  0 records"));
    RunResult listed = Run({"host", "describe", "SALES"});
    EXPECT_THAT(Lines(listed.out), ElementsAre("SALES/", "SALES/ORDERS"));
    RunResult dropped = Run({"host", "drop", "SALES/ORDERS"});
    EXPECT_EQ(dropped.status, 0) << dropped.err;
    RunResult gone = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_THAT(gone.err, HasSubstr("File ORDERS not found in library SALES."));
    // This was the database's only file, so a single field row left over from it would make the
    // count 1 or more.
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.fields"), "0");
    EXPECT_EQ(Run({"host", "drop", "SALES"}).status, 0);
    EXPECT_EQ(Value("SELECT count(*) FROM pg_namespace WHERE nspname = 'sales'"), "0");
}

// No host command shows a system's password: not in what it did (host demo names the database
// it filled), nor when the server refuses the login.
TEST_F(PostgresHostCommandTest, NoHostCommandShowsThePassword) {
    ASSERT_EQ(Run({"host", "init"}).status, 0);
    const std::string conninfo = AddRole("PW");
    // The password is taken as everything to the end of the string, so this relies on AddRole
    // putting it last, right after the user. For "user=ab password=cd", user= is at 0 and "
    // password=" at 7, so the role's length is 7 - 0 - 5 = 2, giving ab.
    const std::string password = conninfo.substr(conninfo.rfind("password=") + 9);
    const std::string role = conninfo.substr(conninfo.rfind("user=") + 5, conninfo.rfind(" password=") - conninfo.rfind("user=") - 5);
    std::string reason;
    const std::string database = "\"" + Value("SELECT current_database()") + "\"";
    // Libraries are schemas, and a role needs CREATE on the database to make one; host demo and
    // host create below run as this role. The database name is quoted so that the server does not
    // fold its case.
    ASSERT_TRUE(Sql("GRANT CREATE ON DATABASE " + database + " TO " + role, reason)) << reason;
    const std::string wrong = "Wr0ng-" + password;
    std::string profile = folder.Read("profile.toml");
    // The profile is read only after AddRole and written back whole, with BAD added at its end. In
    // a libpq conninfo the last value of a repeated keyword counts, so this user and password win
    // over earlier ones.
    folder.Write("profile.toml", profile + "[systems.BAD]\nengine = \"postgresql\"\nconninfo = \"" + scratch.conninfo() +
                                     " user=" + role + " password=" + wrong + "\"\n");
    // The order matters for PW: demo and create make what the two describes read, and PWLIB/F is
    // dropped only after it was described.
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
        // For init as this role the exit status is left open; its output must still not show the
        // password.
        if (command[1] != "init") {
            EXPECT_EQ(run.status, 0) << run.err;
        }
        EXPECT_THAT(run.out + run.err, Not(HasSubstr(password)));
        RunResult refused = Run(command, "BAD");
        EXPECT_EQ(refused.status, 1) << refused.err;
        // The mask proves that the message does quote the conninfo, so the two checks after it
        // cannot pass merely because nothing was printed.
        EXPECT_THAT(refused.err, HasSubstr("password=****"));
        EXPECT_THAT(refused.out + refused.err, Not(HasSubstr(wrong)));
        EXPECT_THAT(refused.out + refused.err, Not(HasSubstr(password)));
    }
    RunResult demo = Run({"host", "describe", "DEMO"}, "PW");
    EXPECT_THAT(demo.out, HasSubstr("DEMO/"));
    // What the role made goes with it, so that the role can be dropped.
    EXPECT_TRUE(Sql("DROP OWNED BY CURRENT_USER", reason, conninfo)) << reason;
    // PostgreSQL will not drop a role that still holds a privilege on a database, so the grant is
    // taken back over the connection that gave it.
    EXPECT_TRUE(Sql("REVOKE CREATE ON DATABASE " + database + " FROM " + role, reason)) << reason;
}

// A copybook's signed fields keep their positive sign C in the server's catalog too, so raw
// records come back as they were sent; dropping the file removes what the catalog kept of it.
TEST_F(PostgresHostCommandTest, ACopybookFileKeepsItsSignsOnTheServer) {
    ASSERT_EQ(Run({"host", "init"}).status, 0);
    folder.Write("r.cpy", "       01  R.\n           05  AMOUNT PIC S9(3)V99 COMP-3.\n"
                          "           05  COUNT PIC S9(3).\n           05  CODE PIC 9(2) COMP-3.\n");
    RunResult create = Run({"host", "create", "SALES/RAW", "--copybook", "r.cpy"});
    ASSERT_EQ(create.status, 0) << create.err;
    EXPECT_THAT(Run({"host", "describe", "SALES/RAW"}).out, HasSubstr("  AMOUNT:packed(5,2)  signed (positive sign C)  AMOUNT\n"));
    // +123.45 packed with C, +12 zoned with C, 7 unsigned packed with F.
    const std::string record = std::string("\x12\x34\x5C", 3) + "\xF0\xF1\xC2" + std::string("\x00\x7F", 2);
    // Each record is 3 + 3 + 2 = 8 bytes with no separator, so the fixed format must split these
    // 16 bytes into two records by length alone.
    folder.Write("in.raw", record + record);
    RunResult sent = Run({"--yes", "send", "in.raw", "SALES/RAW", "--type", "host", "--record-format", "fixed"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    RunResult received = Run({"receive", "SALES/RAW", "back.raw", "--type", "host"});
    ASSERT_EQ(received.status, 0) << received.err;
    // Comparing bytes catches what comparing values would miss: 0x5C and 0x5F both end a positive
    // packed number in 5, but only the first is what was sent.
    EXPECT_EQ(folder.Read("back.raw"), record + record);
    EXPECT_EQ(Run({"host", "drop", "SALES/RAW"}).status, 0);
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.field_details"), "0");
}

// Names with $ # @ become quoted PostgreSQL names in every statement the host makes: create,
// send (COPY), the member's subquery, a select's own spelling of them, describe and drop.
TEST_F(PostgresHostCommandTest, IbmINamesWithSpecialCharactersWork) {
    ASSERT_EQ(Run({"host", "init"}).status, 0);
    for (const char* file : {"DEMO/ORD#HIST", "QGPL/$DATA", "LIB/F@1"}) {
        RunResult create = Run({"host", "create", file, "--fields", "NAME:char(8),QTY#:packed(5,0),$A@:char(2)"});
        ASSERT_EQ(create.status, 0) << file << ": " << create.err;
    }
    // Inside the regclass text the file name needs its own double quotes, because # cannot stand
    // in an unquoted PostgreSQL name.
    EXPECT_EQ(Value("SELECT count(*) FROM pg_attribute WHERE attrelid = 'demo.\"ord#hist\"'::regclass AND attname = 'qty#'"), "1");
    // The file is still empty; this receive is run for o.fdf, which both sends below need.
    ASSERT_EQ(Run({"receive", "DEMO/ORD#HIST", "o.csv", "--fdf", "o.fdf"}).status, 0);
    folder.Write("old.csv", "OLD,1,A\r\n");
    folder.Write("new.csv", "NEW,2,B\r\nNEWER,3,C\r\n");
    ASSERT_EQ(Run({"--yes", "send", "old.csv", "DEMO/ORD#HIST", "--fdf", "o.fdf"}).status, 0);
    // The library is left to the library list, and M#1 becomes the second member, after ORD#HIST.
    // The *FIRST and *LAST cases depend on that order.
    RunResult member = Run({"--yes", "send", "new.csv", "*LIBL/ORD#HIST(M#1)", "--fdf", "o.fdf", "--create", "member"});
    ASSERT_EQ(member.status, 0) << member.err;
    // With *LAST, QTY# > 2 leaves only NEWER, and 3 * 2 gives 6. An empty file still yields the
    // closing 0x1A, while count over no records yields one record, 0.
    struct Case {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"receive", "DEMO/ORD#HIST(M#1)", "-"}, "NEW,2,B\r\nNEWER,3,C\r\n\x1A"},
        {{"receive", "*LIBL/ORD#HIST(*LAST)", "-", "--select", "QTY# * 2, ord#hist.$A@", "--where", "QTY# > 2"}, "6,C\r\n\x1A"},
        {{"receive", "DEMO/ORD#HIST(*FIRST)", "-", "--where", "QTY# = 1 AND $A@ = 'A'"}, "OLD,1,A\r\n\x1A"},
        {{"receive", "QGPL/$DATA", "-"}, "\x1A"},
        {{"receive", "LIB/F@1", "-", "--select", "count(NAME)"}, "0\r\n\x1A"},
        {{"list", "*LIBL/ORD*(*)"}, "DEMO/ORD#HIST(ORD#HIST)\nDEMO/ORD#HIST(M#1)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    RunResult described = Run({"host", "describe", "DEMO/ORD#HIST"});
    EXPECT_THAT(Lines(described.out), ElementsAre("DEMO/ORD#HIST  data file  authority ALL", "  NAME:char(8)", "  QTY#:packed(5,0)",
                                                  "  $A@:char(2)", "  member ORD#HIST  1 records", "  member M#1  2 records"));
    EXPECT_EQ(Run({"host", "drop", "QGPL/$DATA"}).status, 0);
    EXPECT_EQ(Run({"host", "drop", "QGPL"}).status, 0);
    EXPECT_EQ(Value("SELECT count(*) FROM pg_namespace WHERE nspname = 'qgpl'"), "0");
}

// A file named like its field: no spelling of its reference is read as arithmetic.
TEST_F(PostgresHostCommandTest, AFileNamedLikeItsFieldIsReceived) {
    ASSERT_EQ(Run({"host", "init"}).status, 0);
    ASSERT_EQ(Run({"host", "create", "LIB/PRICE", "--fields", "PRICE:packed(5,2)"}).status, 0);
    ASSERT_EQ(Run({"receive", "LIB/PRICE", "p.csv", "--fdf", "p.fdf"}).status, 0);
    // This overwrites the empty p.csv from the receive above, which was needed only for p.fdf.
    folder.Write("p.csv", "1.25\r\n-3.5\r\n");
    ASSERT_EQ(Run({"--yes", "send", "p.csv", "LIB/PRICE", "--fdf", "p.fdf"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"receive", "LIB/PRICE", "-"}, "1.25\r\n-3.5\r\n\x1A"},
        {{"receive", "LIB/PRICE(PRICE)", "-", "--select", "PRICE"}, "1.25\r\n-3.5\r\n\x1A"},
        {{"receive", "LIB/PRICE", "-", "--select", "PRICE / 2", "--where", "PRICE > 0"}, ".625\r\n\x1A"},
    };
    for (const Case& c : cases) {
        // Two cases share the reference LIB/PRICE, so the argument count, 3 or 7, tells them apart
        // in a failure.
        SCOPED_TRACE(c.args[1] + " " + std::to_string(c.args.size()));
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    RunResult shown = Run({"show", "LIB/PRICE(PRICE)", "--select", "PRICE"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    // The display keeps the field's two decimals, where the received text above drops the trailing
    // zero and gives -3.5.
    EXPECT_THAT(shown.out, HasSubstr("-3.50"));
}

}  // namespace
}  // namespace vxfr::e2e
