// vxfr as a user meets it first: help on every command, one clear line and status 2 for every
// usage error, and the settings with where each came from.
#include <gmock/gmock.h>

#include <set>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(VxfrCommandLineTest, HelpOfEveryCommand) {
    test::ScratchFolder folder;
    // The first entry spells out its type because the loop takes its element type from it; the
    // bare lists after it have none of their own.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--help"}, {"list", "--help"}, {"receive", "--help"},
          {"show", "--help"}, {"send", "--help"}, {"host", "--help"}, {"settings", "--help"},
          {"host", "create", "--help"}}) {
        RunResult run = RunVxfr(args, folder.path());
        EXPECT_EQ(run.status, 0) << args[0];
        EXPECT_THAT(run.out, HasSubstr("Usage")) << args[0];
        // Help that was asked for is a result and not an error, so it goes to stdout and leaves
        // stderr empty.
        EXPECT_EQ(run.err, "");
    }
    RunResult receive = RunVxfr({"receive", "--help"}, folder.path());
    for (const char* option : {"--type", "--where", "--select", "--group-by", "--having",
                               "--order-by", "--fdf", "--count", "--sort-sequence", "--set"})
        EXPECT_THAT(receive.out, HasSubstr(option));
}

// The version is the project's, on stdout, with status 0 and nothing else to do.
TEST(VxfrCommandLineTest, VersionIsTheProjects) {
    test::ScratchFolder folder;
    RunResult run = RunVxfr({"--version"}, folder.path());
    EXPECT_EQ(run.status, 0);
    // The macro is joined to its neighbours as a string literal, so the build must define it with
    // quotes. Comparing the whole output rules out any extra line.
    EXPECT_EQ(run.out, "vxfr " VXFRPCS_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

// The range cases use numbers that would look valid after wrapping to 16 bits: 65628 would become
// 92 and 65538 would become 2. The value 5 for setting 131 fits in 16 bits and must fail on the
// setting's own range.
TEST(VxfrCommandLineTest, UsageErrorsAreOneLineAndStatusTwo) {
    test::ScratchFolder folder;
    // Serves two purposes: a profile with an invalid value, and a PC file that exists, so that the
    // send cases naming it fail on their options and not on a missing file.
    folder.Write("bad.toml", "[defaults]\nreceive-type = \"excel\"\n");
    struct Case {
        std::vector<std::string> args;
        // A part of the message that names the culprit, so the wording around it can change
        // without breaking the case.
        const char* says;
    } cases[] = {
        {{}, "vxfr: "},
        {{"fetch"}, "fetch"},
        {{"receive", "DEMO/ITEMS"}, "PCFILE"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--colour", "red"}, "--colour"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--type", "excel"}, "invalid value 'excel' for receive-type"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--set", "120"}, "--set wants NUMBER=VALUE"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--set", "999=1"}, "unknown setting '999'"},
        {{"send", "missing.csv", "DEMO/INBOX"}, "missing.csv"},
        {{"send", "bad.toml", "DEMO/INBOX", "--create", "everything"}, "for create"},
        {{"settings", "--profile", "bad.toml"}, "invalid value 'excel' for receive-type"},
        {{"settings", "--profile", "nothere.toml"}, "nothere.toml"},
        {{"settings", "--file-text", std::string(51, 'x')}, "longer than 50 characters"},
        // Numbers out of their range would wrap to another value in the library's 16 bits.
        {{"send", "bad.toml", "SRC/QSRC", "--source", "--create", "file", "--record-length", "65628"},
         "value 65628 is out of range for record-length (a number from 1 to 32767)"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--set", "131=5"}, "value 5 is out of range for receive-output"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--set", "120=65538"}, "out of range for receive-type"},
        {{"settings", "--file-option", "70000"}, "out of range for file-option"},
        {{"host", "create", "SRC/QSRC", "--source", "--record-length", "65628"}, "--record-length"},
    };
    for (const Case& c : cases) {
        RunResult run = RunVxfr(c.args, folder.path());
        // The last argument labels a failure. The case without arguments needs its own label,
        // since back() on an empty vector is undefined.
        std::string what = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(run.status, 2) << what << ": " << run.err;
        EXPECT_THAT(run.err, StartsWith("vxfr: ")) << what;
        EXPECT_THAT(run.err, HasSubstr(c.says)) << what;
        EXPECT_EQ(Lines(run.err).size(), 1u) << what << ": " << run.err;
        // Nothing may reach stdout on a usage error, where a script could take it for data.
        EXPECT_EQ(run.out, "") << what;
    }
}

// Each source supplies at least one setting, and where is given twice, so the test shows both the
// label of each source and which value wins.
TEST(VxfrCommandLineTest, SettingsShowValuesAndTheirSources) {
    test::ScratchFolder folder;
    folder.Write("p.toml",
                 "[defaults]\nreceive-type = \"tsv\"\nwhere = \"QTY > 1\"\n"
                 "[systems.PROD]\ndatabase = \"prod.db\"\nwhere = \"QTY > 2\"\n");
    // One --set uses a setting's name and the other its number; both forms must reach the right
    // setting.
    RunResult run = RunVxfr({"--profile", "p.toml", "settings", "--system", "PROD", "--order-by",
                             "ITEM", "--set", "count=yes", "--set", "197=ascii"},
                            folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    // Finds a line by its beginning, which includes the number padded to three places, hence the
    // leading blank in " 40" and " 39".
    auto line = [&](const std::string& start) {
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) return l;
        // Returning a marker instead of an empty string makes a failed match show which line was
        // absent.
        return std::string("(missing) ") + start;
    };
    EXPECT_THAT(line("120  receive-type"), testing::MatchesRegex(".*tsv +profile"));
    // The value under [systems.PROD] wins over the one in [defaults], and the source shown changes
    // from profile to system with it.
    EXPECT_THAT(line("135  where"), testing::MatchesRegex(".*\"QTY > 2\" +system"));
    EXPECT_THAT(line("137  order-by"), testing::MatchesRegex(".*\"ITEM\" +option"));
    EXPECT_THAT(line("196  count"), testing::MatchesRegex(".*yes +--set"));
    EXPECT_THAT(line("197  translation"), testing::MatchesRegex(".*ascii +--set"));
    EXPECT_THAT(line(" 40  system"), testing::MatchesRegex(".*\"PROD\" +option"));
    EXPECT_THAT(line(" 39  link-mode"), testing::MatchesRegex(".*router +default"));
    // 197 given: the PC encoding stays empty, the ASCII or ANSI page decides.
    EXPECT_THAT(line("213  pc-encoding"), testing::MatchesRegex(".*\"\" +default"));
    // The database path comes from the system's table in the profile, which shows that --system
    // selected that entry.
    EXPECT_THAT(line("# system PROD"), testing::MatchesRegex("# system PROD: engine sqlite, .*prod\\.db"));
    // The profile line, the profile's system, and every setting once, by number.
    std::set<std::string> numbers;
    size_t settingLines = 0;
    for (const std::string& each : lines) {
        // Leaves out the lines that start with #; the length check keeps the index and the substr
        // below within the line.
        if (each.size() < 4 || each[0] == '#') continue;
        ++settingLines;
        numbers.insert(each.substr(0, 3));
    }
    // Exactly two lines may be something other than a setting, so 57 settings make 59 lines; a
    // stray blank line or message would break the sum.
    EXPECT_EQ(lines.size(), settingLines + 2);
    // The set drops duplicates, so a number printed twice would make it smaller than the count of
    // lines.
    EXPECT_EQ(numbers.size(), settingLines);
    EXPECT_GE(settingLines, 57u);  // as many as the settings table holds today, at the least
}

}  // namespace
}  // namespace vxfr::e2e
