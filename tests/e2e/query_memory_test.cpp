// The query memory limit of the embedded host holds for the query as a whole: a value within
// the limit that the query copies (printf's result going to the statement) is refused with the
// host's query-stopped answer, not built twice; a value past it is refused as before.
#include <gmock/gmock.h>

#include "demo_host_fixture.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

class QueryMemoryTest : public DemoHostTest {};

TEST_F(QueryMemoryTest, TheLimitHoldsForTheWholeQuery) {
    folder.Write("profile.toml", "query-memory-limit = 64\n");
    struct Case {
        const char* select;
        const char* refusal;  // null: it runs
    } cases[] = {
        {"length(printf('%.*c', 60000000, 'x'))", "The query needs more memory than the host system's limit of 64 MB."},
        {"length(printf('%.*c', 40000000, 'x') || printf('%.*c', 40000000, 'y'))",
         "The query needs more memory than the host system's limit of 64 MB."},
        {"length(zeroblob(70000000))", "The query needs more than the host system's limit of 64 MB for one value."},
        {"length(printf('%.*c', 1000000, 'x'))", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        folder.Write("old.csv", "precious\n");
        RunResult run = Run({"--profile", folder.File("profile.toml"), "receive", "DEMO/CUSTOMERS", "old.csv",
                             "--select", c.select});
        if (c.refusal) {
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_THAT(run.err, HasSubstr(c.refusal));
            EXPECT_EQ(folder.Read("old.csv"), "precious\n");
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_THAT(folder.Read("old.csv"), HasSubstr("1000000"));
        }
    }
}

}  // namespace
}  // namespace vxfr::e2e
