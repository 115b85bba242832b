// Sends through vxfr against the embedded host that either store every line exactly or stop:
// lines that do not match the description, lines short of trailing fields (filled), quoted text
// of older writers, hand-written description files, numbers that are none, the decimal comma in
// comma-separated text, PC files read from a pipe, lines and records as long as the transfer
// buffer holds, and records of zeros that must not vanish.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/app_test_support.h"
#include "hostdb/host_database.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using vxfrpcs::hostdb::HostDatabase;
using vxfrpcs::hostdb::HostError;
using vxfrpcs::hostdb::RowValues;

class SendExactnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostError error = HostDatabase::Create(folder.File("host.db"), database);
        ASSERT_FALSE(error) << error.text;
        ASSERT_FALSE(database->CreateLibrary("T"));
    }
    void CreateFile(const std::string& name, const std::string& specs, const std::vector<RowValues>& rows) {
        std::vector<vxfrpcs::hostdb::HostField> fields;
        HostError error = vxfrpcs::hostdb::ParseFieldSpecs(specs, fields);
        ASSERT_FALSE(error) << error.text;
        ASSERT_FALSE(database->CreateDataFile("T", name, fields));
        error = database->InsertRows("T/" + name, rows);
        ASSERT_FALSE(error) << error.text;
    }
    std::vector<RowValues> Rows(const std::string& reference) {
        std::vector<RowValues> rows;
        HostError error = database->ReadRows(reference, rows);
        EXPECT_FALSE(error) << error.text;
        return rows;
    }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    }
    test::ScratchFolder folder;
    std::unique_ptr<HostDatabase> database;
};

// Each line is refused with its line number, field and text; the member keeps its old records.
TEST_F(SendExactnessTest, LinesThatWouldChangeAreRefusedNamingLineFieldAndValue) {
    CreateFile("A", "NAME:char(4),QTY:zoned(5,2),RATE:binary(9,2)", {{"old", "1", "1"}});
    ASSERT_EQ(Run({"receive", "T/A", "a.csv", "--fdf", "a.fdf"}).status, 0);
    ASSERT_EQ(Run({"receive", "T/A", "a.tsv", "--type", "tsv", "--fdf", "t.fdf", "--decimal-separator", "comma"}).status, 0);
    ASSERT_EQ(Run({"receive", "T/A", "a.txt", "--type", "fixed", "--fdf", "f.fdf"}).status, 0);
    const std::vector<RowValues> old = Rows("T/A");
    struct Case {
        const char* what;
        const char* fdf;
        std::string lines;
        std::string says;
    } cases[] = {
        {"fields past the last one", "a.fdf", "AB,1,2\r\nAB,1,2,3,4\r\n",
         "line 2, field RATE: \",3,4\" follows the last field"},
        {"text past the last column", "f.fdf", "AB     1.00        2.00\r\nAB     1.00        2.00 x\r\n",
         "line 2, field RATE: \" x\" follows the last field"},
        {"a number cut by the line end", "f.fdf", "AB     1.00        2.00\r\nAB   15\r\n",
         "line 2, field QTY: \" 15\" is cut short by the line end"},
        {"two decimal characters", "a.fdf", "AB,1.0.0,2\r\n", "line 1, field QTY: \"1.0.0\" cannot be converted to zoned(5,2)"},
        {"a sign alone", "a.fdf", "AB,1,-\r\n", "line 1, field RATE: \"-\" cannot be converted to binary(9,2)"},
        {"a blank inside", "a.fdf", "AB,1 .0,2\r\n", "line 1, field QTY: \"1 .0\" cannot be converted to zoned(5,2)"},
        {"a period under the decimal comma", "t.fdf", "AB\t1,5\t1.5\r\n",
         "line 1, field RATE: \"1.5\" cannot be converted to binary(9,2)"},
        {"too many places", "a.fdf", "AB,1.255,2\r\n", "line 1, field QTY: \"1.255\" cannot be converted to zoned(5,2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("new.txt", c.lines);
        RunResult run = Run({"--yes", "send", "new.txt", "T/A", "--fdf", c.fdf});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr("vxfr: " + c.says + " [4418]"));
        EXPECT_EQ(Rows("T/A"), old);
    }
}

// A quote that does not close its field is data (as a quote inside a field is): the field is
// one character too long and refused, never cut to its length and stored.
TEST_F(SendExactnessTest, AQuotedFieldThatDoesNotCloseIsRefused) {
    CreateFile("Q", "NAME:char(5),DUE:date", {{"old", "2000-01-01"}});
    struct Case {
        const char* type;
        std::string lines;
        std::string says;
    } cases[] = {
        {"csv", "\"ABCDEF,2039-12-31\r\n", "line 1, field NAME: \"\\\"ABCDEF\" is longer than char(5) [4418]"},
        {"quoted-csv", "\"ABCDEF,2039-12-31\r\n", "line 1, field NAME: \"\\\"ABCDEF\" is longer than char(5) [4418]"},
        {"tsv", "\"ABCDEF\t2039-12-31\r\n", "line 1, field NAME: \"\\\"ABCDEF\" is longer than char(5) [4418]"},
        {"csv", "\"ABCDE,2039-12-31\r\n", "line 1, field NAME: \"\\\"ABCDE\" is longer than char(5) [4418]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.lines);
        ASSERT_EQ(Run({"receive", "T/Q", "q.txt", "--type", c.type, "--fdf", "q.fdf"}).status, 0);
        folder.Write("new.txt", c.lines);
        RunResult run = Run({"--yes", "send", "new.txt", "T/Q", "--fdf", "q.fdf"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr("vxfr: " + c.says));
        EXPECT_EQ(Rows("T/Q"), (std::vector<RowValues>{{"old", "2000-01-01"}}));
    }
}

TEST_F(SendExactnessTest, NumbersFitByTheirValue) {
    CreateFile("N", "A:zoned(6),B:zoned(3,3),C:zoned(3),D:packed(5,2),E:zoned(5,2)", {{"1", "0", "0", "0", "0"}});
    ASSERT_EQ(Run({"receive", "T/N", "n.csv", "--fdf", "n.fdf"}).status, 0);
    folder.Write("n.csv", "0000000001,-0.123,-0012,00123.45,12.5-\r\n");
    RunResult run = Run({"--yes", "send", "n.csv", "T/N", "--fdf", "n.fdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Rows("T/N"), (std::vector<RowValues>{{"1", "-0.123", "-12", "123.45", "-12.50"}}));
}

TEST_F(SendExactnessTest, DecimalCommaWithCommaSeparatedTextIsRefusedBothWays) {
    CreateFile("A", "NAME:char(4),QTY:zoned(5,2)", {{"old", "1.25"}});
    // A description file of the decimal comma, as tab-separated text writes it.
    ASSERT_EQ(Run({"receive", "T/A", "a.tsv", "--type", "tsv", "--fdf", "a.fdf", "--decimal-separator", "comma"}).status, 0);
    const std::string fdf = folder.Read("a.fdf");
    ASSERT_THAT(fdf, HasSubstr("PCFT 98\r\n"));
    for (const char* type : {"csv", "quoted-csv"}) {
        SCOPED_TRACE(type);
        std::string code = std::string(type) == "csv" ? "PCFT 99" : "PCFT 3";
        folder.Write("c.fdf", std::string(fdf).replace(fdf.find("PCFT 98"), 7, code));
        folder.Write("x.csv", "precious");
        RunResult received = Run({"receive", "T/A", "x.csv", "--type", type, "--decimal-separator", "comma"});
        EXPECT_EQ(received.status, 1);
        EXPECT_THAT(received.err, HasSubstr("[4433]"));
        EXPECT_EQ(folder.Read("x.csv"), "precious");
        folder.Write("y.csv", "AB,3,50\r\n");
        RunResult sent = Run({"--yes", "send", "y.csv", "T/A", "--fdf", "c.fdf"});
        EXPECT_EQ(sent.status, 1);
        EXPECT_THAT(sent.err, HasSubstr("[4433]"));
        EXPECT_EQ(Rows("T/A"), (std::vector<RowValues>{{"old", "1.25"}}));
    }
}

// Every line of a PC file that can be read only once, in order: a FIFO and standard input.
TEST_F(SendExactnessTest, SendFromAPipeReadsEveryLineOnce) {
    CreateFile("P", "N:zoned(7),NAME:char(20)", {{"1", "x"}});
    ASSERT_EQ(Run({"receive", "T/P", "p.csv", "--fdf", "p.fdf"}).status, 0);
    std::string lines;
    for (int i = 1; i <= 20000; ++i) {
        lines += std::to_string(i) + ",name " + std::string(static_cast<size_t>(1 + i % 13), 'x') + "\r\n";
    }
    folder.Write("all.csv", lines);
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
    // A send that stops early closes the FIFO: the writer then fails instead of dying.
    ::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        // Waits for the reader without blocking for ever when vxfr never opens the FIFO.
        int fd = -1;
        for (int tries = 0; fd < 0 && tries < 2000; ++tries) {
            fd = ::open(folder.File("fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) ::usleep(5000);
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // Small writes, so that the reader meets the pipe's ends mid-line.
        for (size_t at = 0; at < lines.size(); at += 1000) {
            size_t n = std::min<size_t>(1000, lines.size() - at);
            if (::write(fd, lines.data() + at, n) != static_cast<ssize_t>(n)) break;
        }
        ::close(fd);
    });
    RunResult run = Run({"--yes", "send", "fifo", "T/P", "--fdf", "p.fdf"});
    writer.join();
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Run({"receive", "T/P", "back.csv"}).status, 0);
    EXPECT_EQ(folder.Read("back.csv"), lines + "\x1A");

    const std::string command = "cat '" + folder.File("all.csv") + "' | HOME='" + folder.path() + "' '" + VxfrBinary() +
                                "' --classic --host-db '" + folder.File("host.db") + "' --yes send /dev/stdin T/P --fdf '" +
                                folder.File("p.fdf") + "' 2>/dev/null";
    folder.Write("back.csv", "");
    ASSERT_EQ(Run({"--yes", "send", "p.csv", "T/P", "--fdf", "p.fdf"}).status, 0);  // one record again
    EXPECT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(Run({"receive", "T/P", "back.csv"}).status, 0);
    EXPECT_EQ(folder.Read("back.csv"), lines + "\x1A");
}

// Whatever a receive writes, a send of the same type reads back.
TEST_F(SendExactnessTest, LongLinesAndRecordsGoBack) {
    std::string specs;
    RowValues row;
    for (int i = 0; i < 200; ++i) {
        specs += (i ? "," : "") + std::string("B") + std::to_string(i) + ":binary(9)";
        row.push_back(std::to_string(-1000000 * i - i));
    }
    CreateFile("W", specs, {row, row});
    CreateFile("R", "TEXT:char(3000),N:zoned(5)", {{std::string(2999, 'r') + "s", "42"}});
    struct Case {
        const char* file;
        const char* type;
    } cases[] = {{"T/W", "fixed"}, {"T/W", "tsv"}, {"T/R", "host"}, {"T/R", "binary"}, {"T/R", "fixed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.type);
        ASSERT_EQ(Run({"receive", c.file, "long.pc", "--type", c.type, "--fdf", "long.fdf"}).status, 0);
        RunResult sent = Run({"--yes", "send", "long.pc", c.file, "--fdf", "long.fdf"});
        EXPECT_EQ(sent.status, 0) << sent.err;
        ASSERT_EQ(Run({"receive", c.file, "again.pc", "--type", c.type}).status, 0);
        EXPECT_EQ(folder.Read("again.pc"), folder.Read("long.pc"));
    }
    EXPECT_GT(folder.Read("long.pc").size(), 2048u);
}

// A record of a zero (or blanks) only is no empty line: the send would skip it.
TEST_F(SendExactnessTest, RecordsOfZerosDoNotVanish) {
    CreateFile("Z", "Q:zoned(3)", {{"0"}, {"0"}, {"5"}});
    CreateFile("C", "T:char(3),Q:zoned(3)", {{"", "0"}, {"a", "1"}});
    for (const char* file : {"T/Z", "T/C"}) {
        const std::vector<RowValues> rows = Rows(file);
        for (const char* type : {"fixed", "quoted-csv", "csv", "tsv"}) {
            SCOPED_TRACE(std::string(file) + " " + type);
            ASSERT_EQ(Run({"receive", file, "z.pc", "--type", type, "--fdf", "z.fdf"}).status, 0);
            RunResult sent = Run({"--yes", "send", "z.pc", file, "--fdf", "z.fdf"});
            EXPECT_EQ(sent.status, 0) << sent.err;
            EXPECT_EQ(Rows(file), rows);
        }
    }
}

// Many tools leave trailing empty columns out: the fields a line lacks are stored as the line that
// writes them empty would store them (blanks, zeros, no date), and the send says how many lines
// were filled. --strict-fields refuses such a line instead, naming it, and adds nothing.
TEST_F(SendExactnessTest, ShortLinesAreFilledAndCountedUnlessEveryFieldMustBeThere) {
    const std::string specs = "NAME:char(4),QTY:zoned(5,2),RATE:binary(9,2),DUE:date,CODE:hex(2)";
    CreateFile("S", specs, {{"old", "1", "1", "2000-01-01", "00FF"}});
    CreateFile("W", specs, {});
    ASSERT_EQ(Run({"receive", "T/S", "s.csv", "--fdf", "s.fdf"}).status, 0);
    const std::vector<RowValues> old = Rows("T/S");
    folder.Write("short.csv", "AB,1.5,2,2024-01-31,0AFF\r\nCD,1\r\nEF\r\nGH,,\r\n");
    folder.Write("whole.csv", "AB,1.5,2,2024-01-31,0AFF\r\nCD,1,,,0000\r\nEF,,,,0000\r\nGH,,,,0000\r\n");
    RunResult run = Run({"--yes", "send", "short.csv", "T/S", "--fdf", "s.fdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("\nvxfr: 3 lines had fewer fields than the file: the rest filled with "
                                   "blanks and zeros (--strict-fields refuses such lines) [4510]\n"));
    ASSERT_EQ(Run({"--yes", "send", "whole.csv", "T/W", "--fdf", "s.fdf"}).status, 0);
    EXPECT_EQ(Rows("T/S"), Rows("T/W"));
    ASSERT_EQ(Rows("T/S").size(), 4u);
    EXPECT_EQ(Rows("T/S")[1], (RowValues{"CD", "1.00", "0.00", "", "0000"}));

    ASSERT_EQ(Run({"--yes", "send", "whole.csv", "T/S", "--fdf", "s.fdf"}).status, 0);
    const std::vector<RowValues> before = Rows("T/S");
    run = Run({"--yes", "send", "short.csv", "T/S", "--fdf", "s.fdf", "--strict-fields"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("\nvxfr: line 2, field RATE: \"\" is missing: the line ends before it [4418]\n"));
    EXPECT_THAT(run.err, Not(HasSubstr("[4510]")));
    EXPECT_EQ(Rows("T/S"), before);
    folder.Write("short.csv", "AB,1,2,2024-01-31,0AFF\r\nAB,1\r\n");
    run = Run({"--yes", "send", "short.csv", "T/S", "--fdf", "s.fdf", "--set", "strict-fields=yes"});
    EXPECT_THAT(run.err, HasSubstr("line 2, field RATE: \"\" is missing: the line ends before it"));
    EXPECT_EQ(Rows("T/S"), before);
    EXPECT_NE(before, old);
}

// Older writers left a quote inside a quoted value undoubled ("say "hi"",7). Such a field, which
// does not close when "" is read as one quote, is read as they wrote it when that closes it; one
// that closes neither way is refused. A closing quote may have blanks before the separator.
TEST_F(SendExactnessTest, QuotedTextOfOlderWritersReadsBack) {
    CreateFile("Q", "NAME:char(10),QTY:zoned(3)", {{"old", "1"}});
    for (const char* type : {"quoted-csv", "csv"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(Run({"receive", "T/Q", "q.txt", "--type", type, "--fdf", "q.fdf"}).status, 0);
        folder.Write("new.txt", "\"say \"hi\"\",7\r\n\"a\"\" b\",8\r\n\"x\"   ,9\r\n\"end \"\"\",10\r\n");
        RunResult run = Run({"--yes", "send", "new.txt", "T/Q", "--fdf", "q.fdf"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Rows("T/Q"), (std::vector<RowValues>{
                                   {"say \"hi\"", "7"}, {"a\" b", "8"}, {"x", "9"}, {"end \"", "10"}}));
        folder.Write("bad.txt", "\"ok\",1\r\n\"no \"\" end,2\r\n");
        run = Run({"--yes", "send", "bad.txt", "T/Q", "--fdf", "q.fdf"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr("line 2, field NAME: \"\\\"no \\\"\\\" end,2\" has no closing quote [4418]"));
        EXPECT_EQ(Rows("T/Q")[0], (RowValues{"say \"hi\"", "7"}));
    }
    // Read as doubled, "say "hi"","Paris" would be one value swallowing the next field, which a
    // short line then leaves blank; the quote before h says an older writer wrote it.
    CreateFile("P", "NAME:char(20),CITY:char(6)", {{"old", "x"}});
    ASSERT_EQ(Run({"receive", "T/P", "p.txt", "--type", "quoted-csv", "--fdf", "p.fdf"}).status, 0);
    folder.Write("p.txt", "\"say \"hi\"\",\"Paris\"\r\n");
    RunResult run = Run({"--yes", "send", "p.txt", "T/P", "--fdf", "p.fdf"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Rows("T/P"), (std::vector<RowValues>{{"say \"hi\"", "Paris"}}));
}

// A description file written by hand in the forms its reader takes: a field line holding PCFT, a
// blank after the length, codes and lengths left out (the send does not read them: the host
// describes the fields); the file type and options come from the file.
TEST_F(SendExactnessTest, DescriptionFilesInTheFormsTheReaderTakes) {
    CreateFile("D", "NAME:char(6),QTY:zoned(5,2),DUE:date", {{"old", "1", "2000-01-01"}});
    folder.Write("hand.fdf",
                 "PCFDF\r\n"
                 "PCFT 98\r\n"              // tab-separated
                 "PCFO 2,1,5,2,2\r\n"       // ISO time and date, the decimal comma
                 "PCFL NAME PCFT 12\r\n"    // PCFL and PCFT: a field line, name NAME
                 "PCFL QTY 2 7/2 \r\n"      // a blank after the length
                 "PCFL DUE \r\n");          // neither code nor length
    folder.Write("d.tsv", "ab\t12,5\t2024-02-29\r\ncd\t-0,5\r\n");
    RunResult run = Run({"--yes", "send", "d.tsv", "T/D", "--fdf", "hand.fdf"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Rows("T/D"), (std::vector<RowValues>{{"ab", "12.50", "2024-02-29"}, {"cd", "-0.50", ""}}));
    folder.Write("cut.fdf", "PCFDF\r\nPCFT 98\r\nPCFL NAME 1 6\r\nPCFL QTY 2 7/2");
    run = Run({"--yes", "send", "d.tsv", "T/D", "--fdf", "cut.fdf"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("cut.fdf, line 4: the file ends inside this line: end the line with a line end (CR LF)"));
}

// A value past the largest 8-byte binary, and 65537 into a 2-byte one (its low two bytes would
// read as 1), are refused on the PC side naming the line, field and value, so that --errors passes
// over those lines alone and the others are stored.
TEST_F(SendExactnessTest, BinaryValuesPastTheirBytesAreRefusedLineByLine) {
    CreateFile("B", "NAME:char(4),SMALL:binary(4),BIG:binary(18)", {{"old", "1", "1"}});
    ASSERT_EQ(Run({"receive", "T/B", "b.csv", "--fdf", "b.fdf"}).status, 0);
    folder.Write("b.csv", "a,1,5\r\nb,2,9223372036854775808\r\nc,65537,3\r\n"
                          "d,-2,-7\r\ne,3,18446744073709551617\r\n");
    RunResult run = Run({"--yes", "send", "b.csv", "T/B", "--fdf", "b.fdf", "--errors", "refused.txt"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("2 lines sent, 3 refused [4442]"));
    EXPECT_EQ(folder.Read("refused.txt"),
              "line 2, field BIG: \"9223372036854775808\" cannot be converted to binary(18,0)\n"
              "line 3, field SMALL: \"65537\" cannot be converted to binary(4,0)\n"
              "line 5, field BIG: \"18446744073709551617\" cannot be converted to binary(18,0)\n");
    EXPECT_EQ(Rows("T/B"), (std::vector<RowValues>{{"a", "1", "5"}, {"d", "-2", "-7"}}));
}

}  // namespace
}  // namespace vxfr::e2e
