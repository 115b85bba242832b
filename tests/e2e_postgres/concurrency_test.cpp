// Many vxfr processes on one PostgreSQL host at once: sends into different members and into the
// same member, receives while they run. Every member ends as exactly one complete send, and no
// receive sees a member half-sent; a send killed halfway leaves the member as it was.
#include <gmock/gmock.h>

#include <libpq-fe.h>

#include <csignal>
#include <map>
#include <set>
#include <thread>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::IsEmpty;

class PostgresConcurrencyTest : public PostgresVxfrTest {
protected:
    static constexpr int kOld = 100;
    void SetUp() override {
        PostgresVxfrTest::SetUp();
        std::vector<vxfrpcs::hostdb::HostField> fields;
        ASSERT_FALSE(vxfrpcs::hostdb::ParseFieldSpecs("ID:packed(9),TAG:char(8)", fields));
        ASSERT_FALSE(Host().CreateLibrary("LIB"));
        ASSERT_FALSE(Host().CreateDataFile("LIB", "ORD", fields, {vxfrpcs::hostdb::PublicAuthority::All, "", "M1", ""}));
        for (const char* member : {"M2", "M3", "M4"}) ASSERT_FALSE(Host().CreateMember(std::string("LIB/ORD(") + member + ")"));
        std::vector<vxfrpcs::hostdb::RowValues> old;
        for (int i = 1; i <= kOld; ++i) old.push_back({std::to_string(i), "OLD"});
        for (const char* member : {"M1", "M2", "M3", "M4"}) {
            ASSERT_FALSE(Host().InsertRows(std::string("LIB/ORD(") + member + ")", old));
        }
        RunResult fdf = Run({"receive", "LIB/ORD(M1)", "old.csv", "--fdf", "ord.fdf"});
        ASSERT_EQ(fdf.status, 0) << fdf.err;
    }
    // A PC file of `count` records tagged `tag`.
    std::string Lines(const std::string& tag, int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) text += std::to_string(i) + "," + tag + "\r\n";
        const std::string name = tag + ".csv";
        folder.Write(name, text);
        return name;
    }
    Started Send(const std::string& file, const std::string& member, const std::string& name) {
        return Start({"--yes", "send", file, "LIB/ORD(" + member + ")", "--fdf", "ord.fdf"}, name);
    }
    // The tags of a receive's records, with how many records each has.
    static std::map<std::string, int> Tags(const std::string& received) {
        std::map<std::string, int> tags;
        for (const std::string& line : vxfr::e2e::Lines(received)) {
            if (line.empty() || line == "\x1A") continue;
            const size_t comma = line.find(',');
            tags[line.substr(comma + 1, line.size() - comma - 2)]++;  // without the CR
        }
        return tags;
    }
    std::map<std::string, int> Member(const std::string& member) {
        RunResult run = Run({"receive", "LIB/ORD(" + member + ")", "-"});
        EXPECT_EQ(run.status, 0) << run.err;
        return Tags(run.out);
    }
};

TEST_F(PostgresConcurrencyTest, EveryMemberEndsAsOneCompleteSend) {
    const std::map<std::string, int> sizes = {{"A", 30000}, {"B", 31000}, {"C", 32000}, {"D", 33000}, {"E", 34000}};
    const std::map<std::string, std::string> targets = {{"A", "M1"}, {"B", "M2"}, {"C", "M3"}, {"D", "M3"}, {"E", "M3"}};
    std::map<std::string, std::string> files;
    for (const auto& [tag, count] : sizes) files[tag] = Lines(tag, count);
    std::vector<std::pair<std::string, Started>> sends, receives;
    for (const auto& [tag, member] : targets) sends.push_back({tag, Send(files[tag], member, "send" + tag)});
    // Receives of the member that three sends replace, and of another, while they run.
    for (int i = 0; i < 8; ++i) {
        const std::string member = i % 2 ? "M1" : "M3";
        receives.push_back({member, Start({"receive", "LIB/ORD(" + member + ")", "-"}, "receive" + std::to_string(i))});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (auto& [tag, started] : sends) {
        RunResult run = Wait(started);
        EXPECT_EQ(run.status, 0) << tag << ": " << run.err;
    }
    std::map<std::string, int> expected = sizes;
    expected["OLD"] = kOld;
    for (auto& [member, started] : receives) {
        RunResult run = Wait(started);
        EXPECT_EQ(run.status, 0) << run.err;
        // One send's records, all of them: the old ones, or those of a send into this member.
        const std::map<std::string, int> tags = Tags(run.out);
        ASSERT_EQ(tags.size(), 1u) << member << ": records of more than one send";
        const auto& [tag, count] = *tags.begin();
        EXPECT_EQ(count, expected[tag]) << member << ": " << tag << " half-sent";
        EXPECT_TRUE(tag == "OLD" || targets.at(tag) == member) << member << ": " << tag;
    }
    EXPECT_EQ(Member("M1"), (std::map<std::string, int>{{"A", 30000}}));
    EXPECT_EQ(Member("M2"), (std::map<std::string, int>{{"B", 31000}}));
    const std::map<std::string, int> same = Member("M3");
    ASSERT_EQ(same.size(), 1u);
    const auto& [tag, count] = *same.begin();
    EXPECT_TRUE(tag == "C" || tag == "D" || tag == "E") << tag;
    EXPECT_EQ(count, sizes.at(tag));
    EXPECT_EQ(Member("M4"), (std::map<std::string, int>{{"OLD", kOld}}));
    // Nothing else was written: each member holds its own records only.
    EXPECT_EQ(Value("SELECT count(*) FROM lib.ord"), std::to_string(30000 + 31000 + count + kOld));
}

TEST_F(PostgresConcurrencyTest, ASendKilledHalfwayLeavesTheMemberAsItWas) {
    const std::string file = Lines("KILLED", 400000);
    const std::string copying =
        "SELECT coalesce(max(p.tuples_processed), 0) FROM pg_stat_progress_copy p WHERE p.datname = current_database()";
    Started send = Send(file, "M4", "killed");
    bool halfway = false;
    for (int i = 0; i < 600 && !halfway; ++i) {
        halfway = std::stoll(Value(copying)) >= 20000;
        if (!halfway) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(halfway) << "the send did not get going";
    ::kill(send.pid, SIGKILL);
    EXPECT_EQ(Wait(send).status, 128 + SIGKILL);
    // The server rolls the transaction back when it finds the connection gone.
    const std::string busy = "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND query LIKE 'COPY%'";
    for (int i = 0; i < 200 && Value(busy) != "0"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Member("M4"), (std::map<std::string, int>{{"OLD", kOld}}));
    // The member is not left locked: the next send replaces it.
    RunResult again = Wait(Send(Lines("AGAIN", 10), "M4", "again"));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Member("M4"), (std::map<std::string, int>{{"AGAIN", 10}}));
    EXPECT_EQ(Member("M1"), (std::map<std::string, int>{{"OLD", kOld}}));
}

// A replace waits for a member that another transfer holds as long as the host system's
// lock-wait limit says, and the progress line says what it waits for.
TEST_F(PostgresConcurrencyTest, AWaitForAHeldMemberKeepsTheLockWaitLimit) {
    folder.Write("profile.toml", folder.Read("profile.toml") + "lock-wait-limit = 1\n");
    PGconn* holder = PQconnectdb(scratch.conninfo().c_str());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK) << PQerrorMessage(holder);
    PGresult* held = PQexec(holder,
                            "SELECT pg_advisory_lock('lib.ord'::regclass::oid::integer, (SELECT m.id FROM hostdb_catalog.members m "
                            "WHERE m.table_oid = 'lib.ord'::regclass AND m.name = 'M1')::integer)");
    EXPECT_EQ(PQresultStatus(held), PGRES_TUPLES_OK) << PQerrorMessage(holder);
    PQclear(held);
    Started send = Start({"--yes", "--progress", "send", Lines("NEW", 5), "LIB/ORD(M1)", "--fdf", "ord.fdf"}, "waiting");
    // The member is let go once the send gave up, or after half a minute: a send that waited
    // past its limit then ends as a send that was never refused.
    for (int i = 0; i < 300 && folder.Read("waiting.err").find("in use") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    PQfinish(holder);
    RunResult waited = Wait(send);
    EXPECT_EQ(waited.status, 1);
    EXPECT_THAT(waited.err, testing::HasSubstr("waiting for the host file"));
    EXPECT_THAT(waited.err, testing::HasSubstr("The member LIB/ORD(M1) is in use by another transfer: it stayed locked "
                                               "longer than the host system's limit of 1 seconds."));
    EXPECT_EQ(Member("M1"), (std::map<std::string, int>{{"OLD", kOld}}));
    RunResult free = Run({"--yes", "send", Lines("NEW", 5), "LIB/ORD(M1)", "--fdf", "ord.fdf"});
    EXPECT_EQ(free.status, 0) << free.err;

    // A table another session locked is waited for as long, too.
    PGconn* locker = PQconnectdb(scratch.conninfo().c_str());
    ASSERT_EQ(PQstatus(locker), CONNECTION_OK) << PQerrorMessage(locker);
    PQclear(PQexec(locker, "BEGIN"));
    PGresult* locked = PQexec(locker, "LOCK TABLE lib.ord IN EXCLUSIVE MODE");
    EXPECT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQerrorMessage(locker);
    PQclear(locked);
    Started blocked = Start({"--yes", "send", Lines("LOCKED", 5), "LIB/ORD(M2)", "--fdf", "ord.fdf"}, "blocked");
    for (int i = 0; i < 300 && folder.Read("blocked.err").find("in use") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    PQfinish(locker);
    RunResult table = Wait(blocked);
    EXPECT_EQ(table.status, 1);
    EXPECT_THAT(table.err, testing::HasSubstr("is in use by another session"));
    EXPECT_THAT(table.err, testing::HasSubstr("it stayed locked longer than the host system's lock-wait limit."));
    EXPECT_EQ(Member("M2"), (std::map<std::string, int>{{"OLD", kOld}}));
}

// Sixteen sends that each create the same new file: one creates it, every other finds it there.
TEST_F(PostgresConcurrencyTest, ConcurrentCreatesOfOneNewFileGiveTheFileExistsAnswer) {
    const std::string file = Lines("NEW", 50);
    std::vector<Started> sends;
    for (int i = 0; i < 16; ++i) {
        sends.push_back(Start({"--yes", "send", file, "LIB/FRESH", "--fdf", "ord.fdf", "--create", "file", "--reffile",
                               "LIB/ORD"},
                              "create" + std::to_string(i)));
    }
    int created = 0;
    for (const Started& started : sends) {
        RunResult run = Wait(started);
        EXPECT_THAT(run.err, testing::Not(testing::HasSubstr("pg_type"))) << run.err;
        if (run.status == 0) {
            ++created;
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_THAT(run.err, testing::HasSubstr("File FRESH already exists."));
        }
    }
    EXPECT_GE(created, 1);
    RunResult fresh = Run({"receive", "LIB/FRESH", "-"});
    EXPECT_EQ(Tags(fresh.out), (std::map<std::string, int>{{"NEW", 50}})) << fresh.err;
}

// A comment at the end of the statement, as the where clause ends it.
TEST_F(PostgresConcurrencyTest, ASelectThatEndsInACommentRuns) {
    RunResult run = Run({"receive", "LIB/ORD(M1)", "-", "--select", "TAG", "--where", "ID = 3 -- the third"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "OLD\r\n\x1A");
}

}  // namespace
}  // namespace vxfr::e2e
