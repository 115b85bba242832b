// Many vxfr processes on one PostgreSQL host at once: sends into different members and into the
// same member, receives while they run. Every member ends as exactly one complete send, and no
// receive sees a member half-sent; a send killed halfway leaves the member as it was.
#include <gmock/gmock.h>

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

}  // namespace
}  // namespace vxfr::e2e
