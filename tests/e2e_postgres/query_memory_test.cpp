// The query memory of a select on a PostgreSQL host: a value the query makes on the server as
// large as it likes reaches vxfr only as far as a host field could hold it, so vxfr's own memory
// stays small while the select is refused with the reason.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

class PostgresQueryMemoryTest : public PostgresVxfrTest {};

// The largest resident size of the vxfr processes this test ran, in megabytes.
long LargestChildMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024;
}

TEST_F(PostgresQueryMemoryTest, AHugeValueIsRefusedWithoutBeingTakenIn) {
    std::vector<vxfrpcs::hostdb::HostField> fields;
    ASSERT_FALSE(vxfrpcs::hostdb::ParseFieldSpecs("NAME:char(10)", fields));
    ASSERT_FALSE(Host().CreateLibrary("DEMO"));
    ASSERT_FALSE(Host().CreateDataFile("DEMO", "INBOX", fields));
    ASSERT_FALSE(Host().InsertRows("DEMO/INBOX", {{"ABCDEFGHIJ"}}));
    struct Case {
        const char* select;
        const char* refusal;
    } cases[] = {
        // 80 MB of text, and of bytes, in one value.
        {"repeat(NAME, 8000000)", "Column REPEAT cannot be a host field: its longest value has more than 4096 bytes."},
        {"CAST(repeat(NAME, 8000000) AS bytea) AS B", "Column B cannot be a host field: its longest value has more than 4096 bytes."},
        {"CAST(repeat('9', 100000) AS numeric) AS BIG", "Column BIG: a result value has more than 31 digits."},
        {"CAST('0.' || repeat('0', 10000) || '1' AS numeric) AS SMALL", "Column SMALL: a result value has more than 31 digits."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        RunResult run = Run({"receive", "DEMO/INBOX", "-", "--select", c.select});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr(c.refusal));
    }
    EXPECT_LT(LargestChildMegabytes(), 60) << "vxfr took in the 80 MB value";
    RunResult fits = Run({"receive", "DEMO/INBOX", "-", "--select", "repeat(NAME, 3), CAST(1.5 AS numeric) * 2"});
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(fits.out, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJ,3.\r\n\x1A");
}

}  // namespace
}  // namespace vxfr::e2e
