// vxfr in a real terminal (a tmux pane): the paged display with its pause, next page and close,
// and the progress bar drawn in place. Fails where tmux is not installed (the install script
// brings it).
#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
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
    explicit TmuxPane(const std::string& command, int columns = 120, int rows = 40) {
        static int count = 0;
        name_ = "vxfr-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
        // A server of its own: tests running side by side never share (or end) one.
        tmux_ = "tmux -L " + name_;
        Shell(tmux_ + " -u new-session -d -s " + name_ + " -x " + std::to_string(columns) + " -y " +
              std::to_string(rows) + " '" + command +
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

// A page is the screen less the heading and the prompt: 15 lines hold 12 rows.
TEST_F(VxfrTerminalTest, ShowPausesAfterTheFirstPageAndGoesOnWithSpace) {
    TmuxPane pane(Command("show ANY/FILE --link-mode 3"), 120, 15);
    std::string first = pane.WaitFor("-- more");
    EXPECT_THAT(first, HasSubstr("LAST        FIRST"));
    EXPECT_THAT(first, HasSubstr("IBARRA"));        // the last row of the first page
    EXPECT_THAT(first, Not(HasSubstr("JANSSEN")));  // the first row of the next one
    EXPECT_THAT(first, Not(HasSubstr("EXIT=")));
    pane.Keys("Space");
    std::string end = pane.WaitFor("-- end");
    EXPECT_THAT(end, HasSubstr("LAST        FIRST"));  // the heading heads every page
    EXPECT_THAT(end, HasSubstr("JANSSEN"));
    EXPECT_THAT(end, HasSubstr("THORNTON"));
    EXPECT_THAT(end, Not(HasSubstr("EXIT=")));  // the display stays until the user closes it
    pane.Keys("q");
    EXPECT_THAT(pane.WaitFor("EXIT="), HasSubstr("EXIT=0"));
}

TEST_F(VxfrTerminalTest, QAtAPauseClosesTheDisplay) {
    TmuxPane pane(Command("show ANY/FILE --link-mode 3"), 120, 15);
    pane.WaitFor("-- more");
    pane.Keys("q");
    std::string screen = pane.WaitFor("EXIT=");
    EXPECT_THAT(screen, HasSubstr("EXIT=0"));
    EXPECT_THAT(screen, Not(HasSubstr("JANSSEN")));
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

// Records wider than the screen, more than a page of them: on a 120x30 and an 80x24 terminal
// every page shows the heading, every record is on some page, and moving right shows the last
// field of each; nothing is lost or scrolled away unseen.
TEST_F(VxfrTerminalTest, PagesFitTheScreenAndWideRecordsMoveSideways) {
    const std::string vxfr = VxfrBinary() + " --host-db " + folder.File("host.db") + " --yes ";
    std::string fields, csv;
    for (int f = 1; f <= 15; ++f) fields += (f > 1 ? "," : "") + std::string("FIELD") + (f < 10 ? "0" : "") + std::to_string(f) + ":char(12)";
    const int records = 70;
    for (int r = 1; r <= records; ++r) {
        for (int f = 1; f <= 15; ++f) csv += (f > 1 ? "," : "") + (f == 1 ? "REC" + std::to_string(1000 + r) : f == 15 ? "END" + std::to_string(1000 + r) : "v" + std::to_string(f));
        csv += "\r\n";
    }
    folder.Write("wide.csv", csv);
    ASSERT_EQ(std::system((vxfr + "host init >/dev/null 2>&1 && " + vxfr + "host create LIB/WIDE --fields '" + fields +
                           "' >/dev/null && " + vxfr + "send " + folder.File("wide.csv") + " LIB/WIDE >/dev/null").c_str()), 0);
    for (auto [columns, rows] : {std::pair{120, 30}, std::pair{80, 24}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        TmuxPane pane(Command("--host-db " + folder.File("host.db") + " show LIB/WIDE"), columns, rows);
        std::set<std::string> seen, ends;
        for (int page = 0; page < 20; ++page) {
            std::string screen = pane.WaitFor(" --");
            std::vector<std::string> lines = Lines(screen);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0].rfind("FIELD01", 0), 0u) << screen;  // the heading first on each page
            for (const std::string& line : lines) {
                EXPECT_LE(line.size(), static_cast<size_t>(columns)) << line;  // cut, not wrapped
                if (line.rfind("REC", 0) == 0) seen.insert(line.substr(0, 7));
            }
            // Far enough right the last field shows, for the same records.
            for (int k = 0; k < 4; ++k) pane.Keys("Right");
            std::string right = pane.WaitFor("-195/195 <>]");
            EXPECT_THAT(right, HasSubstr("-195/195 <>]"));
            for (const std::string& line : Lines(right)) {
                size_t at = line.find("END");
                if (at != std::string::npos) ends.insert(line.substr(at, 7));
            }
            for (int k = 0; k < 4; ++k) pane.Keys("Left");
            EXPECT_THAT(pane.WaitFor("[1-"), HasSubstr("[1-"));
            bool last = screen.find("-- end") != std::string::npos;
            pane.Keys(last ? "q" : "Space");
            if (last) break;
            // The next page replaces this one.
            for (int i = 0; i < 100 && pane.Capture() == screen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_THAT(pane.WaitFor("EXIT="), HasSubstr("EXIT=0"));
        EXPECT_EQ(seen.size(), static_cast<size_t>(records));
        EXPECT_EQ(ends.size(), static_cast<size_t>(records));
    }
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
