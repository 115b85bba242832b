// Host data on the terminal: a value holding escape sequences (set the title, clear the screen)
// or other control characters is shown with them as escapes, in the display's rows and in the
// messages, never written raw; a receive into a file keeps every byte.
#include <gmock/gmock.h>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

class VxfrVisibleControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Run({"host", "init"}).status, 0);
        ASSERT_EQ(Run({"host", "create", "X/T", "--fields", "NAME:char(24),N:zoned(3)"}).status, 0);
    }
    RunResult Run(std::vector<std::string> args, const std::string& locale = "C") {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfrInLocale(args, folder.path(), locale);
    }
    void Store(const std::string& csv, const std::string& locale) {
        folder.Write("in.csv", csv);
        RunResult send = Run({"--yes", "send", "in.csv", "X/T"}, locale);
        ASSERT_EQ(send.status, 0) << send.err;
    }
    test::ScratchFolder folder;
};

bool HasControls(const std::string& text) {
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
    }
    return false;
}

TEST_F(VxfrVisibleControlsTest, ShowWritesTheControlsOfHostDataAsEscapes) {
    struct Case {
        const char* locale;
        std::string value;    // as sent, in the locale's encoding
        std::string visible;  // as the display shows it
    } cases[] = {
        {"C", "\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
        {"C", "a\x1b[2Jb\x7f", "a\\x1B[2Jb\\x7F"},
        {"C", "tab\there\x01", "tab\\there\\x01"},
        // The C1 controls: a UTF-8 terminal takes U+009B as CSI.
        {"C.UTF-8", "a\xc2\x9b" "2Jb", "a\\u009B2Jb"},
        {"C.UTF-8", "M\xc3\xbcller", "M\xc3\xbcller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible);
        Store(c.value + ",1\n", c.locale);
        RunResult show = Run({"show", "X/T"}, c.locale);
        ASSERT_EQ(show.status, 0) << show.err;
        EXPECT_THAT(show.out, HasSubstr(c.visible)) << show.out;
        EXPECT_FALSE(HasControls(show.out)) << show.out;
        EXPECT_EQ(show.out.find("\xc2\x9b"), std::string::npos);
        // The PC file keeps the value as the host has it.
        RunResult received = Run({"receive", "X/T", "-"}, c.locale);
        ASSERT_EQ(received.status, 0) << received.err;
        EXPECT_EQ(received.out, c.value + ",1\r\n\x1A");
    }
}

// File and member texts are host data too: host describe shows their controls.
TEST_F(VxfrVisibleControlsTest, HostDescribeShowsTheControlsOfFileAndMemberTexts) {
    folder.Write("in.csv", "a,1\n");
    RunResult send = Run({"--yes", "send", "in.csv", "X/NEW", "--create", "file", "--reffile", "X/T",
                          "--file-text", "T\x1b[2Jx", "--member-text", "M\x1b]0;t\x07"});
    ASSERT_EQ(send.status, 0) << send.err;
    RunResult describe = Run({"host", "describe", "X/NEW"});
    ASSERT_EQ(describe.status, 0) << describe.err;
    EXPECT_THAT(describe.out, HasSubstr("authority ALL  T\\x1B[2Jx\n"));
    EXPECT_THAT(describe.out, HasSubstr("member NEW  1 records  M\\x1B]0;t\\x07\n"));
    EXPECT_FALSE(HasControls(describe.out)) << describe.out;
}

// JSON lines escape every control, DEL and the C1 controls too: the same string to a reader,
// nothing a terminal would obey when the file is shown.
TEST_F(VxfrVisibleControlsTest, JsonLinesEscapeEveryControl) {
    Store("a\x1b[2J\x7f\xc2\x9b" "b,1\n", "C.UTF-8");
    RunResult json = Run({"receive", "X/T", "-", "--type", "jsonl"}, "C.UTF-8");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"NAME\": \"a\\u001b[2J\\u007f\\u009bb\", \"N\": 1}\n");
}

// A message that names a value of host data shows its controls, on one line.
TEST_F(VxfrVisibleControlsTest, AMessageNamingAValueShowsItsControls) {
    Store("\"a\x1b[2J,b\",1\n", "C");
    RunResult receive = Run({"receive", "X/T", "out.csv", "--string-delimiter", "none"});
    EXPECT_EQ(receive.status, 1);
    EXPECT_THAT(receive.err, HasSubstr("field NAME: \"a\\x1B[2J,b\" holds the field delimiter"));
    EXPECT_FALSE(HasControls(receive.err)) << receive.err;
}

}  // namespace
}  // namespace vxfr::e2e
