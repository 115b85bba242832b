// vxfr against the embedded host: the demo host, every PC file type received and sent back, a
// description file, the exit statuses, and a failed receive that leaves the old file alone.
#include <gmock/gmock.h>

#include "app/app_test_support.h"
#include "demo_host_fixture.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Adds nothing to DemoHostTest but the suite name. Each test starts with a scratch folder of its
// own that holds only host.db with a fresh DEMO library, which is why the tests can compare whole
// folder listings.
class VxfrEmbeddedHostTest : public DemoHostTest {};

// The demo says what it made and leaves the listing to `vxfr list`.
TEST(VxfrHostDemoTest, SaysWhereAndListsNothing) {
    // Not on the fixture, whose SetUp would have made the demo already. The message belongs on
    // standard error, so standard output stays empty.
    test::ScratchFolder folder;
    std::string database = folder.File("host.db");
    RunResult demo = RunVxfr({"--host-db", database, "host", "demo"}, folder.path());
    EXPECT_EQ(demo.status, 0) << demo.err;
    EXPECT_EQ(demo.out, "");
    EXPECT_THAT(demo.err, testing::EndsWith("vxfr: created the DEMO library in " + database + "\n"));
}

TEST_F(VxfrEmbeddedHostTest, ListsFilesAndFields) {
    RunResult files = Run({"list", "DEMO/"});
    EXPECT_EQ(files.status, 0) << files.err;
    EXPECT_THAT(Lines(files.out), ElementsAre("DEMO/CUSTOMERS", "DEMO/EVENTS", "DEMO/INBOX", "DEMO/ITEMS"));
    RunResult fields = Run({"list", "--fields", "DEMO/ITEMS"});
    EXPECT_EQ(fields.status, 0) << fields.err;
    EXPECT_THAT(Lines(fields.out), ElementsAre("ITEM", "QTY", "WEIGHT", "RATE", "CODE"));
}

// Names of the greatest length IBM i gives them: 10-character libraries, files, members and
// fields (a header row naming them), an 8-character system; each whole wherever it goes.
TEST_F(VxfrEmbeddedHostTest, NamesOfTheGreatestLengthGoWhole) {
    // The profile ties a system name to the database file, so the calls below reach the host
    // through --system and not through --host-db as Run does.
    folder.Write("p.toml", "[systems.SYSTEMN8]\ndatabase = \"" + folder.File("host.db") + "\"\n");
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--profile", folder.File("p.toml"), "--system", "SYSTEMN8"});
        return RunVxfr(args, folder.path());
    };
    RunResult created = run({"host", "create", "LIBRARYN10/FILENAME10", "--fields", "FIELDNAM01:char(6),FIELDNAM02:zoned(5,2)"});
    ASSERT_EQ(created.status, 0) << created.err;
    // The header names the fields in the reverse of the file's order, so 1.5 reaches the zoned
    // field only if columns are matched by name. The receive below gives them in the file's own
    // order.
    folder.Write("in.csv", "FIELDNAM02,FIELDNAM01\r\n1.5,abc\r\n-2,de\r\n");
    RunResult sent = run({"--yes", "send", "in.csv", "LIBRARYN10/FILENAME10(MEMBERNM10)", "--header", "--create", "member"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_THAT(Lines(run({"list", "LIBRARYN10/"}).out), ElementsAre("LIBRARYN10/FILENAME10"));
    EXPECT_THAT(run({"list", "LIBRARYN10/FILENAME10"}).out, HasSubstr("MEMBERNM10"));
    EXPECT_THAT(Lines(run({"list", "--fields", "LIBRARYN10/FILENAME10"}).out), ElementsAre("FIELDNAM01", "FIELDNAM02"));
    RunResult back = run({"receive", "LIBRARYN10/FILENAME10(MEMBERNM10)", "-", "--header", "--no-eof-mark"});
    EXPECT_EQ(back.status, 0) << back.err;
    // Without --numbers full, -2 in a zoned(5,2) field is written with its point but no decimals.
    EXPECT_EQ(back.out, "FIELDNAM01,FIELDNAM02\r\nabc,1.5\r\nde,-2.\r\n");
    RunResult query = run({"receive", "LIBRARYN10/FILENAME10(MEMBERNM10)", "-", "--select", "FIELDNAM02",
                           "--where", "FIELDNAM01 = 'de'", "--no-eof-mark"});
    EXPECT_EQ(query.status, 0) << query.err;
    EXPECT_EQ(query.out, "-2.\r\n");
    EXPECT_THAT(run({"host", "describe", "LIBRARYN10/FILENAME10"}).out, HasSubstr("member MEMBERNM10  2 records"));
    // Through a description file and back into another member of ten characters.
    ASSERT_EQ(run({"receive", "LIBRARYN10/FILENAME10(MEMBERNM10)", "out.csv", "--fdf", "out.fdf"}).status, 0);
    EXPECT_THAT(folder.Read("out.fdf"), HasSubstr("\r\nPCFL FIELDNAM01 1 6\r\nPCFL FIELDNAM02 2 7/2\r\n"));
    RunResult again = run({"--yes", "send", "out.csv", "LIBRARYN10/FILENAME10(MEMBERNM11)", "--fdf", "out.fdf",
                           "--create", "member"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(run({"receive", "LIBRARYN10/FILENAME10(MEMBERNM11)", "-"}).out, folder.Read("out.csv"));
}

TEST_F(VxfrEmbeddedHostTest, ReceiveWithAQuery) {
    RunResult run = Run({"receive", "DEMO/ITEMS", "-", "--select", "ITEM, QTY", "--where", "QTY > 100",
                         "--order-by", "QTY DESC", "--count"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "NUT-M6,3400\r\nBOLT-M6,1200\r\n\x1A");  // a text file ends with the DOS end mark
    EXPECT_EQ(run.err, "");
}

TEST_F(VxfrEmbeddedHostTest, EveryPcFileTypeGoesBothWays) {
    for (const char* type : {"fixed", "quoted-csv", "csv", "tsv", "binary", "host"}) {
        SCOPED_TRACE(type);
        std::string data = std::string("items.") + type;
        std::string fdf = std::string("items-") + type + ".fdf";
        // Gives each type a file of its own from its length and first letter, so csv makes
        // DEMO/C3c and tsv DEMO/C3t, while quoted-csv makes DEMO/C10q. A shared name would meet
        // records that are already there, and the send would ask before replacing them.
        std::string copy = std::string("DEMO/C") + std::to_string(std::string(type).size()) + type[0];
        RunResult out = Run({"receive", "DEMO/ITEMS", data, "--type", type, "--fdf", fdf});
        ASSERT_EQ(out.status, 0) << out.err;
        // No --type here: the description file written by the receive names it. The new file takes
        // its fields from DEMO/ITEMS, which is what allows the two receives to be compared.
        RunResult back = Run({"send", data, copy, "--fdf", fdf, "--create", "file", "--reffile", "DEMO/ITEMS"});
        ASSERT_EQ(back.status, 0) << back.err;
        RunResult again = Run({"receive", copy, "again", "--type", type});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(folder.Read("again"), folder.Read(data));
        EXPECT_THAT(folder.Read(fdf), testing::StartsWith("PCFDF\r\n"));
    }
}

TEST_F(VxfrEmbeddedHostTest, ReplacingDataAsksFirst) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    // Run passes no --yes, so the question is put; the run takes the answer as no and ends with
    // status 1.
    RunResult declined = Run({"send", "c.csv", "DEMO/CUSTOMERS", "--fdf", "c.fdf"});
    EXPECT_EQ(declined.status, 1);
    EXPECT_THAT(declined.err, HasSubstr("replace it? [2002] no"));
    RunResult accepted = Run({"--yes", "send", "c.csv", "DEMO/CUSTOMERS", "--fdf", "c.fdf"});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    RunResult after = Run({"receive", "DEMO/CUSTOMERS", "d.csv"});
    EXPECT_EQ(folder.Read("d.csv"), folder.Read("c.csv"));
}

// The description file sets the type and the date and time options of a send; naming them
// as well used to be overruled without a word (the csv went in as csv, exit 0).
TEST_F(VxfrEmbeddedHostTest, OptionsTheDescriptionFileSetsAreUsageErrorsWithFdf) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    // The first element names its type so that the compiler can work out the element type of the
    // list; the others then need only braces.
    for (std::vector<std::string> option : {std::vector<std::string>{"--type", "tsv"},
                                            {"--date-format", "iso"}, {"--set", "127=slash"}}) {
        std::vector<std::string> args = {"send", "c.csv", "DEMO/COPY", "--fdf", "c.fdf",
                                         "--create", "file", "--reffile", "DEMO/CUSTOMERS"};
        args.insert(args.end(), option.begin(), option.end());
        RunResult run = Run(args);
        EXPECT_EQ(run.status, 2) << option[0] << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr("conflicts with --fdf")) << option[0];
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    }
    // --create file was asked for, so an empty listing shows that the options were refused before
    // the file was made.
    RunResult none = Run({"list", "DEMO/COPY"});
    EXPECT_EQ(none.out, "");
}

// --create file or member meeting one that holds records used to replace them without a word.
TEST_F(VxfrEmbeddedHostTest, CreatingOverRecordsAsksFirst) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    ASSERT_EQ(Run({"send", "c.csv", "DEMO/COPY", "--fdf", "c.fdf", "--create", "file",
                   "--reffile", "DEMO/CUSTOMERS"}).status, 0);
    const std::string all = folder.Read("c.csv");
    // Cuts after the first CR LF, so one.csv is one whole record with no end mark.
    folder.Write("one.csv", all.substr(0, all.find("\r\n") + 2));
    for (const char* create : {"file", "member"}) {
        SCOPED_TRACE(create);
        RunResult declined = Run({"send", "one.csv", "DEMO/COPY", "--fdf", "c.fdf", "--create", create,
                                  "--reffile", "DEMO/CUSTOMERS"});
        EXPECT_EQ(declined.status, 1) << declined.err;
        EXPECT_THAT(declined.err, HasSubstr("replace it? [2002] no"));
        ASSERT_EQ(Run({"receive", "DEMO/COPY", "now.csv"}).status, 0);
        EXPECT_EQ(folder.Read("now.csv"), folder.Read("c.csv"));
    }
    RunResult accepted = Run({"--yes", "send", "one.csv", "DEMO/COPY", "--fdf", "c.fdf", "--create",
                              "member"});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    ASSERT_EQ(Run({"receive", "DEMO/COPY", "now.csv"}).status, 0);
    // The receive adds the end mark that one.csv lacks.
    EXPECT_EQ(folder.Read("now.csv"), folder.Read("one.csv") + "\x1A");
}

// A file created with --authority read or none used to refuse its creator's own records and
// roll the creation back; the public authority is for everyone after.
TEST_F(VxfrEmbeddedHostTest, TheCreatorFillsAFileWhosePublicAuthorityIsReadOrNone) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    // receiveStatus is what a later receive ends with: read still lets the records be read, none
    // refuses even that. A later send is refused under both.
    struct Case {
        const char* authority;
        const char* file;
        int receiveStatus;
    } cases[] = {{"read", "DEMO/READONLY", 0}, {"none", "DEMO/PRIVATE", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authority);
        RunResult created = Run({"send", "c.csv", c.file, "--fdf", "c.fdf", "--create", "file",
                                 "--reffile", "DEMO/CUSTOMERS", "--authority", c.authority});
        EXPECT_EQ(created.status, 0) << created.err;
        RunResult describe = Run({"host", "describe", c.file});
        EXPECT_THAT(describe.out, HasSubstr(std::string("authority ") + (c.authority[0] == 'r' ? "READ" : "NONE")));
        EXPECT_THAT(describe.out, HasSubstr("records"));
        // The blank before the 0 matters: without it a count such as 10 records would match too.
        EXPECT_THAT(describe.out, Not(HasSubstr(" 0 records")));
        // The creator's right lasts only for the send that makes the file. This second send is
        // refused with 0x2009 for both authorities, although --yes has answered the question.
        RunResult replace = Run({"--yes", "send", "c.csv", c.file, "--fdf", "c.fdf"});
        EXPECT_EQ(replace.status, 1);
        EXPECT_THAT(replace.err, HasSubstr("0x2009"));
        RunResult receive = Run({"receive", c.file, "back.csv"});
        EXPECT_EQ(receive.status, c.receiveStatus) << receive.err;
        if (c.receiveStatus == 0) {
            EXPECT_EQ(folder.Read("back.csv"), folder.Read("c.csv"));
        }
    }
}

// The end of a transfer says what happened: how many records moved, or that it was cancelled.
TEST_F(VxfrEmbeddedHostTest, TheLastLineSaysHowManyRecordsMoved) {
    RunResult received = Run({"--progress", "receive", "DEMO/ITEMS", "i.csv", "--fdf", "i.fdf"});
    EXPECT_EQ(received.status, 0) << received.err;
    EXPECT_EQ(Lines(received.err).back(), "vxfr: 4 records received");
    // Without a count first the progress line still says how many records came.
    EXPECT_THAT(received.err, HasSubstr("DEMO/ITEMS -> i.csv  finished 4 records"));
    RunResult sent = Run({"--progress", "send", "i.csv", "DEMO/COPY", "--fdf", "i.fdf", "--create",
                          "file", "--reffile", "DEMO/ITEMS"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(Lines(sent.err).back(), "vxfr: 4 records sent");
    // Two items lie above 1000, with QTY 3400 and 1200, so the last line must give the selected
    // records and not the four of the file.
    RunResult counted = Run({"--progress", "receive", "DEMO/ITEMS", "-", "--count", "--where", "QTY > 1000"});
    EXPECT_EQ(Lines(counted.err).back(), "vxfr: 2 records received");
    // Without a terminal or --progress nothing is said of a clean end.
    EXPECT_EQ(Run({"receive", "DEMO/ITEMS", "i.csv"}).err, "");
}

TEST_F(VxfrEmbeddedHostTest, CtrlCShowsTheCancelAndLeavesTheMember) {
    ASSERT_EQ(Run({"receive", "DEMO/ITEMS", "i.csv", "--fdf", "i.fdf"}).status, 0);
    std::string big;
    // 300000 lines of 26 bytes, about 7.8 MB, give the transfer enough work to be interrupted
    // before it ends.
    for (int i = 0; i < 300000; ++i) big += "I" + std::to_string(1000000 + i) + ",5,.012,.15,0A1F\r\n";
    folder.Write("big.csv", big);
    // Calls RunVxfr itself because Run has no place for the last argument, and so has to give
    // --host-db again. --yes lets the send pass the question and start on replacing the records.
    RunResult cancelled = RunVxfr({"--host-db", folder.File("host.db"), "--progress", "--yes", "send",
                                   "big.csv", "DEMO/ITEMS", "--fdf", "i.fdf"},
                                  folder.path(), "transferring");
    // 130 is 128 + 2, the usual status for a program stopped by SIGINT.
    EXPECT_EQ(cancelled.status, 130) << cancelled.err;
    std::vector<std::string> lines = Lines(cancelled.err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "vxfr: the transfer was cancelled [4315]");
    // The line before the last is the progress line: it must end as cancelled, with no time left
    // and no word of having finished.
    EXPECT_THAT(lines[lines.size() - 2], HasSubstr("cancelled"));
    EXPECT_THAT(lines[lines.size() - 2], Not(HasSubstr("left")));
    EXPECT_THAT(cancelled.err, Not(HasSubstr("finished")));
    ASSERT_EQ(Run({"receive", "DEMO/ITEMS", "after.csv"}).status, 0);
    // The member must hold its old records, neither emptied nor partly replaced, though the send
    // had already started.
    EXPECT_EQ(folder.Read("after.csv"), folder.Read("i.csv"));
}

// A failed count used to be followed by 3368, "the query selects no records".
TEST_F(VxfrEmbeddedHostTest, AFailedCountIsNotCalledEmpty) {
    // NOSUCH is no field, so the count itself fails. That must end in one message and status 1,
    // whereas a valid query that selects nothing is a success with the notice 3368.
    RunResult run = Run({"receive", "DEMO/ITEMS", "x.csv", "--count", "--where", "NOSUCH > 1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("[4408]"));
    EXPECT_THAT(run.err, Not(HasSubstr("[3368]")));
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    RunResult empty = Run({"receive", "DEMO/ITEMS", "x.csv", "--count", "--where", "QTY > 999999"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_THAT(empty.err, HasSubstr("[3368]"));
}

// receive writes its PC file and show the screen: another receive-output would leave the PC file
// unwritten (or, out of range, write nothing anywhere) and still exit 0.
TEST_F(VxfrEmbeddedHostTest, TheOutputOfAReceiveIsItsCommands) {
    // 131 is the number of receive-output, so the cases cover the setting by number and by name,
    // and both commands that must not have it changed.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"receive", "DEMO/ITEMS", "x.csv", "--set", "131=0"},
          {"receive", "DEMO/ITEMS", "x.csv", "--set", "receive-output=display"},
          {"show", "DEMO/ITEMS", "--set", "131=1"}}) {
        RunResult run = Run(args);
        EXPECT_EQ(run.status, 2) << args.back() << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr("receive-output"));
        EXPECT_EQ(run.out, "");
    }
    // No x.csv, not even an empty one, may be made by a refused command.
    EXPECT_EQ(folder.Listing(), "host.db ");
}

// A description file cut short used to be taken as far as it went, and the fields it no longer
// named came back empty.
TEST_F(VxfrEmbeddedHostTest, ADescriptionFileCutShortIsRefusedWithItsLine) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    const std::string fdf = folder.Read("c.fdf");
    // Both texts damage the last line of the description. The first drops five characters, the CR
    // LF and three before it, so the line has no end. The second puts a line there that ends
    // properly but holds only a name. says is the part of the message after the file name.
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {fdf.substr(0, fdf.size() - 5), ", line 8: the file ends inside this line: end the line with a line end (CR LF)"},
        {fdf.substr(0, fdf.rfind("PCFL")) + "PCFL SINCE\r\n", ", line 8: a field line names its field after the first blank"},
    };
    for (const Case& c : cases) {
        folder.Write("cut.fdf", c.text);
        RunResult run = Run({"send", "c.csv", "DEMO/COPY", "--fdf", "cut.fdf", "--create", "file",
                             "--reffile", "DEMO/CUSTOMERS"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr("vxfr: cut.fdf" + std::string(c.says)));
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        // Checked in each pass: the description is refused before --create makes the file.
        EXPECT_EQ(Run({"list", "DEMO/COPY"}).out, "");
    }
}

TEST_F(VxfrEmbeddedHostTest, FailedReceiveLeavesTheOldFile) {
    folder.Write("old.csv", "precious\n");
    RunResult run = Run({"receive", "DEMO/NOPE", "old.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("[4408]"));
    EXPECT_THAT(run.err, HasSubstr("NOPE"));
    EXPECT_EQ(Lines(run.err).size(), 1u);
    EXPECT_EQ(folder.Read("old.csv"), "precious\n");
    // The listing also shows that no partly written file stays beside the old one.
    EXPECT_EQ(folder.Listing(), "host.db old.csv ");
    // The same after two records were written: the query fails at the third.
    RunResult late = Run({"receive", "DEMO/CUSTOMERS", "old.csv", "--where",
                          "CUSTNO < 1003 or abs(-9223372036854775808) = 1"});
    // CUSTNO < 1003 is true for the first two records, so the or does not need abs for them. At
    // the third it does, and the smallest 64-bit integer has no positive counterpart, so the query
    // fails with records already written.
    EXPECT_EQ(late.status, 1);
    EXPECT_THAT(late.err, HasSubstr("integer overflow. [4408]"));
    EXPECT_EQ(folder.Read("old.csv"), "precious\n");
    EXPECT_EQ(folder.Listing(), "host.db old.csv ");
    // Shows that the first half of that condition really selects two records, so the failure above
    // came in the middle of the transfer.
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "two.csv", "--where", "CUSTNO < 1003"}).status, 0);
    EXPECT_EQ(Lines(folder.Read("two.csv")).size(), 3u) << "two records and the end mark";
}

TEST_F(VxfrEmbeddedHostTest, ErrorsOfTheLibraryAreStatusOne) {
    // Each case is a command that is understood but fails in its work, which is status 1; a usage
    // error ends with 2. host init is refused because the database of the demo is already there.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"send", "host.db", "DEMO/INBOX", "--send-fields", "description"}, "[4412]"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--where", "NOSUCH > 1"}, "[4408]"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--decimal-separator", "comma"}, "[4433]"},
        {{"host", "init"}, "vxfr: host init: "},
    };
    for (const Case& c : cases) {
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, 1) << c.says << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.says));
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    }
    EXPECT_EQ(folder.Listing(), "host.db ");
}

TEST_F(VxfrEmbeddedHostTest, HostCommands) {
    RunResult create = Run({"host", "create", "SALES/ORDERS", "--fields",
                            "NAME:char(20),AMOUNT:packed(11,2),QTY:binary,RATE:binary(9,2),SHIPPED:date"});
    ASSERT_EQ(create.status, 0) << create.err;
    RunResult describe = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(describe.status, 0) << describe.err;
    EXPECT_THAT(describe.out, HasSubstr("AMOUNT:packed(11,2)"));
    EXPECT_THAT(describe.out, HasSubstr("member ORDERS  0 records"));
    // Drop takes the library, and its file goes with it, as the describe below shows.
    EXPECT_EQ(Run({"host", "drop", "SALES"}).status, 0);
    RunResult gone = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(gone.status, 1);
    // An unknown field type ends with status 1, while leaving out --fields altogether is a usage
    // error with status 2.
    EXPECT_EQ(Run({"host", "create", "SALES/BAD", "--fields", "X:float"}).status, 1);
    RunResult noFields = Run({"host", "create", "SALES/BAD"});
    EXPECT_EQ(noFields.status, 2);
    EXPECT_THAT(noFields.err, HasSubstr("--fields"));
}

}  // namespace
}  // namespace vxfr::e2e

namespace vxfr::e2e {
namespace {

TEST(VxfrNoHostTest, MissingHostDatabaseIsOneLineAndStatusOne) {
    test::ScratchFolder folder;
    // A plain test with no SetUp, so the folder starts empty. list must not create the database it
    // fails to find, which the empty listing confirms.
    RunResult run = RunVxfr({"--host-db", "none.db", "list"}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vxfr: there is no host database none.db (vxfr host demo or vxfr host init makes one)\n");
    EXPECT_EQ(folder.Listing(), "");
}

}  // namespace
}  // namespace vxfr::e2e
