// vxfr on an ODBC host system as users run it: the suite's PostgreSQL server reached through
// Debian's ODBC driver. A send killed halfway leaves the member as it was (the source rolls the
// transaction back when the connection goes); Ctrl-C stops a running query (SQLCancel); a
// password is never shown.
#include <gmock/gmock.h>
#include <libpq-fe.h>

#include <csignal>
#include <map>
#include <thread>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class OdbcVxfrTest : public PostgresVxfrTest {
protected:
    static constexpr int kOld = 100;
    void SetUp() override {
        PostgresVxfrTest::SetUp();
        connection = AddOdbcSystem("ODBC");
        std::vector<vxfrpcs::hostdb::HostField> fields;
        ASSERT_FALSE(vxfrpcs::hostdb::ParseFieldSpecs("ID:packed(9),TAG:char(8)", fields));
        ASSERT_FALSE(OdbcHost().CreateLibrary("LIB"));
        ASSERT_FALSE(OdbcHost().CreateDataFile("LIB", "ORD", fields, {vxfrpcs::hostdb::PublicAuthority::All, "", "M1", ""}));
        std::vector<vxfrpcs::hostdb::RowValues> old;
        for (int i = 1; i <= kOld; ++i) old.push_back({std::to_string(i), "OLD"});
        ASSERT_FALSE(OdbcHost().InsertRows("LIB/ORD(M1)", old));
        RunResult fdf = Run({"receive", "LIB/ORD(M1)", "old.csv", "--fdf", "ord.fdf"}, "ODBC");
        ASSERT_EQ(fdf.status, 0) << fdf.err;
    }
    std::string Lines(const std::string& tag, int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += std::to_string(i) + "," + tag + "\r\n";
        const std::string name = tag + ".csv";
        folder.Write(name, text);
        return name;
    }
    Started Send(const std::string& file, const std::string& name) {
        return Start({"--yes", "send", file, "LIB/ORD(M1)", "--fdf", "ord.fdf"}, name, "ODBC");
    }
    // The tags of the member's records, with how many records each has.
    std::map<std::string, int> Member() {
        RunResult run = Run({"receive", "LIB/ORD(M1)", "-"}, "ODBC");
        EXPECT_EQ(run.status, 0) << run.err;
        std::map<std::string, int> tags;
        for (const std::string& line : vxfr::e2e::Lines(run.out)) {
            if (line.empty() || line == "\x1A") continue;
            const size_t comma = line.find(',');
            tags[line.substr(comma + 1, line.size() - comma - 2)]++;  // without the CR
        }
        return tags;
    }
    std::string connection;
};

TEST_F(OdbcVxfrTest, ASendKilledHalfwayLeavesTheMemberAsItWas) {
    const std::string file = Lines("KILLED", 400000);
    // The record table grows with the send's rows before they are committed.
    const std::string written = "SELECT pg_relation_size('public.hostdb_f1')";
    const long long before = std::stoll(Value(written));
    Started send = Send(file, "killed");
    bool halfway = false;
    for (int i = 0; i < 1500 && !halfway; ++i) {
        halfway = std::stoll(Value(written)) - before >= 8 * 1024 * 1024;
        if (!halfway) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(halfway) << "the send did not get going";
    ::kill(send.pid, SIGKILL);
    EXPECT_EQ(Wait(send).status, 128 + SIGKILL);
    const std::string busy = "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND query LIKE 'INSERT%'"
                             " AND state <> 'idle' AND pid <> pg_backend_pid()";
    for (int i = 0; i < 200 && Value(busy) != "0"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Member(), (std::map<std::string, int>{{"OLD", kOld}}));
    // The member is not left locked: the next send replaces it.
    RunResult again = Wait(Send(Lines("AGAIN", 10), "again"));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Member(), (std::map<std::string, int>{{"AGAIN", 10}}));
}

TEST_F(OdbcVxfrTest, CtrlCStopsARunningQuery) {
    std::string reason;
    // Reading the view takes a minute on the server.
    ASSERT_TRUE(Sql("CREATE SCHEMA shop; CREATE TABLE shop.one(k integer); INSERT INTO shop.one VALUES (1);"
                    "CREATE VIEW shop.slow AS SELECT k FROM shop.one WHERE pg_sleep(60)::text = ''",
                    reason))
        << reason;
    folder.Write("out.csv", "precious");
    const std::string running = "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = 'active' "
                                "AND query LIKE '%shop%slow%' AND pid <> pg_backend_pid()";
    Started receive = Start({"receive", "SHOP/SLOW", "out.csv"}, "receive", "ODBC");
    bool seen = false;
    for (int i = 0; i < 400 && !seen; ++i) {
        seen = Value(running) == "1";
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(seen) << "the query did not start";
    ::kill(receive.pid, SIGINT);
    RunResult run = Wait(receive);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_THAT(run.err, HasSubstr("The query was cancelled."));
    EXPECT_EQ(Value(running), "0");
    EXPECT_EQ(folder.Read("out.csv"), "precious");
}

// The guard of a PostgreSQL host holds through the ODBC driver too: the plan may read only the
// tables of the files the select names (and what a view among them reads).
TEST_F(OdbcVxfrTest, ASelectReadsTheFilesItNamesOnly) {
    std::string reason;
    ASSERT_TRUE(Sql("CREATE SCHEMA shop;"
                    "CREATE TABLE shop.t(k integer, name char(8)); INSERT INTO shop.t VALUES (1, 'one'), (2, 'two');"
                    "CREATE TABLE shop.secret(s text); INSERT INTO shop.secret VALUES ('TOPSECRET');"
                    "CREATE VIEW shop.v AS SELECT k, name FROM shop.t WHERE k > 0",
                    reason))
        << reason;
    const std::string files = "The query may read host files only: ";
    struct Case {
        const char* where;
        std::string refusal;
    } cases[] = {
        // What is not in a from list, where the host's rewrite would take every name for a file.
        {"NAME IN (TABLE shop.secret)", files + "reading shop.secret is not allowed."},
        {"EXISTS (TABLE pg_catalog.pg_namespace)", files + "reading pg_catalog.pg_namespace is not allowed."},
        {"EXISTS (TABLE public.hostdb_files)", files + "reading hostdb_files is not allowed."},  // the rewrite's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        RunResult run = Run({"receive", "SHOP/T", "-", "--where", c.where}, "ODBC");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr("return code 0x2010 (the request is not allowed): " + c.refusal + " [4408]"));
        EXPECT_THAT(run.out + run.err, Not(HasSubstr("TOPSECRET")));
    }
    RunResult view = Run({"receive", "SHOP/V", "-", "--type", "csv"}, "ODBC");
    EXPECT_EQ(view.status, 0) << view.err;
    EXPECT_EQ(view.out, "1,one\r\n2,two\r\n\x1A");
}

TEST_F(OdbcVxfrTest, APasswordIsNeverShown) {
    const size_t at = connection.find("PWD=");
    ASSERT_NE(at, std::string::npos);
    const std::string password = connection.substr(at + 4, connection.find(';', at) - at - 4);
    ASSERT_FALSE(password.empty());
    RunResult settings = Run({"settings"}, "ODBC");
    EXPECT_EQ(settings.status, 0) << settings.err;
    EXPECT_THAT(settings.out, HasSubstr("# system ODBC: engine odbc, dialect from the source, Driver="));
    EXPECT_THAT(settings.out, HasSubstr("PWD=****"));
    EXPECT_THAT(settings.out + settings.err, Not(HasSubstr(password)));
    // A connection the server refuses names the source, never the password tried.
    const std::string wrong = connection.substr(0, at) + "PWD=wrong-" + password;
    std::string reason;
    vxfrpcs::hostdb::HostError error;
    std::unique_ptr<vxfrpcs::hostdb::HostDatabase> database;
    error = vxfrpcs::hostdb::HostDatabase::Open({"odbc", "", wrong}, false, database);
    ASSERT_TRUE(error);
    EXPECT_THAT(error.text, HasSubstr("PWD=****"));
    EXPECT_THAT(error.text, Not(HasSubstr(password)));
}

// The host system's limits hold on an ODBC source too: a select stops at the profile's time
// limit (the driver's query timeout), and a send waits for a table another session locked no
// longer than its lock-wait limit (PostgreSQL's lock_timeout); either leaves its target as it was.
TEST_F(OdbcVxfrTest, TheProfilesTimeAndLockWaitLimitsBoundTheSource) {
    folder.Write("profile.toml", folder.Read("profile.toml") + "query-time-limit = 1\nlock-wait-limit = 1\n");
    std::string reason;
    ASSERT_TRUE(Sql("CREATE SCHEMA shop; CREATE TABLE shop.one(k integer); INSERT INTO shop.one VALUES (1);"
                    "CREATE VIEW shop.slow AS SELECT k FROM shop.one WHERE pg_sleep(60)::text = ''",
                    reason))
        << reason;
    folder.Write("out.csv", "precious");
    RunResult slow = Run({"receive", "SHOP/SLOW", "out.csv"}, "ODBC");
    EXPECT_EQ(slow.status, 1) << slow.err;
    EXPECT_THAT(slow.err, HasSubstr("The query ran longer than the host system's limit of 1 seconds."));
    EXPECT_EQ(folder.Read("out.csv"), "precious");

    PGconn* locker = PQconnectdb(scratch.conninfo().c_str());
    ASSERT_EQ(PQstatus(locker), CONNECTION_OK) << PQerrorMessage(locker);
    PQclear(PQexec(locker, "BEGIN"));
    PGresult* locked = PQexec(locker, "LOCK TABLE public.hostdb_f1 IN EXCLUSIVE MODE");
    EXPECT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQerrorMessage(locker);
    PQclear(locked);
    RunResult blocked = Wait(Send(Lines("LOCKED", 5), "blocked"));
    PQfinish(locker);
    EXPECT_EQ(blocked.status, 1) << blocked.err;
    EXPECT_THAT(blocked.err, HasSubstr("it stayed locked longer than the host system's lock-wait limit."));
    EXPECT_EQ(Member(), (std::map<std::string, int>{{"OLD", kOld}}));
}

// A result value no host field holds is refused by name, as on the native engine: never an
// empty answer that exits clean.
TEST_F(OdbcVxfrTest, AValueNoHostFieldHoldsIsRefused) {
    for (const char* select : {"CAST(repeat('9', 100000) AS numeric) AS BIG",
                               "CAST('0.' || repeat('0', 10000) || '1' AS numeric) AS SMALL"}) {
        SCOPED_TRACE(select);
        RunResult run = Run({"receive", "LIB/ORD(M1)", "-", "--select", select}, "ODBC");
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr("more than 31 digits"));
    }
}

// Raw host records go to an ODBC system with its profile's text length and dialect as every other
// request does: a text column without a length takes the profile's, so a record of an integer
// and twelve characters is one row, not a record cut short of a column the host cannot place.
TEST_F(OdbcVxfrTest, RawRecordsTakeTheSystemsTextLength) {
    folder.Write("profile.toml", folder.Read("profile.toml") + "text-length = 12\ndialect = \"postgresql\"\n");
    std::string reason;
    ASSERT_TRUE(Sql("CREATE SCHEMA notes; CREATE TABLE notes.n(id integer, note text)", reason)) << reason;
    // The integer as the source describes it (binary(10): eight bytes, the host's order), then
    // the note in EBCDIC (CCSID 37).
    std::string record("\x00\x00\x00\x00\x00\x00\x00\x07", 8);
    for (unsigned char c : std::string("twelve chars")) {
        record += static_cast<char>(c == ' ' ? 0x40 : c >= 'a' && c <= 'i' ? 0x81 + (c - 'a')
                                    : c >= 'j' && c <= 'r' ? 0x91 + (c - 'j') : 0xA2 + (c - 's'));
    }
    folder.Write("in.raw", record);
    RunResult sent = Run({"--yes", "send", "in.raw", "NOTES/N", "--type", "host", "--record-format", "fixed"}, "ODBC");
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(Value("SELECT string_agg(id || ':' || coalesce(note, 'NULL'), ';') FROM notes.n"), "7:twelve chars");
}

}  // namespace
}  // namespace vxfr::e2e
