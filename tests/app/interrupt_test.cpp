// Ctrl-C: the first is only counted (the queue pump turns it into a cancel); the second aborts
// with status 130 and removes the temporary files of unfinished receives.
#include <gmock/gmock.h>

#include <csignal>

#include "app_test_support.h"
#include "interrupt.h"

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

}  // namespace
}  // namespace vxfr::test
