// Sends from xlsx workbooks: a received workbook sent back gives the host bytes it came from,
// and a workbook of another writer (Debian's python3-openpyxl) is read by its cell types, with
// what no host field holds refused by cell reference before anything is sent.
#include <gmock/gmock.h>

#include <cstdlib>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

constexpr const char* kPython = "/usr/bin/python3";

class VxfrTableInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Run({"host", "demo"}).status, 0);
        ASSERT_EQ(Run({"host", "create", "DEMO/ODD", "--fields",
                       "NAME:char(12),BIG:packed(31,2),AMOUNT:zoned(7,2),WHEN:timestamp,DAY:date,"
                       "QTY:binary(4),TAG:hex(3)"}).status, 0);
        // Quotes and a comma, a blank at each end, a character beyond ASCII, more digits than a
        // double holds, microseconds and milliseconds, dates before any workbook's first day.
        folder.Write("odd.csv",
                     "\"a \"\"q\"\", b\",1234567890123456789.01,-0.50,2024-02-29-23.59.59.999999,0001-01-01,-7,00FF10\r\n"
                     "\" M\xfcller \",0,0,2024-01-02-08.30.00.123000,2024-02-29,32,ABCDEF\r\n");
        RunResult sent = Run({"send", "odd.csv", "DEMO/ODD", "--date-format", "iso", "--time-format", "iso"});
        ASSERT_EQ(sent.status, 0) << sent.err;
    }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    }
    // The member's records as the host holds them.
    std::string HostBytes(const std::string& file) {
        RunResult run = Run({"receive", file, "records.bin", "--type", "host"});
        EXPECT_EQ(run.status, 0) << run.err;
        return folder.Read("records.bin");
    }
    // Writes a workbook with openpyxl from the Python statements `cells` (a sheet `ws`).
    void Workbook(const std::string& name, const std::string& cells) {
        folder.Write("make.py", "import datetime, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n" + cells +
                                    "\nwb.save('" + name + "')\n");
        std::string command = "cd '" + folder.path() + "' && " + kPython + " make.py";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    test::ScratchFolder folder;
};

TEST_F(VxfrTableInputTest, AReceivedWorkbookSentBackGivesTheSameHostBytes) {
    for (const char* file : {"DEMO/CUSTOMERS", "DEMO/ITEMS", "DEMO/EVENTS", "DEMO/ODD"}) {
        SCOPED_TRACE(file);
        RunResult received = Run({"receive", file, "book.xlsx"});
        ASSERT_EQ(received.status, 0) << received.err;
        RunResult sent = Run({"send", "book.xlsx", "DEMO/COPY", "--create", "file", "--reffile", file});
        ASSERT_EQ(sent.status, 0) << sent.err;
        EXPECT_EQ(HostBytes("DEMO/COPY"), HostBytes(file));
        ASSERT_EQ(Run({"host", "drop", "DEMO/COPY"}).status, 0);
    }
    EXPECT_THAT(folder.Listing(), Not(HasSubstr("vxfr-sheet")));
}

TEST_F(VxfrTableInputTest, AnotherWritersCellsAreReadByTheirTypes) {
    ASSERT_EQ(Run({"host", "create", "DEMO/BOOK", "--fields",
                   "NAME:char(10),PRICE:packed(7,2),QTY:binary(4),DAY:date,AT:timestamp"}).status, 0);
    // The first day of the 1900 date system and one on each side of its false leap day.
    Workbook("other.xlsx",
             "ws.append(['NAME', 'PRICE', 'QTY', 'DAY', 'AT'])\n"
             "ws.append(['plain', 12.5, 3, datetime.date(1900, 1, 1), datetime.datetime(2024, 1, 2, 8, 30, 0, 250000)])\n"
             "ws.append(['x, \"y\"', '7.25', -2, datetime.date(1900, 2, 28), datetime.datetime(1999, 12, 31, 23, 59, 59)])\n"
             "ws.append([' pad', 0.1, 0, datetime.date(1900, 3, 1), datetime.datetime(2000, 2, 29)])\n");
    RunResult sent = Run({"send", "other.xlsx", "DEMO/BOOK", "--yes"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    RunResult back = Run({"receive", "DEMO/BOOK", "-", "--type", "csv", "--numbers", "full", "--date-format", "iso",
                          "--time-format", "iso", "--eol", "lf", "--no-eof-mark"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out,
              "plain,12.50,3,1900-01-01,2024-01-02-08.30.00.250000\n"
              "\"x, \"\"y\"\"\",7.25,-2,1900-02-28,1999-12-31-23.59.59.000000\n"
              " pad,0.10,0,1900-03-01,2000-02-29-00.00.00.000000\n");
}

TEST_F(VxfrTableInputTest, CellsNoHostFieldHoldsAreRefusedByReference) {
    ASSERT_EQ(Run({"host", "create", "DEMO/BOOK", "--fields", "NAME:char(10),PRICE:packed(7,2)"}).status, 0);
    ASSERT_EQ(Run({"send", "odd.csv", "DEMO/KEEP", "--create", "file", "--reffile", "DEMO/ODD",
                   "--date-format", "iso", "--time-format", "iso"}).status, 0);
    struct Case {
        const char* cells;
        const char* message;
    } cases[] = {
        {"ws.append(['NAME', 'PRICE'])\nws.append(['a', 1])\nws.append(['b', True])",
         "cell B3 holds the truth value TRUE"},
        {"ws.append(['NAME', 'PRICE'])\nws.append(['a', '#N/A'])", "cell B2 holds the error #N/A"},
        {"ws.append(['NAME', 'PRICE'])\nws.append(['a\\nb', 1])", "cell A2 holds a line end"},
        {"ws.append(['NAME', 'PRICE'])\nws.append(['a', 1, 'extra'])", "cell C2 is right of the last named field"},
        {"ws.append(['NAME', 'PRICE'])\nws.append(['a', 1])\nws.append([])\nws.append(['b', 2])",
         "sheet Sheet: row 3 of the sheet is empty"},
        {"ws.append([1, 'PRICE'])", "cell A1 of the header row holds no field name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        Workbook("bad.xlsx", c.cells);
        RunResult sent = Run({"send", "bad.xlsx", "DEMO/BOOK", "--yes"});
        EXPECT_EQ(sent.status, 1);
        EXPECT_THAT(sent.err, HasSubstr(c.message));
    }
    // A value the field cannot hold is refused by the library on the line of its row.
    Workbook("bad.xlsx", "ws.append(['NAME', 'PRICE'])\nws.append(['a', 1])\nws.append(['b', 1.005])");
    RunResult places = Run({"send", "bad.xlsx", "DEMO/BOOK", "--yes"});
    EXPECT_EQ(places.status, 1);
    EXPECT_THAT(places.err, HasSubstr("1.005"));
    EXPECT_THAT(places.err, HasSubstr("line 3"));
    // Nothing was sent by any of them.
    RunResult list = Run({"host", "describe", "DEMO/BOOK"});
    EXPECT_THAT(list.out, HasSubstr("0 records"));
}

TEST_F(VxfrTableInputTest, TheSheetIsChosenByNameAndAFileThatIsNoWorkbookIsSaidSo) {
    ASSERT_EQ(Run({"host", "create", "DEMO/BOOK", "--fields", "NAME:char(10),PRICE:packed(7,2)"}).status, 0);
    Workbook("two.xlsx",
             "ws.append(['NAME', 'PRICE'])\nws.append(['first', 1])\n"
             "second = wb.create_sheet('Prices')\nsecond.append(['NAME', 'PRICE'])\nsecond.append(['second', 2])");
    ASSERT_EQ(Run({"send", "two.xlsx", "DEMO/BOOK", "--sheet", "Prices", "--yes"}).status, 0);
    RunResult back = Run({"receive", "DEMO/BOOK", "-", "--type", "csv", "--no-eof-mark", "--eol", "lf"});
    EXPECT_THAT(back.out, HasSubstr("second"));
    RunResult missing = Run({"send", "two.xlsx", "DEMO/BOOK", "--sheet", "Nope", "--yes"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("the workbook has no sheet Nope (its sheets: Sheet, Prices)"));
    folder.Write("fake.xlsx", "NAME,PRICE\r\na,1\r\n");
    RunResult fake = Run({"send", "fake.xlsx", "DEMO/BOOK", "--yes"});
    EXPECT_EQ(fake.status, 1);
    EXPECT_THAT(fake.err, HasSubstr("is not an xlsx workbook"));
    // A form option of text has no meaning for a workbook.
    RunResult delimiter = Run({"send", "two.xlsx", "DEMO/BOOK", "--field-delimiter", ";"});
    EXPECT_EQ(delimiter.status, 2);
    EXPECT_THAT(delimiter.err, HasSubstr("--field-delimiter does not apply to a send from an xlsx workbook"));
}

}  // namespace
}  // namespace vxfr::e2e
