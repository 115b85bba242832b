// vxfr in a real terminal (a tmux pane): the paged display with its pause, next page and close,
// and the progress bar drawn in place. Fails where tmux is not installed (the install script
// brings it).
#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

class TmuxPane {
public:
    explicit TmuxPane(const std::string& command) {
        static int count = 0;
        name_ = "vxfr-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
        // A server of its own: tests running side by side never share (or end) one.
        tmux_ = "tmux -L " + name_;
        Shell(tmux_ + " new-session -d -s " + name_ + " -x 120 -y 40 '" + command +
              "; echo EXIT=$?; sleep 600' 2>&1");
    }
    ~TmuxPane() { Shell(tmux_ + " kill-server 2>/dev/null"); }
    std::string Capture() { return Shell(tmux_ + " capture-pane -p -t " + name_); }
    void Keys(const std::string& keys) { Shell(tmux_ + " send-keys -t " + name_ + " " + keys); }
    // The screen once it shows `text`; what it shows after a generous wait otherwise.
    std::string WaitFor(const std::string& text) {
        std::string screen;
        for (int i = 0; i < 600; ++i) {
            screen = Capture();
            if (screen.find(text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return screen;
    }

private:
    std::string name_;
    std::string tmux_;
};

class VxfrTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Shell("command -v tmux").empty()) << "tmux is not installed: run scripts/install-deps.sh";
    }
    std::string Command(const std::string& args) {
        return "cd " + folder.path() + " && HOME=" + folder.path() + " " + VxfrBinary() + " " + args;
    }
    test::ScratchFolder folder;
};

TEST_F(VxfrTerminalTest, ShowPausesAfterTheFirstPageAndGoesOnWithSpace) {
    TmuxPane pane(Command("show ANY/FILE --link-mode 3"));
    std::string first = pane.WaitFor("-- more");
    EXPECT_THAT(first, HasSubstr("LAST        FIRST"));
    EXPECT_THAT(first, HasSubstr("OKAFOR"));         // the last row of the first page
    EXPECT_THAT(first, Not(HasSubstr("PEMBERTON")));  // the first row of the next one
    EXPECT_THAT(first, Not(HasSubstr("EXIT=")));
    pane.Keys("Space");
    std::string end = pane.WaitFor("-- end");
    EXPECT_THAT(end, HasSubstr("PEMBERTON"));
    EXPECT_THAT(end, HasSubstr("THORNTON"));
    EXPECT_THAT(end, Not(HasSubstr("EXIT=")));  // the display stays until the user closes it
    pane.Keys("q");
    EXPECT_THAT(pane.WaitFor("EXIT="), HasSubstr("EXIT=0"));
}

TEST_F(VxfrTerminalTest, QAtAPauseClosesTheDisplay) {
    TmuxPane pane(Command("show ANY/FILE --link-mode 3"));
    pane.WaitFor("-- more");
    pane.Keys("q");
    std::string screen = pane.WaitFor("EXIT=");
    EXPECT_THAT(screen, HasSubstr("EXIT=0"));
    EXPECT_THAT(screen, Not(HasSubstr("PEMBERTON")));
}

TEST_F(VxfrTerminalTest, ProgressBarIsDrawnInPlace) {
    TmuxPane pane(Command("receive ANY/FILE rows.csv --link-mode 3"));
    std::string running = pane.WaitFor("/2340 records");
    EXPECT_THAT(running, testing::ContainsRegex("ANY/FILE -> rows.csv  transferring +[0-9]+% [0-9]+/2340 records"));
    std::string done = pane.WaitFor("EXIT=");
    EXPECT_THAT(done, testing::ContainsRegex("finished 100% 2340/2340 records"));
    EXPECT_THAT(done, HasSubstr("EXIT=0"));
    // One line, redrawn: the earlier states are not left on the screen.
    EXPECT_THAT(done, Not(HasSubstr("starting")));
}

}  // namespace
}  // namespace vxfr::e2e
