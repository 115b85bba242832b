// Receives into the types vxfr writes itself: an xlsx workbook read back by openpyxl (Debian's
// python3-openpyxl) and JSON lines read back by Python's json, each value compared with what a
// comma-separated receive of the same records gives.
#include <gmock/gmock.h>

#include <cstdlib>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

// The comma-separated form of the same values: numbers at their scale, ISO dates and times.
const std::vector<std::string> kCsvForm = {"--numbers", "full", "--date-format", "iso", "--time-format", "iso",
                                           "--eol", "lf", "--no-eof-mark"};

// Debian's Python, where python3-openpyxl lives.
constexpr const char* kPython = "/usr/bin/python3";

// Prints, per data row, the cell types, then one line saying whether every value equals the csv's:
// a number read at its format's scale, a date or time in the host's ISO form, text as it is.
constexpr const char* kReadWorkbook = R"(
import csv, datetime, decimal, json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = list(ws.iter_rows())
expected = list(csv.reader(open(sys.argv[2], newline='', encoding='cp1252')))
names = [c.value for c in rows[0]]
def text(cell):
    v, f = cell.value, cell.number_format
    if isinstance(v, bool): return 'bool'
    if isinstance(v, (int, float)):
        places = len(f.split('.')[1]) if '.' in f else 0
        return format(decimal.Decimal(repr(v)).quantize(decimal.Decimal(1).scaleb(-places)), 'f')
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y-%m-%d') if f == 'yyyy-mm-dd' else v.strftime('%Y-%m-%d-%H.%M.%S.%f')
    if isinstance(v, datetime.time): return v.strftime('%H.%M.%S')
    return v
got = [[text(c) for c in row] for row in rows[1:]]
print(json.dumps({'title': ws.title, 'freeze': ws.freeze_panes, 'names': names,
                  'types': [[type(c.value).__name__ for c in row] for row in rows[1:]],
                  'equal': got == expected, 'got': got, 'expected': expected}))
)";

constexpr const char* kReadJsonLines = R"(
import csv, decimal, json, re, sys
expected = list(csv.reader(open(sys.argv[2], newline='', encoding='cp1252')))
got, types = [], []
for line in open(sys.argv[1], encoding='utf-8'):
    record = json.loads(line, parse_float=decimal.Decimal)
    types.append([type(v).__name__ for v in record.values()])
    got.append([format(v, 'f') if isinstance(v, decimal.Decimal) else str(v) for v in record.values()])
# Times and timestamps come in ISO 8601; the csv has the host's ISO form.
def host_form(v):
    if re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}|\d\d:\d\d:\d\d', v):
        return v.replace('T', '-').replace(':', '.')
    return v
host = [[host_form(v) for v in row] for row in got]
print(json.dumps({'types': types, 'equal': host == expected, 'got': got, 'expected': expected}))
)";

class VxfrTableOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Run({"host", "demo"}).status, 0);
        ASSERT_EQ(Run({"host", "create", "DEMO/ODD", "--fields",
                       "NAME:char(12),BIG:packed(31,2),AMOUNT:zoned(7,2),WHEN:timestamp,DAY:date"}).status, 0);
        // A quote and a comma, a character beyond ASCII (cp1252), more digits than a double holds,
        // microseconds and milliseconds, a date before any workbook's first day.
        folder.Write("odd.csv", "\"a \"\"q\"\", b\",1234567890123456789.01,-0.50,2024-02-29-23.59.59.999999,0001-01-01\r\n"
                                "M\xfcller,0,0,2024-01-02-08.30.00.123000,2024-02-29\r\n");
        RunResult sent = Run({"send", "odd.csv", "DEMO/ODD", "--date-format", "iso", "--time-format", "iso"});
        ASSERT_EQ(sent.status, 0) << sent.err;
    }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    }
    void ReceiveCsv(const std::string& file, const std::string& name) {
        std::vector<std::string> args = {"receive", file, name};
        args.insert(args.end(), kCsvForm.begin(), kCsvForm.end());
        RunResult run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // Runs a Python script on two files of the folder; what it printed.
    std::string Python(const char* script, const std::string& a, const std::string& b) {
        folder.Write("read.py", script);
        std::string command = "cd '" + folder.path() + "' && " + kPython + " read.py " + a + " " + b + " > read.out";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return folder.Read("read.out");
    }
    test::ScratchFolder folder;
};

TEST_F(VxfrTableOutputTest, AWorkbookGivesBackEveryValue) {
    struct Case {
        const char* file;
        const char* types;  // of the first data row
    } cases[] = {
        {"DEMO/CUSTOMERS", R"(["int", "str", "str", "float", "datetime"])"},
        {"DEMO/ITEMS", R"(["str", "int", "float", "float", "str"])"},
        {"DEMO/EVENTS", R"(["int", "datetime", "time", "datetime"])"},
        {"DEMO/ODD", R"(["str", "str", "float", "str", "str"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RunResult run = Run({"receive", c.file, "out.xlsx"});
        ASSERT_EQ(run.status, 0) << run.err;
        ReceiveCsv(c.file, "out.csv");
        std::string read = Python(kReadWorkbook, "out.xlsx", "out.csv");
        EXPECT_THAT(read, HasSubstr("\"equal\": true")) << read;
        EXPECT_THAT(read, HasSubstr("\"freeze\": \"A2\""));
        EXPECT_THAT(read, HasSubstr(std::string("\"types\": [") + c.types));
    }
    // The header row names the fields; the sheet is named after the file.
    std::string read = Python(kReadWorkbook, "out.xlsx", "out.csv");
    EXPECT_THAT(read, HasSubstr(R"("title": "ODD", "freeze": "A2", "names": ["NAME", "BIG", "AMOUNT", "WHEN", "DAY"])"));
    // Milliseconds arrive as a timestamp; microseconds and a date before 1900 as their text.
    EXPECT_THAT(read, HasSubstr(R"(["str", "int", "int", "datetime", "datetime"])"));
}

TEST_F(VxfrTableOutputTest, JsonLinesGiveBackEveryValueWithNumbersExact) {
    for (const char* file : {"DEMO/CUSTOMERS", "DEMO/ITEMS", "DEMO/EVENTS", "DEMO/ODD"}) {
        SCOPED_TRACE(file);
        RunResult run = Run({"receive", file, "out.jsonl"});
        ASSERT_EQ(run.status, 0) << run.err;
        ReceiveCsv(file, "out.csv");
        std::string read = Python(kReadJsonLines, "out.jsonl", "out.csv");
        EXPECT_THAT(read, HasSubstr("\"equal\": true")) << read;
    }
    // Numbers as JSON numbers at their scale; one a double cannot hold as a string.
    EXPECT_EQ(Lines(folder.Read("out.jsonl"))[0],
              R"({"NAME": "a \"q\", b", "BIG": "1234567890123456789.01", "AMOUNT": -0.50, )"
              R"("WHEN": "2024-02-29T23:59:59.999999", "DAY": "0001-01-01"})");
    // --type chooses the type whatever the name; - writes to standard output.
    RunResult typed = Run({"receive", "DEMO/ODD", "-", "--type", "jsonl"});
    ASSERT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(typed.out, folder.Read("out.jsonl"));
    EXPECT_THAT(folder.Listing(), Not(HasSubstr(".fdf")));  // the library's files are not left behind
}

// A 16-digit whole number above 2^53 (a double would make 9007199254740993 ...992) arrives as the
// text of its digits; a number whose first digit comes after many zeros past the point has few
// significant digits and stays a number, exactly.
TEST_F(VxfrTableOutputTest, NumbersADoubleCannotHoldArriveAsTheirDigits) {
    ASSERT_EQ(Run({"host", "create", "DEMO/NUMS", "--fields", "BIG:packed(16),SMALL:zoned(31,22),TOP:binary(18)"}).status, 0);
    folder.Write("nums.csv", "9007199254740993,0.0000000000000000000123,9007199254740993\r\n"
                             "-9007199254740993,-0.0000000000000000000001,-9007199254740993\r\n");
    RunResult sent = Run({"send", "nums.csv", "DEMO/NUMS"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    ReceiveCsv("DEMO/NUMS", "nums.out.csv");

    RunResult workbook = Run({"receive", "DEMO/NUMS", "nums.xlsx"});
    ASSERT_EQ(workbook.status, 0) << workbook.err;
    std::string read = Python(kReadWorkbook, "nums.xlsx", "nums.out.csv");
    EXPECT_THAT(read, HasSubstr("\"equal\": true")) << read;
    EXPECT_THAT(read, HasSubstr(R"("types": [["str", "float", "str"], ["str", "float", "str"]])")) << read;
    EXPECT_THAT(read, HasSubstr(R"(["9007199254740993", "0.0000000000000000000123", "9007199254740993"])")) << read;

    RunResult lines = Run({"receive", "DEMO/NUMS", "nums.jsonl"});
    ASSERT_EQ(lines.status, 0) << lines.err;
    read = Python(kReadJsonLines, "nums.jsonl", "nums.out.csv");
    EXPECT_THAT(read, HasSubstr("\"equal\": true")) << read;
    EXPECT_THAT(Lines(folder.Read("nums.jsonl")),
                ::testing::ElementsAre(R"({"BIG": "9007199254740993", "SMALL": 0.0000000000000000000123, "TOP": "9007199254740993"})",
                                       R"({"BIG": "-9007199254740993", "SMALL": -0.0000000000000000000001, "TOP": "-9007199254740993"})"));
}

// A binary field holds every value of its bytes (IBM i's SMALLINT is a binary(4); COBOL without
// binary truncation writes 166.19 into an S9V99 halfword): sent as text, received into every
// type vxfr writes itself, each value as the csv has it.
TEST_F(VxfrTableOutputTest, BinaryFieldsKeepTheWholeRangeOfTheirBytes) {
    ASSERT_EQ(Run({"host", "create", "DEMO/BIN", "--fields",
                   "H:binary(4),HD:binary(4,2),W:binary(9),WD:binary(9,3),D:binary(18),DD:binary(18,5)"}).status, 0);
    const std::string sent =
        "-32768,-327.68,-2147483648,-2147483.648,-9223372036854775808,-92233720368547.75808\n"
        "32767,166.19,2147483647,2147483.647,9223372036854775807,92233720368547.75807\n";
    folder.Write("bin.csv", sent);
    RunResult send = Run({"send", "bin.csv", "DEMO/BIN"});
    ASSERT_EQ(send.status, 0) << send.err;
    ReceiveCsv("DEMO/BIN", "out.csv");
    EXPECT_EQ(folder.Read("out.csv"), sent);
    for (const char* type : {"jsonl", "xlsx"}) {
        SCOPED_TRACE(type);
        const std::string out = std::string("out.") + type;
        RunResult run = Run({"receive", "DEMO/BIN", out});
        ASSERT_EQ(run.status, 0) << run.err;
        std::string read = Python(std::string(type) == "jsonl" ? kReadJsonLines : kReadWorkbook, out, "out.csv");
        EXPECT_THAT(read, HasSubstr("\"equal\": true")) << read;
    }
    // Nineteen digits are more than a double holds: a JSON string of the exact digits.
    EXPECT_EQ(Lines(folder.Read("out.jsonl"))[0],
              R"({"H": -32768, "HD": -327.68, "W": -2147483648, "WD": -2147483.648, )"
              R"("D": "-9223372036854775808", "DD": "-92233720368547.75808"})");
}

// The inline texts of the first sheet as the workbook's XML holds them, in order.
constexpr const char* kReadSheetTexts = R"(
import json, re, sys, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode('utf-8')
print(json.dumps(re.findall(r'<t(?: [^>]*)?>(.*?)</t>', xml, re.S)))
)";

// Values a text line cannot keep (CR, LF, 0x1A) are values of JSON and of a cell all the same;
// a text that spells a workbook escape (_x0041_) stays that text.
TEST_F(VxfrTableOutputTest, LineEndsInValuesArriveInJsonLinesAndWorkbooks) {
    ASSERT_EQ(Run({"host", "create", "DEMO/LINES", "--fields", "NAME:char(16),N:zoned(1)"}).status, 0);
    ASSERT_EQ(Run({"receive", "DEMO/LINES", "empty.bin", "--type", "binary", "--fdf", "lines.fdf"}).status, 0);
    // A fixed binary record keeps them: character fields in the PC page, zoned in DOS form.
    folder.Write("lines.bin", std::string("a\r\nb            1") + "c\x1A" "d\ne           2" + "_x0041_ \"q\", r  3");
    RunResult send = Run({"send", "lines.bin", "DEMO/LINES", "--fdf", "lines.fdf"});
    ASSERT_EQ(send.status, 0) << send.err;

    RunResult json = Run({"receive", "DEMO/LINES", "out.jsonl"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(folder.Read("out.jsonl"),
              "{\"NAME\": \"a\\u000d\\u000ab\", \"N\": 1}\n"
              "{\"NAME\": \"c\\u001ad\\u000ae\", \"N\": 2}\n"
              "{\"NAME\": \"_x0041_ \\\"q\\\", r\", \"N\": 3}\n");
    // 0x1A is the host's substitute character (0x3F): with --substitute it is the sign.
    RunResult substituted = Run({"--substitute", "receive", "DEMO/LINES", "-", "--type", "jsonl", "--where", "N = 2"});
    ASSERT_EQ(substituted.status, 0) << substituted.err;
    EXPECT_EQ(substituted.out, "{\"NAME\": \"c?d\\u000ae\", \"N\": 2}\n");
    RunResult book = Run({"receive", "DEMO/LINES", "out.xlsx"});
    ASSERT_EQ(book.status, 0) << book.err;
    EXPECT_EQ(Python(kReadSheetTexts, "out.xlsx", ""),
              "[\"NAME\", \"N\", \"a_x000D_\\nb\", \"c_x001A_d\\ne\", \"_x005F_x0041_ \\\"q\\\", r\"]\n");
    // A text type cannot keep them: its receive is refused, naming the record and field.
    RunResult csv = Run({"receive", "DEMO/LINES", "out.csv"});
    EXPECT_EQ(csv.status, 1);
    EXPECT_THAT(csv.err, HasSubstr("record 1, field NAME: \"a\\r\\nb\" holds a line end"));
}

TEST_F(VxfrTableOutputTest, OptionsOfTheTextFormAreRefusedAndAFailedReceiveLeavesTheFile) {
    folder.Write("keep.xlsx", "old");
    RunResult header = Run({"receive", "DEMO/ITEMS", "keep.xlsx", "--field-delimiter", ";"});
    EXPECT_EQ(header.status, 2);
    EXPECT_THAT(header.err, HasSubstr("--field-delimiter does not apply to an xlsx receive"));
    RunResult bad = Run({"receive", "DEMO/ITEMS", "keep.xlsx", "--where", "NOSUCH > 1"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(folder.Read("keep.xlsx"), "old");
    RunResult described = Run({"receive", "DEMO/ITEMS", "keep.xlsx", "--fdf", "keep.fdf"});
    EXPECT_EQ(described.status, 2);
    EXPECT_THAT(described.err, HasSubstr("--fdf does not apply to an xlsx receive"));
    RunResult stdoutBook = Run({"receive", "DEMO/ITEMS", "-", "--type", "xlsx"});
    EXPECT_EQ(stdoutBook.status, 2);
    // A saved request keeps the type.
    ASSERT_EQ(Run({"receive", "DEMO/ITEMS", "items.data", "--type", "jsonl", "--save", "job.toml"}).status, 0);
    EXPECT_THAT(folder.Read("job.toml"), HasSubstr("receive-type = 'jsonl'"));
    std::string first = folder.Read("items.data");
    std::remove(folder.File("items.data").c_str());
    ASSERT_EQ(Run({"run", "job.toml"}).status, 0);
    EXPECT_EQ(folder.Read("items.data"), first);
}

}  // namespace
}  // namespace vxfr::e2e
