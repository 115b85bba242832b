// A send's error file on the embedded host: it never destroys a file the run reads or keeps, it
// replaces an old one only once the send began on its lines, it holds every refused line with its
// reason, and the send's last message says what stopped it. Also the exit status of a send that a
// signal ends while the host commits.
#include <gmock/gmock.h>

#include <filesystem>
#include <unistd.h>

#include "demo_host_fixture.h"

namespace vxfr::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class VxfrSendErrorFileTest : public DemoHostTest {
protected:
    void SetUp() override {
        DemoHostTest::SetUp();
        if (HasFatalFailure()) return;
        RunResult create = Run({"host", "create", "DEMO/TEXTS", "--fields", "NAME:char(12),AMOUNT:packed(7,2),QTY:zoned(5,0)"});
        ASSERT_EQ(create.status, 0) << create.err;
        folder.Write("in.csv", "a,1,1\r\nb,2,2\r\n");
        ASSERT_EQ(Run({"send", "in.csv", "DEMO/TEXTS"}).status, 0);
    }
    std::string HostBytes() {
        RunResult run = Run({"receive", "DEMO/TEXTS", "-", "--type", "host"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    bool NoTemporaryLeft() { return folder.Listing().find(".vxfr") == std::string::npos; }
};

TEST_F(VxfrSendErrorFileTest, AnErrorFileOrSavedRequestThatIsAFileOfTheRunIsRefusedBeforeAnything) {
    ASSERT_EQ(Run({"receive", "DEMO/TEXTS", "desc.csv", "--fdf", "desc.fdf"}).status, 0);
    ASSERT_EQ(::link(folder.File("in.csv").c_str(), folder.File("hard.csv").c_str()), 0);
    std::filesystem::create_symlink(folder.File("host.db"), folder.File("db-link"));
    std::filesystem::create_symlink(folder.File("desc.fdf"), folder.File("fdf-link"));
    struct Case {
        std::vector<std::string> args;
        const char* names;
    };
    const std::vector<Case> cases = {
        {{"send", "in.csv", "DEMO/TEXTS", "--errors", "in.csv"}, "the PC file"},
        {{"send", "in.csv", "DEMO/TEXTS", "--errors", "hard.csv"}, "the PC file"},
        {{"send", "in.csv", "DEMO/TEXTS", "--errors", "db-link"}, "the host database"},
        {{"send", "in.csv", "DEMO/TEXTS", "--errors", "host.db"}, "the host database"},
        {{"send", "desc.csv", "DEMO/TEXTS", "--fdf", "desc.fdf", "--errors", "fdf-link"}, "the description file"},
        {{"send", "in.csv", "DEMO/TEXTS", "--save", "hard.csv"}, "the PC file"},
        {{"send", "in.csv", "DEMO/TEXTS", "--save", "host.db"}, "the host database"},
        {{"receive", "DEMO/TEXTS", "out.csv", "--save", "host.db"}, "the host database"},
        {{"receive", "DEMO/TEXTS", "in.csv", "--fdf", "in.csv"}, "the description file"},
        {{"receive", "DEMO/TEXTS", "in.csv", "--fdf", "*.csv"}, "the description file"},
        {{"receive", "DEMO/TEXTS", "db-link"}, "the host database"},
    };
    const std::string pcFile = folder.Read("in.csv");
    const std::string description = folder.Read("desc.fdf");
    const std::string database = folder.Read("host.db");
    const std::string member = HostBytes();
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--yes");
        RunResult run = Run(args);
        EXPECT_EQ(run.status, 2) << c.args.back() << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr("are the same file")) << c.args.back();
        EXPECT_THAT(run.err, HasSubstr(c.names)) << c.args.back();
        EXPECT_EQ(folder.Read("in.csv"), pcFile) << c.args.back();
        EXPECT_EQ(folder.Read("desc.fdf"), description) << c.args.back();
        EXPECT_EQ(folder.Read("host.db"), database) << c.args.back();
    }
    EXPECT_EQ(HostBytes(), member);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("db-link")));
}

TEST_F(VxfrSendErrorFileTest, AnOldErrorFileStaysUntilASendBeginsOnItsLines) {
    folder.Write("precious.txt", "kept\n");
    // A send that fails at once, from the command line and from a saved request.
    RunResult failed = Run({"send", "in.csv", "DEMO/NOFILE", "--errors", "precious.txt"});
    EXPECT_EQ(failed.status, 1) << failed.err;
    folder.Write("job.toml", "direction = 'send'\nhost-file = 'DEMO/NOFILE'\npc-file = 'in.csv'\nerrors = 'precious.txt'\n");
    RunResult job = Run({"run", "job.toml"});
    EXPECT_EQ(job.status, 1) << job.err;
    folder.Write("job2.toml", "direction = 'send'\nhost-file = 'DEMO/TEXTS'\npc-file = 'in.csv'\nerrors = 'in.csv'\n");
    EXPECT_EQ(Run({"--yes", "run", "job2.toml"}).status, 2);
    EXPECT_EQ(folder.Read("precious.txt"), "kept\n");
    EXPECT_EQ(folder.Read("in.csv"), "a,1,1\r\nb,2,2\r\n");
    EXPECT_TRUE(NoTemporaryLeft()) << folder.Listing();

    // A send that ran replaces it, through a symbolic link, which stays; a hard link to the old
    // file keeps the old text.
    std::filesystem::create_symlink("precious.txt", folder.File("errors-link"));
    ASSERT_EQ(::link(folder.File("precious.txt").c_str(), folder.File("old.txt").c_str()), 0);
    folder.Write("bad.csv", "a,1,1\r\nb,2x,2\r\n");
    RunResult ran = Run({"--yes", "send", "bad.csv", "DEMO/TEXTS", "--errors", "errors-link"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("errors-link")));
    EXPECT_THAT(Lines(folder.Read("precious.txt")), ElementsAre(HasSubstr("line 2, field AMOUNT")));
    EXPECT_EQ(folder.Read("old.txt"), "kept\n");
    // A clean send leaves an empty error file.
    RunResult clean = Run({"--yes", "send", "in.csv", "DEMO/TEXTS", "--errors", "precious.txt"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(folder.Read("precious.txt"), "");
    EXPECT_TRUE(NoTemporaryLeft()) << folder.Listing();
}

TEST_F(VxfrSendErrorFileTest, EveryRefusedLineIsInTheFileWithItsReasonAndTheSummarySaysWhatStopped) {
    const std::string member = HostBytes();
    // Past the limit: the line that passed it is in the file, and the last message says so.
    folder.Write("bad.csv", "a,1,1\r\nb,2x,2\r\nc,3x,3\r\nd,4x,4\r\n");
    RunResult limit = Run({"--yes", "send", "bad.csv", "DEMO/TEXTS", "--errors", "e.txt", "--max-errors", "1"});
    EXPECT_EQ(limit.status, 1);
    EXPECT_THAT(Lines(folder.Read("e.txt")), ElementsAre(HasSubstr("line 2, field AMOUNT: \"2x\""),
                                                         HasSubstr("line 3, field AMOUNT: \"3x\"")));
    EXPECT_THAT(Lines(limit.err).back(),
                HasSubstr("the send stopped at line 3 (2 lines refused): more lines were refused than "
                          "the error limit allows; the member is as it was (--max-errors raises the limit) [4470]"));
    EXPECT_EQ(HostBytes(), member);

    // A character without an equivalent and a text too long to be cut carry field and reason.
    folder.Write("utf8.csv", "a,1,1\r\nb\xE2\x82\xAC,2,2\r\nthirteen long,3,3\r\nd,4,4\r\n");
    RunResult chars = Run({"--yes", "send", "utf8.csv", "DEMO/TEXTS", "--pc-encoding", "utf-8", "--errors", "c.txt"});
    EXPECT_EQ(chars.status, 1);
    EXPECT_THAT(Lines(folder.Read("c.txt")),
                ElementsAre(HasSubstr("line 2, field NAME: character U+20AC has no equivalent"),
                            HasSubstr("line 3, field NAME")));
    EXPECT_THAT(Lines(chars.err).back(), HasSubstr("2 lines sent, 2 refused [4442]"));

    // A line the host refuses as it keeps the records: in the file with the host's reason.
    ASSERT_EQ(Run({"host", "create", "DEMO/DATES", "--fields", "NAME:char(4),WHEN:date"}).status, 0);
    folder.Write("dates.csv", "a,2023-01-02\r\nb,2023-02-30\r\nc,2023-03-04\r\n");
    RunResult dates = Run({"--yes", "send", "dates.csv", "DEMO/DATES", "--errors", "d.txt"});
    EXPECT_EQ(dates.status, 1);
    EXPECT_THAT(Lines(folder.Read("d.txt")),
                ElementsAre(HasSubstr("Record 2: Field WHEN: \"2023-02-30\" is not a value of the date or time format")));
    EXPECT_THAT(Lines(dates.err).back(), HasSubstr("the send stopped: the host refused a record (named above) and kept "
                                                   "none; the member is as it was (0 lines refused before) [4471]"));
    EXPECT_EQ(Run({"receive", "DEMO/DATES", "-"}).out, "\x1A");

    // A record the host refuses: in the file with the host's reason.
    RunResult records = Run({"receive", "DEMO/TEXTS", "rec.bin", "--type", "host"});
    ASSERT_EQ(records.status, 0) << records.err;
    std::string bytes = folder.Read("rec.bin");
    bytes.replace(12, 2, "\xAB\xCD");  // AMOUNT of record 1: no packed digits
    folder.Write("rec.bin", bytes);
    const std::string before = HostBytes();
    RunResult host = Run({"--yes", "send", "rec.bin", "DEMO/TEXTS", "--type", "host", "--errors", "h.txt"});
    EXPECT_EQ(host.status, 1);
    EXPECT_THAT(Lines(folder.Read("h.txt")), ElementsAre(HasSubstr("Record 1: Field AMOUNT: decimal data error")));
    EXPECT_EQ(HostBytes(), before);
}

// A TERM while the host commits: the send is not ended before the host answered, and the exit
// status says what became of the records (0 here: they were kept).
TEST_F(VxfrSendErrorFileTest, ASignalWhileTheHostCommitsEndsVxfrAsTheSendEnded) {
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "n" + std::to_string(i) + "," + std::to_string(i % 1000) + ",1\r\n";
    folder.Write("big.csv", lines);
    RunResult run = RunVxfr({"--host-db", folder.File("host.db"), "--yes", "--progress", "send", "big.csv",
                             "DEMO/TEXTS", "--errors", "e.txt"},
                            folder.path(), "all data transferred", 1, SIGTERM);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(Run({"receive", "DEMO/TEXTS", "-"}).out).size(), 20001u);  // and the end mark
    EXPECT_TRUE(NoTemporaryLeft()) << folder.Listing();
}

}  // namespace
}  // namespace vxfr::e2e
