// A query that would not end or would grow without bound stops with a host message: at the
// first cancel, past the system's time limit, past its memory limit; a normal query under the
// default limits is not touched.
#include <gmock/gmock.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host_fixture.h"
#include "hostdb/query_cancel.h"

namespace vxfrpcs::test {
namespace {

using ::testing::StartsWith;

// Endless without the guard: the count waits for a recursion that never ends.
constexpr const char* kEndless =
    "select * from LIB/A where 1 = (select count(*) from (with recursive c(n) as "
    "(select 1 union all select n + 1 from (c) where n < 4000000000) select n from (c)) where n = 1)";

std::atomic<int> cancelChecks{0};
bool CancelAtOnce() { return ++cancelChecks > 0; }

std::vector<bool> waitNotices;
void NoteWait(bool waiting) { waitNotices.push_back(waiting); }

class QueryLimitsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        std::vector<hostdb::HostField> fields;
        ASSERT_FALSE(hostdb::ParseFieldSpecs("K:zoned(3),NAME:char(8)", fields));
        ASSERT_FALSE(host->CreateLibrary("LIB"));
        ASSERT_FALSE(host->CreateDataFile("LIB", "A", fields));
        ASSERT_FALSE(host->InsertRows("LIB/A", {{"1", "one"}, {"2", "two"}}));
    }
    void TearDown() override {
        hostdb::SetCancelCheck(nullptr);
        pcsupport::SetWaitNotice(nullptr);
        HostTest::TearDown();
    }
    void Limits(double seconds, int64_t bytes) {
        pcsupport::HostSystemConfig config;
        config.database = path;
        config.queryTimeLimit = seconds;
        config.queryMemoryLimit = bytes;
        ASSERT_TRUE(pcsupport::ConfigureHostSystem("", config));
    }
    // Another connection that holds the write lock of the host database until it is released.
    struct Holder {
        sqlite3* db = nullptr;
        explicit Holder(const std::string& path) {
            sqlite3_open(path.c_str(), &db);
            EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        void Release() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
        ~Holder() { sqlite3_close(db); }
    };
    // Answer of the select and of its first data request, with the time both took.
    StfAnswer SelectAndData(const std::string& query, double& seconds) {
        auto start = std::chrono::steady_clock::now();
        StfAnswer answer = Text(query);
        if (answer.code == 0) answer = Stf(3);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return answer;
    }
};

TEST_F(QueryLimitsTest, TheFirstCancelStopsARunningQuery) {
    hostdb::SetCancelCheck(CancelAtOnce);
    double seconds = 0;
    StfAnswer answer = SelectAndData(kEndless, seconds);
    EXPECT_EQ(answer.code, 0x3000);
    EXPECT_EQ(answer.data, "The query was cancelled.");
    EXPECT_GT(cancelChecks.load(), 0);
    EXPECT_EQ(Stf(3).code, 0x2012) << "nothing stays open";
    // The conversation goes on with the next request.
    hostdb::SetCancelCheck(nullptr);
    ASSERT_EQ(Text("select * from LIB/A").code, 0);
    EXPECT_EQ(DataUntilEnd().size(), 2u);
}

// The host reads ahead of the data requests, a queue at most: an end request or a new request
// text after a few records of a long result stops it, and the conversation goes on.
TEST_F(QueryLimitsTest, AnEndRequestStopsTheHostReadingAhead) {
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("N:zoned(6)", fields));
    ASSERT_FALSE(host->CreateDataFile("LIB", "MANY", fields));
    std::vector<hostdb::RowValues> rows;
    for (int i = 1; i <= 9000; ++i) rows.push_back({std::to_string(i)});
    ASSERT_FALSE(host->InsertRows("LIB/MANY", rows));
    for (uint16_t end : {uint16_t{4}, uint16_t{1}}) {
        StfAnswer opened = Text("select * from LIB/MANY");
        ASSERT_EQ(opened.code, 0) << opened.data;
        for (const char* expected : {"000001", "000002", "000003"}) {
            StfAnswer record = Stf(3);
            ASSERT_EQ(record.code, 0);
            EXPECT_EQ(FromEbcdic(record.data), expected);
        }
        if (end == 4) {
            EXPECT_EQ(Stf(4).code, 0);
            EXPECT_EQ(Stf(3).code, 0x2012) << "nothing stays open";
        }
        ASSERT_EQ(Text("select * from LIB/A").code, 0);
        EXPECT_EQ(DataUntilEnd().size(), 2u);
    }
    ASSERT_EQ(Text("select * from LIB/MANY").code, 0);
    EXPECT_EQ(DataUntilEnd().size(), 9000u);
}

TEST_F(QueryLimitsTest, TheSystemsLimitsRefuseAQueryThatPassesThem) {
    Limits(0.3, 1 << 20);
    double seconds = 0;
    StfAnswer slow = SelectAndData(kEndless, seconds);
    EXPECT_EQ(slow.code, 0x3000);
    EXPECT_EQ(slow.data, "The query ran longer than the host system's limit of 0.3 seconds.");
    struct Case {
        const char* query;
    } large[] = {
        {"select * from LIB/A where length(zeroblob(2000000)) > 0"},
        {"select length(zeroblob(2000000)) from LIB/A"},
        {"select * from LIB/A where length(randomblob(2000000)) > 0"},
        // SQLite's own printf gives NULL for a result past the limit instead of failing.
        {"select K, length(printf('%.*c', 2000000, 'x')) from LIB/A"},
        {"select * from LIB/A where printf('%2000000d', K) is null"},
        {"select K, format('%s%.*c', NAME, 1048576, 'y') from LIB/A"},
    };
    for (const Case& c : large) {
        StfAnswer answer = SelectAndData(c.query, seconds);
        EXPECT_EQ(answer.code, 0x3000) << c.query << ": " << answer.data;
        EXPECT_EQ(answer.data, "The query needs more than the host system's limit of 1 MB for one value.") << c.query;
    }
    // A query within the limits runs.
    ASSERT_EQ(Text("select K, length(printf('%.*c', 1000, 'x')) from LIB/A").code, 0);
    EXPECT_EQ(DataUntilEnd().size(), 2u);
    // ... and printf formats as SQLite's own does.
    ASSERT_EQ(Text("select K from LIB/A where printf('%05d|%-4s|%.2f|%q', K, NAME, K / 4.0, 'it''s') = "
                   "'00001|one |0.25|it''''s' and format('%s', null) = '' and printf(null) is null").code, 0);
    EXPECT_EQ(DataUntilEnd().size(), 1u);
}

// A send into a host file that another send holds waits for it beyond SQLite's few seconds,
// telling the application while it waits.
TEST_F(QueryLimitsTest, ASendWaitsForTheHostFileAnotherHolds) {
    pcsupport::SetWaitNotice(NoteWait);
    waitNotices.clear();
    Holder other(path);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(6500));
        other.Release();
    });
    ASSERT_EQ(Text("OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(ISO) DATSEP(DFT) ").code, 0);
    StfAnswer answer = Text("REPLACE K,NAME into LIB/A ");
    release.join();
    EXPECT_EQ(answer.code, 0x0400) << answer.data;
    EXPECT_EQ(waitNotices, (std::vector<bool>{true, false}));
    EXPECT_EQ(Stf(4, {}, 1).code, 0);
}

TEST_F(QueryLimitsTest, AWaitPastTheSystemsLimitFailsWithAClearMessage) {
    pcsupport::HostSystemConfig config;
    config.database = path;
    config.lockWaitLimit = 0.3;
    ASSERT_TRUE(pcsupport::ConfigureHostSystem("", config));
    Holder other(path);
    ASSERT_EQ(Text("OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(ISO) DATSEP(DFT) ").code, 0);
    StfAnswer answer = Text("REPLACE K,NAME into LIB/A ");
    EXPECT_EQ(answer.code, 0x3000);
    EXPECT_EQ(answer.data, "The host file is in use by another transfer: it stayed locked longer than the host "
                           "system's limit of 0.3 seconds.");
    other.Release();
    EXPECT_EQ(Text("REPLACE K,NAME into LIB/A ").code, 0x0400) << "the next request goes on";
    EXPECT_EQ(Stf(4, {}, 1).code, 0);
}

}  // namespace
}  // namespace vxfrpcs::test
