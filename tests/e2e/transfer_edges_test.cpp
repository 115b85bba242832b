// Edges of receives and sends on the embedded host where vxfr once did the wrong thing quietly:
// a saved request whose settings name other files, a receive target that is a loop of links,
// a Ctrl-C while vxfr writes its own output, the refusal of an append, a wait for the database another send holds, the hex of a graphic
// field in a delimited file, and a PC file that is not in the encoding it is sent as.
#include <gmock/gmock.h>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "demo_host_fixture.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class VxfrTransferEdgesTest : public DemoHostTest {
protected:
    void SetUp() override {
        DemoHostTest::SetUp();
        if (HasFatalFailure()) return;
        RunResult create = Run({"host", "create", "DEMO/TEXTS", "--fields", "NAME:char(12),AMOUNT:packed(7,2),QTY:zoned(5,0)"});
        ASSERT_EQ(create.status, 0) << create.err;
    }
    std::string Csv(const std::string& file) {
        RunResult run = Run({"receive", file, "-"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
};

TEST_F(VxfrTransferEdgesTest, ASavedRequestWhoseSettingsNameOtherFilesIsRefused) {
    folder.Write("in.csv", "a,1,1\r\n");
    struct Case {
        const char* settings;
        const char* refusal;  // empty: the request runs
    } cases[] = {
        {"host-file = 'DEMO/ITEMS'", "settings.host-file = \"DEMO/ITEMS\" conflicts with host-file = \"DEMO/TEXTS\""},
        {"pc-file = 'other.csv'", "settings.pc-file = \"other.csv\" conflicts with pc-file = \"in.csv\""},
        {"148 = 'DEMO/ITEMS'", "settings.148 = \"DEMO/ITEMS\" conflicts with host-file"},
        {"host-file = 'DEMO/TEXTS'", ""},
    };
    const std::string items = Csv("DEMO/ITEMS");
    for (const Case& c : cases) {
        folder.Write("job.toml", std::string("direction = 'send'\nhost-file = 'DEMO/TEXTS'\npc-file = 'in.csv'\n"
                                             "[settings]\n") + c.settings + "\n");
        RunResult run = Run({"--yes", "run", "job.toml"});
        if (*c.refusal == '\0') {
            EXPECT_EQ(run.status, 0) << c.settings << ": " << run.err;
        } else {
            EXPECT_EQ(run.status, 2) << c.settings;
            EXPECT_THAT(run.err, HasSubstr(c.refusal)) << c.settings;
        }
    }
    EXPECT_EQ(Csv("DEMO/ITEMS"), items);
    EXPECT_EQ(Csv("DEMO/TEXTS"), "a,1.,1\r\n\x1A");
}

TEST_F(VxfrTransferEdgesTest, AReceiveIntoALoopOfLinksIsRefusedAndTheLinksStay) {
    std::filesystem::create_symlink("loop2", folder.File("loop1"));
    std::filesystem::create_symlink("loop1", folder.File("loop2"));
    RunResult run = Run({"receive", "DEMO/ITEMS", "loop1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("cannot write 'loop1': Too many levels of symbolic links"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("loop1")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("loop2")));
    // Nothing of the receive is left; the host database's own journal files may stand beside it.
    std::string listing = folder.Listing();
    for (const char* journal : {"host.db-shm ", "host.db-wal "}) {
        if (size_t at = listing.find(journal); at != std::string::npos) listing.erase(at, std::strlen(journal));
    }
    EXPECT_EQ(listing, "host.db loop1 loop2 ");
}

// JSON lines are written after the transfer finished, from the records it received: a Ctrl-C
// then stops the writing, and nothing is put in place.
TEST_F(VxfrTransferEdgesTest, ACtrlCWhileTheOutputIsWrittenStopsIt) {
    std::string lines;
    for (int i = 0; i < 300000; ++i) lines += "n" + std::to_string(i) + ",1,1\r\n";
    folder.Write("big.csv", lines);
    ASSERT_EQ(Run({"send", "big.csv", "DEMO/TEXTS"}).status, 0);
    RunResult run = RunVxfr({"--host-db", folder.File("host.db"), "--progress", "receive", "DEMO/TEXTS", "out.jsonl"},
                            folder.path(), " finished ", 1, SIGINT);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_THAT(run.err, HasSubstr("[4315]"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.jsonl")));
    EXPECT_EQ(folder.Listing(), "big.csv host.db ");
}

TEST_F(VxfrTransferEdgesTest, AnAppendToAReadOnlyFileIsRefusedAsAnAppend) {
    folder.Write("in.csv", "a,1,1\r\n");
    ASSERT_EQ(Run({"receive", "DEMO/TEXTS", "empty.csv", "--fdf", "t.fdf"}).status, 0);
    RunResult made = Run({"send", "in.csv", "DEMO/READER", "--fdf", "t.fdf", "--create", "file", "--reffile",
                          "DEMO/TEXTS", "--authority", "read"});
    ASSERT_EQ(made.status, 0) << made.err;
    RunResult append = Run({"send", "in.csv", "DEMO/READER", "--fdf", "t.fdf", "--append"});
    EXPECT_EQ(append.status, 1);
    EXPECT_THAT(append.err, HasSubstr("Not authorized to add records to file DEMO/READER (public authority READ)."));
    EXPECT_THAT(append.err, Not(HasSubstr("replace")));
    RunResult replace = Run({"--yes", "send", "in.csv", "DEMO/READER", "--fdf", "t.fdf"});
    EXPECT_THAT(replace.err, HasSubstr("Not authorized to replace the records of file DEMO/READER"));
    EXPECT_EQ(Csv("DEMO/READER"), "a,1.,1\r\n\x1A");
}

TEST_F(VxfrTransferEdgesTest, AByteThatIsNotUtf8IsNamedWithLineAndOffset) {
    struct Case {
        std::string line;
        const char* named;
    } cases[] = {
        {"ok,1,1\r\nab\xE9z,2,2\r\n", "line 2, field NAME: byte X'E9' (byte 3 of the field) is not UTF-8"},
        {"\xC3(x,1,1\r\n", "line 1, field NAME: byte X'C3' (byte 1 of the field) is not UTF-8"},
        {"a\xED\xA0\x80,1,1\r\n", "line 1, field NAME: byte X'ED' (byte 2 of the field) is not UTF-8"},  // a surrogate
        {"\xC0\xAF,1,1\r\n", "line 1, field NAME: byte X'C0' (byte 1 of the field) is not UTF-8"},        // overlong
    };
    for (const Case& c : cases) {
        folder.Write("in.csv", c.line);
        for (const char* substitute : {"--no-substitute", "--substitute"}) {
            RunResult run = Run({"--yes", "send", "in.csv", "DEMO/TEXTS", "--pc-encoding", "utf-8", substitute});
            EXPECT_EQ(run.status, 1) << c.named;
            EXPECT_THAT(run.err, HasSubstr(std::string(c.named) +
                                           ": the PC file is not in the PC encoding utf-8 (--pc-encoding names the "
                                           "file's encoding) [4472]"))
                << substitute << " " << run.err;
            EXPECT_THAT(run.err, Not(HasSubstr("no equivalent")));
        }
    }
}

// SQLite locks the whole host database: a send that waits past the lock-wait limit names the
// member the holding send writes, not its own.
TEST_F(VxfrTransferEdgesTest, AWaitForTheHostDatabaseNamesTheMemberThatHoldsIt) {
    ASSERT_EQ(Run({"host", "create", "DEMO/OTHER", "--fields", "NAME:char(12)"}).status, 0);
    folder.Write("profile.toml", "lock-wait-limit = 1\n");
    folder.Write("in.csv", "x\r\n");
    // The holding send reads a FIFO that gives its line only when the test says so.
    ASSERT_EQ(::mkfifo(folder.File("slow.csv").c_str(), 0600), 0);
    int writer = ::open(folder.File("slow.csv").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    RunResult holder;
    std::thread holding([&] { holder = Run({"--yes", "send", "slow.csv", "DEMO/TEXTS"}); });
    for (int i = 0; i < 300 && !std::filesystem::exists(folder.File("host.db-holder")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RunResult waiter = Run({"--profile", folder.File("profile.toml"), "--yes", "send", "in.csv", "DEMO/OTHER"});
    ASSERT_EQ(::write(writer, "a,1,1\r\n", 7), 7);
    ::close(writer);
    holding.join();
    EXPECT_EQ(holder.status, 0) << holder.err;
    EXPECT_EQ(waiter.status, 1);
    EXPECT_THAT(waiter.err, HasSubstr("The host file is in use by another transfer, which holds DEMO/TEXTS(TEXTS) (process "));
    EXPECT_THAT(waiter.err, HasSubstr("it stayed locked longer than the host system's limit of 1 seconds."));
    EXPECT_FALSE(std::filesystem::exists(folder.File("host.db-holder")));
    EXPECT_EQ(Csv("DEMO/TEXTS"), "a,1.,1\r\n\x1A");
}

// A graphic field goes as the hex of its UTF-16 units: in a delimited line its trailing blanks
// may be left out, and a refusal names the field's own type.
TEST_F(VxfrTransferEdgesTest, AGraphicFieldInADelimitedLineNeedsNoPaddingAndIsNamedAsGraphic) {
    ASSERT_EQ(Run({"host", "create", "DEMO/GRAF", "--fields", "NAME:graphic(4),N:zoned(3)"}).status, 0);
    const std::string stored = "00C4007200200020,1\r\n\x1A";
    auto HexCsv = [&] { return Run({"receive", "DEMO/GRAF", "-", "--type", "csv", "--graphic-form", "hex"}).out; };
    struct Case {
        const char* type;
        const char* line;
    } cases[] = {{"csv", "00C40072,1\r\n"}, {"csv", "00C4007200200020,1\r\n"}, {"quoted-csv", "\"00C40072\",1\r\n"},
                 {"tsv", "00C40072\t1\r\n"}};
    for (const Case& c : cases) {
        folder.Write("g.txt", c.line);
        RunResult run = Run({"--yes", "send", "g.txt", "DEMO/GRAF", "--type", c.type, "--graphic-form", "hex"});
        EXPECT_EQ(run.status, 0) << c.type << " " << c.line << ": " << run.err;
        EXPECT_EQ(HexCsv(), stored) << c.type << " " << c.line;
    }
    for (const char* line : {"00C400720020002000,1\r\n", "00C400,1\r\n", "zz,1\r\n"}) {
        folder.Write("g.txt", line);
        RunResult run = Run({"--yes", "send", "g.txt", "DEMO/GRAF", "--graphic-form", "hex"});
        EXPECT_EQ(run.status, 1) << line;
        EXPECT_THAT(run.err, HasSubstr("cannot be converted to graphic(4) [4418]")) << line;
        EXPECT_EQ(HexCsv(), stored) << line;
    }
}

}  // namespace
}  // namespace vxfr::e2e
