// Ctrl-C: the first is only counted (the queue pump turns it into a cancel); the second aborts
// with status 130 and removes the temporary files of unfinished receives.
#include <gmock/gmock.h>

#include <csignal>

#include "app_test_support.h"
#include "interrupt.h"
#include "received_table.h"

namespace vxfr::test {
namespace {

TEST(InterruptDeathTest, SecondCtrlCAbortsAndRemovesTemporaries) {
    ScratchFolder folder;
    folder.Write(".vxfr-tmp", "half a file");
    folder.Write("kept", "not tracked");
    EXPECT_EXIT(
        {
            InstallInterruptHandler();
            TrackTemporaryFile(folder.File(".vxfr-tmp").c_str());
            int before = InterruptCount();
            std::raise(SIGINT);
            if (InterruptCount() != before + 1) std::_Exit(3);
            std::raise(SIGINT);
            std::_Exit(4);  // not reached
        },
        ::testing::ExitedWithCode(130), "vxfr: aborted");
    EXPECT_EQ(folder.Listing(), "kept ");
}

TEST(InterruptTest, UntrackedFilesAreLeftAlone) {
    ScratchFolder folder;
    folder.Write("done", "renamed into place already");
    EXPECT_EXIT(
        {
            InstallInterruptHandler();
            TrackTemporaryFile(folder.File("done").c_str());
            UntrackTemporaryFile(folder.File("done").c_str());
            std::raise(SIGINT);
            std::raise(SIGINT);
        },
        ::testing::ExitedWithCode(130), "");
    EXPECT_EQ(folder.Listing(), "done ");
}

// While a send commits, TERM and a second Ctrl-C are kept: vxfr then ends as the send ended,
// or, when the commit failed, as the signal would have.
TEST(InterruptDeathTest, SignalsWhileASendCommitsWaitForItsEnd) {
    EXPECT_EXIT(
        {
            InstallInterruptHandler();
            HoldEndingSignals();
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::_Exit(HeldSignal() == SIGTERM ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    ScratchFolder folder;
    folder.Write(".vxfr-errors-tmp", "half an error file");
    EXPECT_EXIT(
        {
            InstallInterruptHandler();
            TrackTemporaryFile(folder.File(".vxfr-errors-tmp").c_str());
            HoldEndingSignals();
            std::raise(SIGTERM);
            ReleaseEndingSignals();
            std::_Exit(3);  // not reached
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(folder.Listing(), "");
}

// vxfr writes a workbook or JSON lines after the transfer, from the rows it received: a Ctrl-C
// then stops the reading of those rows. 0 when it did.
int ReadRowsAcrossACtrlC(const std::string& path) {
    InstallInterruptHandler();
    const std::vector<ReceivedField> fields = {{"N", ReceivedField::Kind::Number, 0}, {"NAME"}};
    ReceivedRows rows(fields, "CP1252");
    std::string error;
    std::vector<std::string> values;
    if (!rows.Open(path, error) || !rows.Next(values, error)) return 3;
    std::raise(SIGINT);
    return !rows.Next(values, error) && error == kOutputCancelled ? 0 : 4;
}

TEST(InterruptDeathTest, ACtrlCStopsTheRowsOfTheOutput) {
    ScratchFolder folder;
    folder.Write("rows.csv", "1,one\n2,two\n");
    EXPECT_EXIT(std::_Exit(ReadRowsAcrossACtrlC(folder.File("rows.csv"))), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vxfr::test
