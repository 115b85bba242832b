// Saved transfer requests: --save writes the whole request, vxfr run runs it again (from its file
// or as a job of the profile) and gives the same PC file or the same records.
#include <gmock/gmock.h>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs vxfr against a scratch host database and checks that a saved request gives the same result
// when it is run again. The fixture fills the database with the demo files before each test, and
// its helpers work in the same scratch folder. State passes from one vxfr run to the next through
// files there: the first run writes the request, the test reads it, and "run" takes it up again.
// Tests therefore remove earlier output before a replay, so that what they compare can only come
// from the second run.
class VxfrSavedRequestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Run({"host", "demo"}).status, 0); }
    RunResult Run(std::vector<std::string> args) {
        // The option goes before the command word, and replays through this helper get it too; a
        // test that needs the database to come from a profile calls RunVxfr directly.
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    }
    std::string HostCsv(const std::string& file) {
        RunResult run = Run({"receive", file, "-"});
        // A fatal ASSERT needs a void function, so a failed receive is only recorded here and the
        // caller goes on with whatever output there was.
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    test::ScratchFolder folder;
};

TEST_F(VxfrSavedRequestTest, ASavedReceiveRunsAgainIntoTheSamePcFile) {
    RunResult saved = Run({"receive", "DEMO/CUSTOMERS", "cust.csv", "--where", "BALANCE > 0", "--order-by", "NAME DESC",
                           "--header", "--field-delimiter", ";", "--decimal-separator", "comma", "--numbers", "full",
                           "--fdf", "cust.fdf", "--save", "job.toml"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string job = folder.Read("job.toml");
    for (const char* entry : {"direction = 'receive'", "host-file = 'DEMO/CUSTOMERS'", "pc-file = 'cust.csv'",
                              "where = 'BALANCE > 0'", "order-by = 'NAME DESC'", "header = true",
                              "field-delimiter = 'semicolon'", "decimal-separator = 'comma'", "numbers = 'full'",
                              "receive-fdf = 'cust.fdf'", "receive-writes-fdf = true", "host-db = '"}) {
        // Entries are matched as saved, not as typed: ";" on the command line becomes 'semicolon'.
        // The host-db entry is matched only up to its opening quote because the path depends on
        // the scratch folder.
        EXPECT_THAT(job, HasSubstr(entry));
    }
    EXPECT_THAT(job, Not(HasSubstr("link-mode")));  // settings at their defaults are left out
    const std::string first = folder.Read("cust.csv");
    const std::string description = folder.Read("cust.fdf");
    ASSERT_EQ(Run({"host", "drop", "DEMO/INBOX"}).status, 0);  // the host changes elsewhere
    // With the old files left in place, a replay that wrote nothing would still pass the
    // comparisons below.
    std::remove(folder.File("cust.csv").c_str());
    std::remove(folder.File("cust.fdf").c_str());

    RunResult again = Run({"run", "job.toml"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(folder.Read("cust.csv"), first);
    EXPECT_EQ(folder.Read("cust.fdf"), description);
    // --set changes one thing of the request for this run.
    RunResult other = Run({"run", "job.toml", "--set", "pc-file=other.csv", "--set", "header=no"});
    ASSERT_EQ(other.status, 0) << other.err;
    // With header=no only the heading line goes, so the expected text is the first file from just
    // after its first line feed.
    EXPECT_EQ(folder.Read("other.csv"), first.substr(first.find('\n') + 1));
}

TEST_F(VxfrSavedRequestTest, ASavedSendRunsAgainWithItsOptions) {
    ASSERT_EQ(Run({"host", "create", "DEMO/T", "--fields", "NAME:char(8),QTY:zoned(5,0)"}).status, 0);
    // The heading names the columns in the reverse of the host file's order, so "1,one" is stored
    // as NAME one, QTY 1 and reads back as "one,1".
    folder.Write("in.csv", "QTY,NAME\r\n1,one\r\n2x,bad\r\n3,three\r\n");
    RunResult saved = Run({"send", "in.csv", "DEMO/T", "--header", "--append", "--errors", "refused.txt",
                           "--max-errors", "5", "--save", "send.toml"});
    EXPECT_EQ(saved.status, 1);  // a line was refused
    const std::string job = folder.Read("send.toml");
    for (const char* entry : {"direction = 'send'", "append = true", "header = true", "errors = 'refused.txt'",
                              "max-errors = 5"}) {
        EXPECT_THAT(job, HasSubstr(entry));
    }
    EXPECT_EQ(HostCsv("DEMO/T"), "one,1\r\nthree,3\r\n\x1A");
    std::remove(folder.File("refused.txt").c_str());
    RunResult again = Run({"run", "send.toml"});
    EXPECT_EQ(again.status, 1);
    // Two good records from each run make four; a replay that lost the append option would leave
    // only two.
    EXPECT_EQ(HostCsv("DEMO/T"), "one,1\r\nthree,3\r\none,1\r\nthree,3\r\n\x1A");
    EXPECT_EQ(folder.Read("refused.txt"), "line 3, field QTY: \"2x\" cannot be converted to zoned(5,0)\n");
}

TEST_F(VxfrSavedRequestTest, JobsOfTheProfileRunByName) {
    folder.Write("profile.toml",
                 "[systems.PROD]\nengine = \"sqlite\"\ndatabase = \"host.db\"\n"
                 "[jobs.items]\ndirection = \"receive\"\nhost-file = \"DEMO/ITEMS\"\npc-file = \"items.tsv\"\n"
                 "system = \"PROD\"\n[jobs.items.settings]\nreceive-type = \"tsv\"\nwhere = \"QTY > 100\"\n");
    // No --host-db is given here, so the database has to be found through the job's system, PROD.
    RunResult run = RunVxfr({"--profile", folder.File("profile.toml"), "run", "items"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    RunResult direct = Run({"receive", "DEMO/ITEMS", "-", "--type", "tsv", "--where", "QTY > 100"});
    EXPECT_EQ(folder.Read("items.tsv"), direct.out);

    RunResult unknown = RunVxfr({"--profile", folder.File("profile.toml"), "run", "nosuch"}, folder.path());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.err, HasSubstr("neither a saved request file nor a [jobs.nosuch]"));
    folder.Write("bad.toml", "direction = \"sideways\"\nhost-file = \"A/B\"\npc-file = \"x\"\n");
    RunResult bad = Run({"run", "bad.toml"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_THAT(bad.err, HasSubstr("direction must be"));
}

TEST_F(VxfrSavedRequestTest, APasswordIsNeverSaved) {
    // A system is saved by its name: its connection, password and all, stays in the profile.
    folder.Write("profile.toml", "[systems.PG]\nengine = \"postgresql\"\n"
                                 "conninfo = \"host=/nonexistent dbname=x password=s3cret\"\n");
    // The status is not checked, since no server can be reached at that host; only the saved
    // request matters.
    RunVxfr({"--profile", folder.File("profile.toml"), "--system", "PG", "receive", "LIB/F", "f.csv", "--save",
             "pg.toml"},
            folder.path());
    const std::string job = folder.Read("pg.toml");
    // This also shows that the request was written, without which the two absence checks below
    // would prove nothing.
    EXPECT_THAT(job, HasSubstr("system = 'PG'"));
    EXPECT_THAT(job, Not(HasSubstr("s3cret")));
    EXPECT_THAT(job, Not(HasSubstr("conninfo")));
}

}  // namespace
}  // namespace vxfr::e2e
