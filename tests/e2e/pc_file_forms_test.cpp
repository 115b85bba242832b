// vxfr's PC file forms beyond the PC file types' own, on the embedded host: header rows, append,
// delimiters and quoting, number form, line ends, sends without a description file or from
// standard input, error files, and the received file read by other tools.
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

#include "app/app_test_support.h"
#include "demo_host_fixture.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tests share one pattern: write a PC file, send it to DEMO/TEXTS, and read the member back
// either as text or as raw host bytes. Text shows how a form is written; host bytes taken before
// and after show that a round trip lost nothing or that a refused send changed nothing. A send
// into the still empty member needs no confirmation, while later ones pass --yes unless they
// append or test the question itself.
class VxfrPcFileFormsTest : public DemoHostTest {
protected:
    void SetUp() override {
        DemoHostTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the setup would go on with a broken host.
        if (HasFatalFailure()) return;
        RunResult create = Run({"host", "create", "DEMO/TEXTS", "--fields", "NAME:char(12),AMOUNT:packed(7,2),QTY:zoned(5,0)"});
        ASSERT_EQ(create.status, 0) << create.err;
    }
    // The member's records as the host holds them.
    std::string HostBytes(const std::string& file) {
        RunResult run = Run({"receive", file, "-", "--type", "host"});
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded here and the output is still returned.
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    // The text comes back as written to standard output, with \r\n line ends and the closing \x1A,
    // so expected values must hold both.
    std::string Csv(const std::string& file) {
        RunResult run = Run({"receive", file, "-", "--type", "csv"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    // Binary mode keeps line ends as given, which matters for files that mix \r\n and \n tests.
    // The temporary stream closes at the end of the statement, before vxfr opens the file.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder.File(name), std::ios::binary) << text;
    }
    // Runs a shell command in the folder; its exit status.
    int Shell(const std::string& command) {
        // system returns a wait status with the exit code in its second byte: exit code 1 arrives
        // as 256, and the shift gives 1 again.
        return std::system(("cd '" + folder.path() + "' && " + command).c_str()) >> 8;
    }
};

TEST_F(VxfrPcFileFormsTest, HeaderRowIsWrittenAndMapsColumnsByName) {
    RunResult csv = Run({"receive", "DEMO/ITEMS", "-", "--header"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // Lines splits at \n only, so the \r of the line end stays on each expected line.
    EXPECT_EQ(Lines(csv.out)[0], "ITEM,QTY,WEIGHT,RATE,CODE\r");
    RunResult quoted = Run({"receive", "DEMO/ITEMS", "-", "--header", "--type", "quoted-csv"});
    EXPECT_EQ(Lines(quoted.out)[0], "\"ITEM\",\"QTY\",\"WEIGHT\",\"RATE\",\"CODE\"\r");
    RunResult tsv = Run({"receive", "DEMO/ITEMS", "-", "--header", "--type", "tsv"});
    EXPECT_EQ(Lines(tsv.out)[0], "ITEM\tQTY\tWEIGHT\tRATE\tCODE\r");

    // Any order, a subset; the fields not named get their blank or zero.
    Write("in.csv", "QTY, NAME\r\n7,first\r\n8,\"se,cond\"\r\n");
    // The blank after the comma in "QTY, NAME" does not keep NAME from being found. AMOUNT is not
    // in the header, so it is stored as zero and shows as 0 in the first record's "first,0,7".
    RunResult send = Run({"send", "in.csv", "DEMO/TEXTS", "--header"});
    ASSERT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(Csv("DEMO/TEXTS"), "first,0,7\r\n\"se,cond\",0,8\r\n\x1A");

    // A header received is a header sent: the same host bytes come back.
    std::string before = HostBytes("DEMO/ITEMS");
    ASSERT_EQ(Run({"receive", "DEMO/ITEMS", "items.csv", "--header"}).status, 0);
    RunResult back = Run({"--yes", "send", "items.csv", "DEMO/ITEMS", "--header"});
    ASSERT_EQ(back.status, 0) << back.err;
    // Comparing host bytes rather than text also catches a value that reads the same but is stored
    // differently.
    EXPECT_EQ(HostBytes("DEMO/ITEMS"), before);

    // An unknown name is refused with its column, and nothing is replaced.
    Write("bad.csv", "NAME,COLOR\r\nx,1\r\n");
    RunResult unknown = Run({"--yes", "send", "bad.csv", "DEMO/TEXTS", "--header"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("Field COLOR (column 2 of the field list) is not in file DEMO/TEXTS"));
    // A name that is no host name never reaches the request.
    Write("evil.csv", "NAME into DEMO/ITEMS\r\nx\r\n");
    RunResult evil = Run({"--yes", "send", "evil.csv", "DEMO/TEXTS", "--header"});
    EXPECT_EQ(evil.status, 1);
    EXPECT_THAT(evil.err, HasSubstr("column 1 (\"NAME into DEMO/ITEMS\") is not a field name [4440]"));
    // One check after both refusals: the two records of the first send are still there although
    // --yes allowed replacing them.
    EXPECT_EQ(Csv("DEMO/TEXTS"), "first,0,7\r\n\"se,cond\",0,8\r\n\x1A");
}

TEST_F(VxfrPcFileFormsTest, SkipLinesPassesOverLinesBeforeTheHeaderAndData) {
    Write("in.csv", "report of today\r\nnot,a,record\r\nNAME,QTY\r\nx,1\r\n");
    RunResult send = Run({"send", "in.csv", "DEMO/TEXTS", "--skip-lines", "2", "--header"});
    ASSERT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(Csv("DEMO/TEXTS"), "x,0,1\r\n\x1A");
    // Here no header follows the skipped line, so the columns go to the fields in order. The lines
    // end in a bare \n, which a send takes as well.
    Write("data.csv", "# exported\ny,.5,2\n");
    ASSERT_EQ(Run({"--yes", "send", "data.csv", "DEMO/TEXTS", "--skip-lines", "1"}).status, 0);
    EXPECT_EQ(Csv("DEMO/TEXTS"), "y,.5,2\r\n\x1A");
}

TEST_F(VxfrPcFileFormsTest, AppendAddsAfterTheMembersRecordsOrNothing) {
    Write("one.csv", "a,1.25,1\r\nb,2,2\r\n");
    ASSERT_EQ(Run({"send", "one.csv", "DEMO/TEXTS"}).status, 0);
    Write("two.csv", "c,3,3\r\n");
    RunResult add = Run({"send", "two.csv", "DEMO/TEXTS", "--append"});  // no question: nothing is replaced
    ASSERT_EQ(add.status, 0) << add.err;
    EXPECT_EQ(add.err, "");
    // AMOUNT has two decimals, and the short form drops trailing zeros but keeps the point: 2
    // comes back as "2." and 3 as "3.".
    EXPECT_EQ(Csv("DEMO/TEXTS"), "a,1.25,1\r\nb,2.,2\r\nc,3.,3\r\n\x1A");
    // A failed append adds nothing: the good line before the bad one is not kept.
    std::string before = HostBytes("DEMO/TEXTS");
    Write("bad.csv", "d,4,4\r\ne,x,5\r\n");
    RunResult failed = Run({"send", "bad.csv", "DEMO/TEXTS", "--append"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_THAT(failed.err, HasSubstr("[4418]"));
    EXPECT_EQ(HostBytes("DEMO/TEXTS"), before);
    // Without --append a send still replaces, after its question.
    RunResult replace = Run({"send", "two.csv", "DEMO/TEXTS"});
    // Without --yes the replacement is not confirmed, so the send ends with [2002] and the three
    // records stay.
    EXPECT_EQ(replace.status, 1);
    EXPECT_THAT(replace.err, HasSubstr("[2002]"));
    EXPECT_EQ(HostBytes("DEMO/TEXTS"), before);
}

TEST_F(VxfrPcFileFormsTest, SendWithoutDescriptionFileTakesTheHostFilesFields) {
    Write("in.tsv", "x y\t-1.5\t12\r\n");
    RunResult send = Run({"send", "in.tsv", "DEMO/TEXTS", "--type", "tsv"});
    ASSERT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(Csv("DEMO/TEXTS"), "x y,-1.5,12\r\n\x1A");
    // This asks for the fields of a description file while none is given, so the send is refused
    // instead of falling back on the host file's fields.
    RunResult refused = Run({"--yes", "send", "in.tsv", "DEMO/TEXTS", "--send-fields", "description"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("[4412]"));
}

TEST_F(VxfrPcFileFormsTest, SendReadsStandardInput) {
    // The doubled backslashes leave \r\n for printf to turn into bytes. The relative host.db works
    // because Shell changes into the folder first, and the pipeline's status is that of vxfr, its
    // last command.
    std::string command = "printf 'NAME,QTY\\r\\npiped,5\\r\\n' | '" + VxfrBinary() + "' --host-db host.db send - DEMO/TEXTS --header";
    ASSERT_EQ(Shell(command), 0);
    EXPECT_EQ(Csv("DEMO/TEXTS"), "piped,0,5\r\n\x1A");
}

TEST_F(VxfrPcFileFormsTest, ErrorFileNamesEachRefusedLineAndTheGoodOnesAreSent) {
    Write("mixed.csv", "NAME,AMOUNT,QTY\r\ngood1,1,1\r\nbad2,1x,2\r\ngood3,3,3\r\nbad4,4,999999\r\ngood5,5,5\r\n");
    RunResult send = Run({"send", "mixed.csv", "DEMO/TEXTS", "--header", "--errors", "refused.txt"});
    EXPECT_EQ(send.status, 1);  // lines were refused
    EXPECT_THAT(send.err, HasSubstr("3 lines sent, 2 refused [4442]"));
    std::string refused = folder.Read("refused.txt");
    EXPECT_THAT(Lines(refused), ElementsAre("line 3, field AMOUNT: \"1x\" cannot be converted to packed(7,2)",
                                            "line 5, field QTY: \"999999\" cannot be converted to zoned(5,0)"));
    EXPECT_EQ(Csv("DEMO/TEXTS"), "good1,1.,1\r\ngood3,3.,3\r\ngood5,5.,5\r\n\x1A");
    // More refused lines than --max-errors: the send stops and nothing is replaced.
    std::string before = HostBytes("DEMO/TEXTS");
    RunResult stopped = Run({"--yes", "send", "mixed.csv", "DEMO/TEXTS", "--header", "--errors", "r2.txt", "--max-errors", "1"});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_THAT(Lines(folder.Read("r2.txt")), ElementsAre(testing::StartsWith("line 3, field AMOUNT: "),
                                                          testing::StartsWith("line 5, field QTY: ")));
    EXPECT_THAT(stopped.err, HasSubstr("the send stopped at line 5 (2 lines refused): more lines were refused than the error limit allows"));
    EXPECT_EQ(HostBytes("DEMO/TEXTS"), before);
}

TEST_F(VxfrPcFileFormsTest, LineEndsAndEndMarkBothWays) {
    std::string before = HostBytes("DEMO/ITEMS");
    RunResult lf = Run({"receive", "DEMO/ITEMS", "lf.csv", "--eol", "lf", "--no-eof-mark"});
    ASSERT_EQ(lf.status, 0) << lf.err;
    std::string text = folder.Read("lf.csv");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.back(), '\x1A');
    EXPECT_EQ(text.back(), '\n');
    RunResult marked = Run({"receive", "DEMO/ITEMS", "-", "--eof-mark"});
    EXPECT_EQ(marked.out.back(), '\x1A');
    // The file has bare \n line ends and no end mark, and is sent without options that say so; the
    // same host bytes show that the send accepts both.
    ASSERT_EQ(Run({"--yes", "send", "lf.csv", "DEMO/ITEMS"}).status, 0);
    EXPECT_EQ(HostBytes("DEMO/ITEMS"), before);
}

TEST_F(VxfrPcFileFormsTest, FullNumbersAtTheFieldsScaleBothWays) {
    // The values cover the cases where the two forms differ: a whole number, a fraction below one,
    // a negative fraction and zero. In the short form a zero QTY leaves its column empty while a
    // zero AMOUNT is written as 0.
    Write("in.csv", "a,98000,0\r\nb,.15,12\r\nc,-.5,0\r\nd,0,3\r\n");
    ASSERT_EQ(Run({"send", "in.csv", "DEMO/TEXTS"}).status, 0);
    std::string before = HostBytes("DEMO/TEXTS");
    EXPECT_EQ(Csv("DEMO/TEXTS"), "a,98000.,\r\nb,.15,12\r\nc,-.5,\r\nd,0,3\r\n\x1A");  // the short form
    RunResult full = Run({"receive", "DEMO/TEXTS", "full.csv", "--numbers", "full"});
    ASSERT_EQ(full.status, 0) << full.err;
    // Each AMOUNT gets both decimals and a digit before the point: .15 becomes 0.15 and -.5
    // becomes -0.50.
    EXPECT_EQ(folder.Read("full.csv"), "a,98000.00,0\r\nb,0.15,12\r\nc,-0.50,0\r\nd,0.00,3\r\n\x1A");
    RunResult items = Run({"receive", "DEMO/ITEMS", "-", "--numbers", "full"});
    EXPECT_EQ(Lines(items.out)[0], "BOLT-M6,1200,0.012,0.15,0A1F\r");
    // The full form is sent without an option for it, since a send reads 98000.00 and 98000. as
    // the same number.
    ASSERT_EQ(Run({"--yes", "send", "full.csv", "DEMO/TEXTS"}).status, 0);
    EXPECT_EQ(HostBytes("DEMO/TEXTS"), before);
}

TEST_F(VxfrPcFileFormsTest, DelimitersQuotingAndTrimBothWays) {
    // The first name holds a semicolon, a comma and quotes, so different delimiters force quoting
    // in different cases. The blank after lead is lost in the text forms, but it equals the
    // padding of char(12), so the host bytes do not change.
    Write("in.csv", "\"a;b,\"\"q\"\"\",3.5,7\r\n\"  lead \",-0.5,0\r\nplain,1,1\r\n");
    ASSERT_EQ(Run({"send", "in.csv", "DEMO/TEXTS"}).status, 0);
    std::string before = HostBytes("DEMO/TEXTS");
    // Quoting depends on what the value holds: with | and ' as delimiters the first name contains
    // neither and stands bare. With --trim none its 7 characters are followed by 5 blanks to fill
    // the field's 12.
    struct Case {
        std::vector<std::string> options;
        const char* text;
    } cases[] = {
        {{"--field-delimiter", ";", "--decimal-separator", "comma"},
         "\"a;b,\"\"q\"\"\";3,5;7\r\n  lead;-,5;\r\nplain;1,;1\r\n\x1A"},
        {{"--field-delimiter", "|", "--string-delimiter", "'"}, "a;b,\"q\"|3.5|7\r\n  lead|-.5|\r\nplain|1.|1\r\n\x1A"},
        {{"--quote", "always"}, "\"a;b,\"\"q\"\"\",3.5,7\r\n\"  lead\",-.5,\r\n\"plain\",1.,1\r\n\x1A"},
        {{"--type", "quoted-csv", "--quote", "needed"}, "\"a;b,\"\"q\"\"\",3.5,7\r\n  lead,-.5,\r\nplain,1.,1\r\n\x1A"},
        {{"--trim", "none", "--type", "tsv"}, "\"a;b,\"\"q\"\"     \"\t3.5\t7\r\n  lead      \t-.5\t\r\nplain       \t1.\t1\r\n\x1A"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& option : c.options) joined += option + " ";
        SCOPED_TRACE(joined);
        std::vector<std::string> receive = {"receive", "DEMO/TEXTS", "out.txt"};
        receive.insert(receive.end(), c.options.begin(), c.options.end());
        RunResult out = Run(receive);
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(folder.Read("out.txt"), c.text);
        std::vector<std::string> send = {"--yes", "send", "out.txt", "DEMO/TEXTS"};
        // Options stand in pairs of name and value, hence the step of 2. The other pairs must go
        // with the send too, or it would split the columns differently from how they were written.
        for (size_t i = 0; i < c.options.size(); i += 2) {
            if (c.options[i] != "--trim") send.insert(send.end(), {c.options[i], c.options[i + 1]});  // a receive option
        }
        RunResult back = Run(send);
        ASSERT_EQ(back.status, 0) << back.err;
        // before was taken once ahead of the loop, so a case that changed the member would also
        // fail the cases after it.
        EXPECT_EQ(HostBytes("DEMO/TEXTS"), before);
    }
    // A decimal comma and the comma as field delimiter cannot both be, whatever the type.
    Write("comma.txt", "plain,1,1\r\n");
    for (const char* type : {"tsv", "csv"}) {
        SCOPED_TRACE(type);
        RunResult in = Run({"receive", "DEMO/TEXTS", "c.txt", "--type", type, "--field-delimiter", ",",
                            "--decimal-separator", "comma"});
        EXPECT_EQ(in.status, 1);
        EXPECT_THAT(in.err, HasSubstr("[4433]"));
        RunResult out = Run({"--yes", "send", "comma.txt", "DEMO/TEXTS", "--type", type, "--field-delimiter", ",",
                             "--decimal-separator", "comma"});
        EXPECT_EQ(out.status, 1);
        EXPECT_THAT(out.err, HasSubstr("[4433]"));
        EXPECT_EQ(HostBytes("DEMO/TEXTS"), before);
    }
    // The refused receives must not leave an output file, not even an empty one.
    EXPECT_THAT(folder.Listing(), testing::Not(HasSubstr("c.txt")));
    // Trimming leading blanks is for other tools: what it removes does not come back.
    RunResult trimmed = Run({"receive", "DEMO/TEXTS", "-", "--trim", "both"});
    // Index 1 is the second record, whose name is stored with two leading blanks.
    EXPECT_EQ(Lines(trimmed.out)[1], "lead,-.5,\r");
    // Without a string delimiter a value holding the separator cannot be written exactly.
    RunResult none = Run({"receive", "DEMO/TEXTS", "none.csv", "--string-delimiter", "none"});
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(none.err, HasSubstr("NAME"));
    EXPECT_THAT(folder.Listing(), testing::Not(HasSubstr("none.csv")));
}

// The profile the README gives for files that other tools read.
constexpr const char* kToolsProfile = "[defaults]\nheader = true\nnumbers = \"full\"\neof-mark = \"none\"\n";

TEST_F(VxfrPcFileFormsTest, OtherToolsReadAReceivedFileWithEveryValueEqual) {
    Write("tools.toml", kToolsProfile);
    // These names test what readers often change: embedded quotes and delimiters, leading blanks
    // and a tab. The zeros must arrive as written text, not as empty columns.
    Write("in.csv", "\"a;b,\"\"q\"\"\",3.5,7\r\n\"  lead\",-0.5,0\r\n\"x\ty\",0,0\r\n");
    ASSERT_EQ(Run({"send", "in.csv", "DEMO/TEXTS"}).status, 0);
    // The expected text is exactly what json.dumps prints for a list of rows. Numbers are strings
    // in it because a CSV reader returns text, so 0.00 must keep its decimals.
    const std::string customers = "[[\"CUSTNO\", \"NAME\", \"CITY\", \"BALANCE\", \"SINCE\"], "
        "[\"1001\", \"Adler Tools\", \"Bremen\", \"1520.75\", \"2019-03-01\"], "
        "[\"1002\", \"Brook & Sons\", \"Leeds\", \"-37.10\", \"2020-11-15\"], "
        "[\"1003\", \"Castell SA\", \"Girona\", \"0.00\", \"2021-06-30\"], "
        "[\"1004\", \"Dunmore Ltd\", \"Cork\", \"98000.00\", \"2018-01-09\"], "
        "[\"1005\", \"Eriksen AS\", \"Bergen\", \"12.50\", \"2022-02-28\"]]\n";
    const std::string texts = "[[\"NAME\", \"AMOUNT\", \"QTY\"], [\"a;b,\\\"q\\\"\", \"3.50\", \"7\"], "
        "[\"  lead\", \"-0.50\", \"0\"], [\"x\\ty\", \"0.00\", \"0\"]]\n";
    for (const auto& [file, expected] : {std::pair{std::string("DEMO/CUSTOMERS"), customers},
                                         std::pair{std::string("DEMO/TEXTS"), texts}}) {
        SCOPED_TRACE(file);
        std::string before = HostBytes(file);
        RunResult out = Run({"--profile", folder.File("tools.toml"), "receive", file, "got.csv"});
        ASSERT_EQ(out.status, 0) << out.err;
        // Python's csv module: the header and every row, no extra row.
        ASSERT_EQ(Shell("python3 -c 'import csv, json; print(json.dumps(list(csv.reader(open(\"got.csv\", newline=\"\")))))' > py.json"), 0);
        EXPECT_EQ(folder.Read("py.json"), expected);
        // sqlite3 .import: the header names the columns, every row arrives as the same text.
        ASSERT_EQ(Shell("sqlite3 :memory: '.import --csv got.csv t' '.mode json' 'select * from t' > sq.json && "
                        "python3 -c 'import json; rows = json.load(open(\"sq.json\")); "
                        "print(json.dumps([list(rows[0].keys())] + [list(r.values()) for r in rows]))' > sq.rows"), 0);
        EXPECT_EQ(folder.Read("sq.rows"), expected);
        // And the same file sent back gives the same host bytes.
        RunResult back = Run({"--profile", folder.File("tools.toml"), "--yes", "send", "got.csv", file});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(HostBytes(file), before);
    }
}

}  // namespace
}  // namespace vxfr::e2e
