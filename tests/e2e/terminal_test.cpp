// vxfr in a real terminal (a tmux pane): the paged display with its pause, next page and close,
// and the progress bar drawn in place. Fails where tmux is not installed (the install script
// brings it).
#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        Shell(tmux_ + " -u new-session -d -s " + name_ + " -x 120 -y 40 '" + command +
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

// The terminal column at which byte `offset` of a screen line stands: CJK characters take two.
size_t ColumnAt(const std::string& line, size_t offset) {
    size_t column = 0;
    for (size_t i = 0; i < offset && i < line.size();) {
        auto first = static_cast<unsigned char>(line[i]);
        size_t extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
        char32_t c = extra ? first & (0x3F >> extra) : first;
        for (size_t k = 1; k <= extra && i + k < line.size(); ++k) c = c << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        // Kana, CJK and full-width forms are wide; half-width katakana are not.
        bool wide = (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60);
        column += wide ? 2 : 1;
        i += extra + 1;
    }
    return column;
}

TEST_F(VxfrTerminalTest, ShowOfUtf8HostTextAlignsItsColumns) {
    const std::string vxfr = "LC_ALL=C.UTF-8 " + VxfrBinary() + " --host-db " + folder.File("host.db") + " --yes ";
    ASSERT_EQ(std::system((vxfr + "host init >/dev/null 2>&1").c_str()), 0);
    struct Case {
        int ccsid;
        std::vector<std::pair<std::string, std::string>> rows;  // name, quantity
    };
    const Case cases[] = {{1140, {{"Müller", "1"}, {"Åse Øvre € 5", "22"}, {"ABC", "333"}}},
                          {939, {{"日本語テキスト", "1"}, {"ｶﾀｶﾅ abc", "22"}, {"ABC", "333"}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ccsid);
        const std::string file = "LIB/N" + std::to_string(c.ccsid);
        ASSERT_EQ(std::system((vxfr + "host create " + file + " --fields 'NAME:char(20),QTY:zoned(5,0)' --ccsid " +
                               std::to_string(c.ccsid)).c_str()), 0);
        ASSERT_EQ(std::system((vxfr + "receive " + file + " " + folder.File("e.csv") + " --fdf " + folder.File("n.fdf")).c_str()), 0);
        std::string csv;
        for (const auto& [name, quantity] : c.rows) csv += name + "," + quantity + "\r\n";
        folder.Write("n.csv", csv);
        ASSERT_EQ(std::system((vxfr + "send " + folder.File("n.csv") + " " + file + " --fdf " + folder.File("n.fdf")).c_str()), 0);
        TmuxPane pane("cd " + folder.path() + " && HOME=" + folder.path() + " " + vxfr + "show " + file);
        std::string screen = pane.WaitFor("-- end");
        std::vector<std::string> lines = Lines(screen);
        auto row = [&](const std::string& start) {
            for (const std::string& line : lines)
                if (line.rfind(start, 0) == 0) return line;
            return std::string();
        };
        const std::string heading = row("NAME");
        ASSERT_FALSE(heading.empty()) << screen;
        const size_t qtyEnd = ColumnAt(heading, heading.find("QTY") + 3);
        // The characters are shown, and each number ends under the end of its heading,
        // whatever the name before it.
        for (const auto& [name, quantity] : c.rows) {
            std::string line = row(name);
            ASSERT_FALSE(line.empty()) << name << "\n" << screen;
            size_t at = line.rfind(quantity);
            EXPECT_EQ(ColumnAt(line, at + quantity.size()), qtyEnd) << line;
        }
        pane.Keys("q");
        EXPECT_THAT(pane.WaitFor("EXIT="), HasSubstr("EXIT=0"));
    }
}

// A value holding escape sequences (clear the screen, a C1 CSI) is seen as text on the screen,
// in the display and in a receive onto the terminal; the terminal obeys none of it.
TEST_F(VxfrTerminalTest, HostDataOnTheScreenShowsItsControlsAsText) {
    const std::string vxfr = "LC_ALL=C.UTF-8 " + VxfrBinary() + " --host-db " + folder.File("host.db") + " --yes ";
    ASSERT_EQ(std::system((vxfr + "host init >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((vxfr + "host create LIB/T --fields 'NAME:char(20),QTY:zoned(3,0)'").c_str()), 0);
    folder.Write("t.csv", "a\x1b[2Jb,1\r\nc\xc2\x9b" "2Jd,2\r\n");
    ASSERT_EQ(std::system((vxfr + "send " + folder.File("t.csv") + " LIB/T 2>/dev/null").c_str()), 0);
    for (const char* command : {"show LIB/T", "receive LIB/T -"}) {
        SCOPED_TRACE(command);
        TmuxPane pane("cd " + folder.path() + " && HOME=" + folder.path() + " " + vxfr + command);
        std::string screen = pane.WaitFor("\\u009B2Jd");
        EXPECT_THAT(screen, HasSubstr("a\\x1B[2Jb"));
        EXPECT_THAT(screen, HasSubstr("c\\u009B2Jd"));
        pane.Keys("q");
        EXPECT_THAT(pane.WaitFor("EXIT="), HasSubstr("EXIT=0"));
    }
}

}  // namespace
}  // namespace vxfr::e2e
