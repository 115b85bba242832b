// vxfr against the embedded host where outside input meets it: names that would carry clauses
// into a request, queries that would not end, signals, awkward PC file targets and a host
// database that cannot be written.
#include <gmock/gmock.h>

#include <csignal>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class VxfrHardeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunResult demo = Run({"host", "demo"});
        ASSERT_EQ(demo.status, 0) << demo.err;
    }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    }
    test::ScratchFolder folder;
};

// A name that is not a host name would carry clauses of its own into the request: a usage
// error before anything is sent, and nothing is created.
TEST_F(VxfrHardeningTest, NamesThatAreNotHostNamesAreUsageErrors) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--yes", "send", "c.csv", "DEMO/NEWF CRTFILE(YES) REFFILE(DEMO/CUSTOMERS) CRTMBR(YES)", "--fdf", "c.fdf",
          "--create", "none"},
         "DEMO/NEWF CRTFILE(YES)"},
        {{"--yes", "send", "c.csv", "DEMO/NEWG", "--fdf", "c.fdf", "--create", "file", "--reffile",
          "DEMO/CUSTOMERS) FILETEXT('x'"},
         "DEMO/CUSTOMERS) FILETEXT('x'"},
        {{"receive", "DEMO/CUSTOMERS c, DEMO/ITEMS", "x.csv"}, "DEMO/CUSTOMERS c, DEMO/ITEMS"},
        {{"receive", "DEMO/CUSTOMERS", "x.csv", "--set", "40=PRODUCTION9"}, "PRODUCTION9"},
        {{"list", "--set", "40=AS1) X"}, "AS1) X"},
        {{"--link-mode", "sample", "list", "LIB/" + std::string(31, 'F')}, "FFFFF"},
    };
    for (const Case& c : cases) {
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.says << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.says));
        EXPECT_THAT(run.err, HasSubstr("not a host"));
    }
    RunResult files = Run({"list", "DEMO/"});
    EXPECT_EQ(files.out, "DEMO/CUSTOMERS\nDEMO/EVENTS\nDEMO/INBOX\nDEMO/ITEMS\n");
    EXPECT_EQ(folder.Listing(), "c.csv c.fdf host.db ");
}

// A where clause whose subquery takes seconds before the first record: the receive has its
// temporary file open while it waits.
constexpr const char* kSlowWhere =
    "1 = (select count(*) from (with recursive c(n) as (select 1 union all select n+1 from (c) "
    "where n < 20000000) select n from (c)) where n = 1)";

TEST_F(VxfrHardeningTest, EveryEndingSignalLeavesTheOldPcFileAndNoTemporary) {
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(signal);
        folder.Write("old.csv", "precious\n");
        RunResult run = RunVxfr({"--host-db", folder.File("host.db"), "--progress", "receive", "DEMO/CUSTOMERS",
                                 "old.csv", "--where", kSlowWhere},
                                folder.path(), "transferring", 1, signal, 300);
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_EQ(folder.Read("old.csv"), "precious\n");
        EXPECT_THAT(folder.Listing(), Not(HasSubstr(".vxfr-")));
    }
}

TEST_F(VxfrHardeningTest, ASendEndedByASignalLeavesTheMemberAsItWas) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    std::string lines = folder.Read("c.csv");
    lines = lines.substr(0, lines.find('\x1A'));
    std::string big;
    while (big.size() < 40'000'000) big += lines;
    folder.Write("big.csv", big);
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        RunResult run = RunVxfr({"--host-db", folder.File("host.db"), "--yes", "--progress", "send", "big.csv",
                                 "DEMO/CUSTOMERS", "--fdf", "c.fdf"},
                                folder.path(), "transferring", 1, signal, 200);
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "after.csv"}).status, 0);
        EXPECT_EQ(folder.Read("after.csv"), folder.Read("c.csv"));
    }
}

}  // namespace
}  // namespace vxfr::e2e
