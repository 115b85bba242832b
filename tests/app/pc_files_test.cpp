// PC files on disk: a written file appears under its name only when the transfer ended well;
// otherwise an existing file stays as it was and no temporary is left behind.
#include <gmock/gmock.h>

#include <cstring>

#include "app_test_support.h"
#include "terminal_host.h"

namespace vxfr::test {
namespace {

class PcFilesTest : public ::testing::Test {
protected:
    // Options() reads err and out while host is being built, which works only because both are
    // declared, and so constructed, before host.
    PcFilesTest() : host(settings, Options()) {}
    // Sends the host's error lines and its standard output into the captured streams, where the
    // tests read them back.
    TerminalOptions Options() {
        TerminalOptions options;
        options.err = err.get();
        options.out = out.get();
        return options;
    }
    // Writes `text` to `name` the way a receive does, without finishing the transfer.
    void Receive(const std::string& name, const std::string& text) {
        Handle file = host.FileCreate(TerminalHost::kConnection);
        host.FileSetName(file, name.c_str());
        ASSERT_EQ(host.FileOpen(file), 1);
        ASSERT_EQ(host.FileWrite(file, text.data(), static_cast<int32_t>(text.size())), 1);
        host.FileClose(file);
        host.FileDestroy(file);
    }

    // The order of these members matters: host goes last and is destroyed first, while the
    // settings, the streams and the folder holding its temporaries still exist.
    ScratchFolder folder;
    CapturedStream err;
    CapturedStream out;
    Settings settings;
    TerminalHost host;
};

TEST_F(PcFilesTest, WrittenFileReplacesTheOldOneOnlyWhenKept) {
    folder.Write("data.csv", "old\n");
    Receive(folder.File("data.csv"), "new 1\nnew 2\n");
    EXPECT_EQ(folder.Read("data.csv"), "old\n");  // nothing in place before the end
    host.FinishPcFiles(true);
    EXPECT_EQ(folder.Read("data.csv"), "new 1\nnew 2\n");
    EXPECT_EQ(folder.Listing(), "data.csv ");
}

// One name already exists and the other is new: after a failed end the first must keep its old
// text and the second must not appear at all, although both were written and closed without an
// error.
TEST_F(PcFilesTest, FailedTransferLeavesTheOldFileAndNoTemporary) {
    folder.Write("data.csv", "old\n");
    Receive(folder.File("data.csv"), "half");
    Receive(folder.File("data.fdf"), "PCFDF\n");
    host.FinishPcFiles(false);
    EXPECT_EQ(folder.Read("data.csv"), "old\n");
    EXPECT_EQ(folder.Listing(), "data.csv ");
}

// A host of its own in an inner block lets the test watch its destructor. The file is neither
// closed nor finished, so only the destructor can remove the temporary.
TEST_F(PcFilesTest, UnfinishedFilesAreRemovedWhenTheHostGoesAway) {
    {
        Settings own;
        TerminalHost other(own, Options());
        Handle file = other.FileCreate(TerminalHost::kConnection);
        other.FileSetName(file, folder.File("x.txt").c_str());
        ASSERT_EQ(other.FileOpen(file), 1);
        // The temporary lies in the target's folder under a name starting with ".vxfr-"; "x.txt"
        // itself is not there yet.
        EXPECT_EQ(folder.Listing().substr(0, 6), ".vxfr-");
    }
    EXPECT_EQ(folder.Listing(), "");
}

// A failed open returns 0, adds one to fileErrors and writes one line. For the write, the missing
// directory shows at FileOpen already, and the line names the file asked for, not its temporary.
TEST_F(PcFilesTest, OpenFailuresAreToldAndCounted) {
    Handle read = host.FileCreate(TerminalHost::kConnection);
    host.FileSetName(read, folder.File("missing.csv").c_str());
    EXPECT_EQ(host.FileOpenRead(read), 0);
    Handle write = host.FileCreate(TerminalHost::kConnection);
    host.FileSetName(write, folder.File("no/such/dir/out.csv").c_str());
    EXPECT_EQ(host.FileOpen(write), 0);
    EXPECT_EQ(host.Outcome().fileErrors, 2u);
    EXPECT_EQ(err.Text(), "vxfr: cannot read '" + folder.File("missing.csv") +
                              "': No such file or directory\nvxfr: cannot write '" +
                              folder.File("no/such/dir/out.csv") + "': No such file or directory\n");
}

// Each line is 8 characters plus CR and LF, so the size is 20 and the second line starts at offset
// 10. The bytes come back untranslated, and a read gives what is left (10 of the 64 asked for),
// then 0 at the end.
TEST_F(PcFilesTest, ReadingSeekingAndLoading) {
    folder.Write("in.txt", "line one\r\nline two\r\n");
    Handle file = host.FileCreate(TerminalHost::kConnection);
    host.FileSetName(file, folder.File("in.txt").c_str());
    ASSERT_EQ(host.FileOpenRead(file), 1);
    EXPECT_EQ(host.FileGetSize(file), 20);
    char buffer[64] = {};
    EXPECT_EQ(host.FileRead(file, buffer, 4), 4);
    EXPECT_EQ(host.FileTell(file), 4);
    host.FileSeek(file, 10);
    EXPECT_EQ(host.FileRead(file, buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), "line two\r\n");
    EXPECT_EQ(host.FileRead(file, buffer, sizeof buffer), 0);
    // The position is at the end of the file here, yet FileLoad returns the whole content with a
    // terminating zero. The buffer is the caller's to release with MemFree.
    char* loaded = host.FileLoad(file);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded, "line one\r\nline two\r\n");
    host.MemFree(loaded);
    char name[1025];
    host.FileGetName(file, name, sizeof name);
    EXPECT_EQ(std::string(name), folder.File("in.txt"));
    host.FileDestroy(file);
}

// The directory keeps its trailing slash and is empty for a bare name; the base loses only its
// last extension. The size counts the terminating zero, so a size of 8 leaves 7 characters:
// "very-lo".
TEST_F(PcFilesTest, NamePartsFitTheirOutput) {
    char output[16];
    host.FileNameDirectory(1, "/data/out/rows.csv", output, sizeof output);
    EXPECT_STREQ(output, "/data/out/");
    host.FileNameDirectory(1, "rows.csv", output, sizeof output);
    EXPECT_STREQ(output, "");
    host.FileNameBase(1, "/data/out/rows.final.csv", output, sizeof output);
    EXPECT_STREQ(output, "rows.final");
    host.FileNameBase(1, "/a/very-long-file-name-here.csv", output, 8);
    EXPECT_STREQ(output, "very-lo");
}

TEST_F(PcFilesTest, DashWritesToStandardOutput) {
    Receive("-", "row\n");
    host.FinishPcFiles(true);
    EXPECT_EQ(out.Text(), "row\n");
    EXPECT_EQ(folder.Listing(), "");
}

}  // namespace
}  // namespace vxfr::test
