// What vxfr tells a user who is finding the way: help with every value and the real defaults,
// messages that name the next step, the field types of a file, and the man page's sections.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "demo_host_fixture.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs vxfr as a user would and checks its exit status and the words it prints, on standard output
// for help and listings and on standard error for failures. Most tests walk a table of cases, with
// a trace per case, so a failed expectation names its case and the remaining ones still run. Files
// that a case reads are written to the scratch folder first, and one case depends on a job file
// saved by an earlier receive. The last test runs no command: it reads the man page from the build
// folder.
class VxfrHelpAndHintsTest : public DemoHostTest {};

// Each help call must exit 0 and print every listed text on standard output. The texts are matched
// literally, so a change to a value list, a default or its wording has to be made here too.
TEST_F(VxfrHelpAndHintsTest, HelpListsEveryValueWithTheRealDefaults) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {{"receive", "--help"},
         {"(fixed|quoted-csv|csv|binary|host|tsv|xlsx|jsonl); default: csv",
          "read first by a send [201]; default: yes (--classic: no)", "[208] (short|full); default: full (--classic: short)",
          "(crlf|lf); default: lf (--classic: crlf)", "--eof-mark", "default: none (--classic: mark)",
          "--no-header", "a relative NAME goes in the PC file's folder"}},
        {{"send", "--help"}, {"(fixed|quoted-csv|csv|binary|host|tsv|xlsx); default: csv", "--no-header",
                              "default: yes (--classic: no)", "a relative NAME is looked for in the PC file's folder"}},
        {{"host", "create", "--help"},
         {"--fields 'NAME:char(20),", "char(N)", "graphic(N)", "hex(N)", "zoned(N,D)", "packed(N,D)",
          "binary(N,D)", "date, time, timestamp"}},
        {{"--help"}, {"--classic"}},
        {{"show", "--help"}, {"--count", "--no-count", "default: no"}},
        {{"settings", "--help"}, {"--no-typed-fdf", "--no-append", "default: yes (--classic: no)"}},
        {{"list", "--help"}, {"--long"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RunResult help = RunVxfrWithItsDefaults(c.args, folder.path());
        EXPECT_EQ(help.status, 0) << help.err;
        for (const std::string& text : c.says) EXPECT_THAT(help.out, HasSubstr(text));
        // CLI11's own mark of a negatable flag reads as "default off" whatever the default is.
        EXPECT_THAT(help.out, Not(HasSubstr("{false}")));
    }
    // xls is close to a real type but not one, so it is a usage error with status 2. The closing
    // parenthesis in the expected text pins jsonl as the last value offered.
    RunResult wrong = Run({"receive", "DEMO/ITEMS", "x.csv", "--type", "xls"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_THAT(wrong.err, HasSubstr("tsv=5 xlsx jsonl)"));
}

// A yes/no setting's two flags, also with a value as CLI11 allows: the value decides.
TEST_F(VxfrHelpAndHintsTest, YesNoFlagsTakeTheirValue) {
    // The last case negates twice: --no-header=false means yes.
    const std::pair<const char*, const char*> cases[] = {
        {"--header", "yes"}, {"--no-header", "no"}, {"--header=false", "no"}, {"--no-header=false", "yes"}};
    for (const auto& [flag, value] : cases) {
        SCOPED_TRACE(flag);
        RunResult shown = RunVxfrWithItsDefaults({"settings", flag}, folder.path());
        ASSERT_EQ(shown.status, 0) << shown.err;
        std::string line;
        // The space after 201 keeps a longer number with the same start from matching. Without a
        // match the line stays empty and the pattern below fails.
        for (const std::string& shownLine : Lines(shown.out))
            if (shownLine.rfind("201 ", 0) == 0) line = shownLine;
        // The pattern has to match the whole line, so it also checks that the line ends in option,
        // the source of the value.
        EXPECT_THAT(line, ::testing::MatchesRegex(std::string("201 +header +") + value + " +option"));
    }
}

TEST_F(VxfrHelpAndHintsTest, MessagesNameTheNextStep) {
    // in.csv starts with field names and bare.csv with data, so --header on bare.csv makes vxfr
    // take BOLT for a field name.
    std::ofstream(folder.File("in.csv")) << "NAME,QTY\nx,1\n";
    std::ofstream(folder.File("bare.csv")) << "BOLT,1\n";
    // This receive must succeed first: it saves the job.toml that the run case below starts from.
    ASSERT_EQ(Run({"receive", "DEMO/ITEMS", "items.csv", "--save", "job.toml"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string says;     // the next step
        std::string notSays;  // a hint that does not fit
    };
    const Case cases[] = {
        {{"send", "in.csv", "DEMO/NOPE"}, "not found in library DEMO: send with --create file --reffile LIB/FILE", ""},
        {{"send", "in.csv", "NOLIB/NOPE"}, "vxfr host create LIB/FILE --fields", ""},
        {{"send", "in.csv", "DEMO/ITEMS(NOPE)"}, "send with --create member to add the member", ""},
        {{"receive", "DEMO/NOPE", "x.csv"}, "File NOPE not found in library DEMO.", "--create"},
        {{"run", "job.toml", "--where", "QTY > 5"}, "change one with --set NAME=VALUE", "see vxfr --help"},
        {{"send", "bare.csv", "DEMO/ITEMS", "--header"}, "is not a field name (a file without a header line: --no-header)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RunResult run = Run(c.args);
        // Only failure is required here, not a particular status; the message is what each case
        // pins.
        EXPECT_NE(run.status, 0);
        EXPECT_THAT(run.err, HasSubstr(c.says));
        // An empty text is contained in every string, so checking for its absence would always
        // fail.
        if (!c.notSays.empty()) {
            EXPECT_THAT(run.err, Not(HasSubstr(c.notSays)));
        }
    }
}

// A character the host file's CCSID lacks is refused naming that CCSID and the ways out.
TEST_F(VxfrHelpAndHintsTest, AnUntranslatableCharacterNamesTheFilesCcsid) {
    // The three bytes are the UTF-8 form of U+65E5, the code point that the message must name.
    std::ofstream(folder.File("jp.csv")) << "NAME\n\xE6\x97\xA5\n";
    for (const char* ccsid : {"37", "273"}) {
        SCOPED_TRACE(ccsid);
        // One file per CCSID, T/C37 and T/C273, shows that the message follows the file and not a
        // fixed number.
        const std::string file = std::string("T/C") + ccsid;
        ASSERT_EQ(Run({"host", "create", file, "--fields", "NAME:char(10)", "--ccsid", ccsid}).status, 0);
        RunResult sent = RunVxfrInLocale({"--host-db", folder.File("host.db"), "send", "jp.csv", file, "--header"},
                                         folder.path(), "C.UTF-8");
        EXPECT_EQ(sent.status, 1);
        EXPECT_THAT(sent.err, HasSubstr(std::string("character U+65E5 has no equivalent in the host's CCSID ") + ccsid +
                                        ": choose a --pc-encoding or a file CCSID that holds it, or --substitute"));
    }
}

// Each field with its type, spelt as host create takes it: the listing makes the same file again.
TEST_F(VxfrHelpAndHintsTest, ListFieldsLongGivesTypesThatHostCreateTakes) {
    for (const char* file : {"DEMO/CUSTOMERS", "DEMO/ITEMS", "DEMO/EVENTS"}) {
        SCOPED_TRACE(file);
        RunResult listed = Run({"list", "--fields", "--long", file});
        ASSERT_EQ(listed.status, 0) << listed.err;
        std::vector<std::string> lines = Lines(listed.out);
        ASSERT_FALSE(lines.empty());
        // The long listing keeps one line per field: adding types must not add or drop lines.
        EXPECT_EQ(lines.size(), Lines(Run({"list", "--fields", file}).out).size());
        // Lines are joined with commas and none in front of the first, the form that --fields
        // takes.
        std::string joined;
        for (const std::string& line : lines) joined += (joined.empty() ? "" : ",") + line;
        ASSERT_EQ(Run({"host", "create", "COPY/F", "--fields", joined}).status, 0);
        EXPECT_EQ(Run({"list", "--fields", "--long", "COPY/F"}).out, listed.out);
        // The copy is dropped so that the next turn can create COPY/F again with other fields.
        ASSERT_EQ(Run({"host", "drop", "COPY/F"}).status, 0);
    }
    // --long without --fields is refused as a usage error when a library is listed.
    EXPECT_EQ(Run({"list", "--long", "DEMO/"}).status, 2);
}

TEST_F(VxfrHelpAndHintsTest, TheManPageHasExamplesExitStatusFilesAndEnvironment) {
    // The page comes from the build folder, so the build has to have written it before this test
    // runs.
    std::ifstream page(std::string(VXFRPCS_BINARY_DIR) + "/vxfr.1");
    ASSERT_TRUE(page) << "the man page is written by the build";
    std::stringstream text;
    text << page.rdbuf();
    for (const char* section : {".SH EXAMPLES", ".SH \"EXIT STATUS\"", ".SH FILES", ".SH ENVIRONMENT", ".SH COMMANDS"})
        EXPECT_THAT(text.str(), HasSubstr(section));
    // Examples with parentheses are quoted, so that they paste into a shell.
    EXPECT_THAT(text.str(), HasSubstr("vxfr receive 'DEMO/CUSTOMERS(CUSTOMERS)'"));
    // The page source writes each hyphen of an option as a backslash and a hyphen, and the
    // backslashes are doubled here for C++.
    EXPECT_THAT(text.str(), HasSubstr("\\-\\-fields 'NAME:char(20),AMOUNT:packed(11,2),WHEN:date'"));
}

}  // namespace
}  // namespace vxfr::e2e
