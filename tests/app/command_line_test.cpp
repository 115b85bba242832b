// Parsing the command line: subcommands and their arguments, settings by their named options,
// and status 2 with one line for every usage error.
#include <gmock/gmock.h>

#include "command_line.h"

namespace vxfr::test {
namespace {

// Takes arguments through two stages: ParseCommandLine fills an Invocation, and BuildSettings
// joins that with a Profile into numbered settings. The helper puts the program name in front, as
// argv has it, and hands back the status: -1 to go on, 0 after help, 2 for a usage error. Tests
// that need settings therefore require -1 first. A conflict between options shows up only in the
// second stage, as false with a message.
int Parse(std::vector<const char*> args, Invocation& invocation) {
    args.insert(args.begin(), "vxfr");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), invocation);
}

TEST(CommandLineTest, ReceiveWithItsOptionsBecomesSettings) {
    Invocation invocation;
    // ASSERT rather than EXPECT, since the settings below mean nothing unless parsing ended in -1.
    ASSERT_EQ(Parse({"receive", "DEMO/ITEMS", "out.tsv", "--type", "tsv", "--where", "QTY > 5",
                     "--count", "--fdf", "*.fdf", "--link-mode", "sample", "--set", "137=ITEM"},
                    invocation),
              -1);
    EXPECT_EQ(invocation.command, "receive");
    EXPECT_EQ(invocation.hostFile, "DEMO/ITEMS");
    EXPECT_EQ(invocation.pcFile, "out.tsv");
    Settings settings;
    std::string error;
    ASSERT_TRUE(BuildSettings(invocation, Profile{}, settings, error)) << error;
    EXPECT_EQ(settings.Number(120), 5);
    EXPECT_EQ(settings.Text(135), "QTY > 5");
    EXPECT_EQ(settings.Number(196), 1);
    EXPECT_EQ(settings.Text(141), "*.fdf");
    EXPECT_EQ(settings.Number(118), 1);
    EXPECT_EQ(settings.Number(39), 3);
    // Setting 137 is given by its number through --set, which needs no named option of its own.
    EXPECT_EQ(settings.Text(137), "ITEM");
    EXPECT_EQ(settings.Number(131), 1);
}

TEST(CommandLineTest, SendAndShowSetTheirOwnSettings) {
    Invocation send;
    // A send's PC file must exist when the arguments are parsed (a missing one gives status 2
    // below), so /dev/null stands in as a file that is there.
    ASSERT_EQ(Parse({"send", "/dev/null", "DEMO/INBOX", "--type", "fixed", "--create", "file",
                     "--source", "--record-length", "100", "--authority", "read"},
                    send),
              -1);
    Settings settings;
    std::string error;
    ASSERT_TRUE(BuildSettings(send, Profile{}, settings, error)) << error;
    // The same --type option lands in setting 119 for a send and in 120 for a receive.
    EXPECT_EQ(settings.Number(119), 0);
    EXPECT_EQ(settings.Number(150), 0);
    EXPECT_EQ(settings.Number(121), 1);
    EXPECT_EQ(settings.Number(123), 100);
    EXPECT_EQ(settings.Number(122), 2);

    Invocation show;
    ASSERT_EQ(Parse({"show", "DEMO/ITEMS", "--no-count"}, show), -1);
    Settings shown;
    ASSERT_TRUE(BuildSettings(show, Profile{}, shown, error)) << error;
    EXPECT_EQ(shown.Number(131), 0);
    EXPECT_EQ(shown.Number(196), 0);
    EXPECT_EQ(shown.Text(147), "");
}

TEST(CommandLineTest, UsageErrorsGiveStatusTwo) {
    // The empty row still reaches the parser with one argument, the program name that Parse
    // inserts.
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"fetch"},
        {"receive", "DEMO/ITEMS"},
        {"receive", "DEMO/ITEMS", "out.csv", "--colour", "red"},
        {"send", "/no/such/file", "DEMO/INBOX"},
        {"list", "--record-length"},
        {"host"},
        {"host", "create"},
    };
    for (const auto& args : cases) {
        Invocation invocation;
        // Capture has to start before Parse and be ended by GetCapturedStderr in the same round;
        // the check between them is an EXPECT, so a failure cannot leave the capture open.
        testing::internal::CaptureStderr();
        // The empty row has no args[0] to name in the failure message.
        EXPECT_EQ(Parse(args, invocation), 2) << (args.empty() ? "" : args[0]);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_THAT(err, ::testing::StartsWith("vxfr: "));
        // Counting newlines holds the message to one line, whatever its wording.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// A send with --fdf takes its PC file type and date and time options from the file: the same
// options given on the command line would be overruled silently, so they are refused; values
// of the profile are defaults that the file replaces.
TEST(CommandLineTest, OptionsTheDescriptionFileSetsConflictWithFdf) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // empty: accepted
    } cases[] = {
        {{"--type", "tsv"}, "--type conflicts with --fdf: the description file's PCFT line sets the PC file type"},
        {{"--send-type", "tsv"}, "--type conflicts with --fdf"},
        {{"--date-format", "iso"}, "--date-format conflicts with --fdf: the description file's PCFO line"},
        {{"--time-format", "iso"}, "--time-format conflicts with --fdf"},
        {{"--time-separator", "colon"}, "--time-separator conflicts with --fdf"},
        {{"--date-separator", "dash"}, "--date-separator conflicts with --fdf"},
        {{"--set", "125=iso"}, "--set 125 conflicts with --fdf"},
        {{"--set", "send-type=csv"}, "--set 119 conflicts with --fdf"},
        {{"--decimal-separator", "comma"}, "--decimal-separator conflicts with --fdf"},
        {{"--create", "file"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = {"send", "/dev/null", "DEMO/INBOX", "--fdf", "x.fdf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Invocation invocation;
        // Each row parses well even when its options conflict; the refusal is left to
        // BuildSettings.
        ASSERT_EQ(Parse(args, invocation), -1) << c.args[0];
        Profile profile;
        // These defaults are present in every row, and the accepted --create row proves that
        // profile values alone raise no conflict with --fdf.
        profile.defaults = {{"send-type", "tsv"}, {"date-format", "iso"}};
        Settings settings;
        std::string error;
        bool built = BuildSettings(invocation, profile, settings, error);
        if (*c.error == '\0') {
            EXPECT_TRUE(built) << c.args[0] << ": " << error;
        } else {
            EXPECT_FALSE(built) << c.args[0];
            // Only the start is compared, so a row may give a shortened message. The message names
            // the option in its settled form: --send-type is reported as --type, and --set
            // send-type=csv as --set 119.
            EXPECT_THAT(error, ::testing::StartsWith(c.error));
        }
    }
    // Without --fdf the options are the send's own.
    Invocation plain;
    ASSERT_EQ(Parse({"send", "/dev/null", "DEMO/INBOX", "--source", "--type", "tsv"}, plain), -1);
    Settings settings;
    std::string error;
    EXPECT_TRUE(BuildSettings(plain, Profile{}, settings, error)) << error;
}

TEST(CommandLineTest, HelpOfEachCommandIsStatusZero) {
    for (const char* command : {"list", "receive", "show", "send", "host", "settings"}) {
        Invocation invocation;
        testing::internal::CaptureStdout();
        // Help wins over missing operands: receive without its files is otherwise status 2, yet
        // with --help it gives 0 and prints to standard output.
        EXPECT_EQ(Parse({command, "--help"}, invocation), 0) << command;
        EXPECT_THAT(testing::internal::GetCapturedStdout(), ::testing::HasSubstr(command));
    }
}

}  // namespace
}  // namespace vxfr::test
