// A query that would not end or would grow without bound stops with a host message: at the
// first cancel, past the system's time limit, past its memory limit; a normal query under the
// default limits is not touched.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>

#include "host_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::StartsWith;

// Endless without the guard: the count waits for a recursion that never ends.
constexpr const char* kEndless =
    "select * from LIB/A where 1 = (select count(*) from (with recursive c(n) as "
    "(select 1 union all select n + 1 from (c) where n < 4000000000) select n from (c)) where n = 1)";

std::atomic<int> cancelChecks{0};
bool CancelAtOnce() { return ++cancelChecks > 0; }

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
        pcsupport::SetCancelCheck(nullptr);
        HostTest::TearDown();
    }
    void Limits(double seconds, int64_t bytes) {
        pcsupport::HostSystemConfig config;
        config.database = path;
        config.queryTimeLimit = seconds;
        config.queryMemoryLimit = bytes;
        ASSERT_TRUE(pcsupport::ConfigureHostSystem("", config));
    }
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
    pcsupport::SetCancelCheck(CancelAtOnce);
    double seconds = 0;
    StfAnswer answer = SelectAndData(kEndless, seconds);
    EXPECT_EQ(answer.code, 0x3000);
    EXPECT_EQ(answer.data, "The query was cancelled.");
    EXPECT_GT(cancelChecks.load(), 0);
    EXPECT_EQ(Stf(3).code, 0x2012) << "nothing stays open";
    // The conversation goes on with the next request.
    pcsupport::SetCancelCheck(nullptr);
    ASSERT_EQ(Text("select * from LIB/A").code, 0);
    EXPECT_EQ(DataUntilEnd().size(), 2u);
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
    };
    for (const Case& c : large) {
        StfAnswer answer = SelectAndData(c.query, seconds);
        EXPECT_EQ(answer.code, 0x3000) << c.query << ": " << answer.data;
        EXPECT_EQ(answer.data, "The query needs more than the host system's limit of 1 MB for one value.") << c.query;
    }
    // A query within the limits runs.
    ASSERT_EQ(Text("select K, length(printf('%.*c', 1000, 'x')) from LIB/A").code, 0);
    EXPECT_EQ(DataUntilEnd().size(), 2u);
}

}  // namespace
}  // namespace vxfrpcs::test
