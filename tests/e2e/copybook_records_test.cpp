// Mainframe records from a COBOL copybook through vxfr, with GnuCOBOL as the independent writer:
// a program compiled from the same copybook writes records of known values (binary big-endian
// in 2, 4 and 8 bytes, EBCDIC signs); the test turns its ASCII characters into EBCDIC itself.
// The records go through the host raw, as csv, jsonl and xlsx, and come back byte for byte
// (csv and xlsx also sent back).
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

// Sequence numbers, text past column 72, comment lines, a tab, 88 and VALUE, OCCURS, REDEFINES,
// FILLER; two record types.
constexpr const char* kCopybook =
    "000100* Order extract: a header record, then one record an order        ORDRCPY\n"
    "000200 01  ORDER-REC.                                                   ORDRCPY\n"
    "000300     05  REC-TYPE          PIC X.                                 ORDRCPY\n"
    "000400         88  IS-ORDER      VALUE 'O'.\n"
    "000500     05  ORDER-ID          PIC 9(7).\n"
    "000600     05  CUSTOMER.\n"
    "000700         10  CUST-NAME     PIC X(12) VALUE SPACES.\n"
    "000800         10  BALANCE       PIC S9(7)V99 COMP-3.\n"
    "000900         10  CREDIT        PIC 9(5) COMP-3.\n"
    "001000     05  ORDER-LINE OCCURS 2 TIMES.\n"
    "001100         10  QTY           PIC S9(4) COMP.\n"
    "001200         10  PRICE         PIC S9(5)V99.\n"
    "001300     05  FILLER            PIC X(2) VALUE X'00FF'.\n"
    "001400     05  TOTAL             PIC S9(7)V99 SIGN LEADING SEPARATE.\n"
    "001500     05  ALT-KEY           PIC X(6).\n"
    "001600     05  ALT-NUM REDEFINES ALT-KEY PIC 9(6).\n"
    "001700     05  COUNT-W           PIC S9(9) COMP.\n"
    "001800     05  BIG               PIC S9(18) BINARY.\n"
    "001900\t    05  FLAG              PIC X.\n"
    "002000/\n"
    "002100 01  HEADER-REC.\n"
    "002200     05  HDR-TYPE          PIC X.\n"
    "002300     05  RUN-DATE          PIC 9(8).\n"
    "002400     05  HDR-COUNT         PIC S9(5) COMP-3.\n";

// The items of ORDER-REC add up to 1 + 7 + 12 + 5 + 3, twice 2 + 7 for ORDER-LINE, then 2 + 10 + 6
// + 4 + 8 + 1 = 77. ALT-NUM adds nothing, as it lies over ALT-KEY. A change to the copybook must
// be carried into this length, kOrderText, the PIC X(77) of the writer and the offsets in the
// refusal messages.
constexpr size_t kOrderLength = 77;
constexpr size_t kHeaderLength = 12;
// The DISPLAY bytes of each record, which GnuCOBOL writes in ASCII: [from, to).
const std::vector<std::pair<size_t, size_t>> kOrderText = {{0, 20}, {30, 37}, {39, 46}, {48, 64}, {76, 77}};
// Bytes 9 to 11 are the packed HDR-COUNT and must stay out of the translation, which would take
// them for characters.
const std::vector<std::pair<size_t, size_t>> kHeaderText = {{0, 9}};

// The text starts with seven blanks because fixed-format COBOL keeps the first seven columns for
// itself. No MOVE touches the FILLER, so its X'00FF' comes from the VALUE clause, and REC-TYPE
// keeps its O for the second order. That order holds the limits of several fields, such as 9999
// and -9999 in QTY and eighteen nines in BIG, so a lost digit or a wrong width shows.
constexpr const char* kWriter = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. WRITER.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT ORDER-FILE ASSIGN TO "orders.dat"
               ORGANIZATION SEQUENTIAL.
           SELECT HEADER-FILE ASSIGN TO "headers.dat"
               ORGANIZATION SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD  ORDER-FILE.
       01  ORDER-OUT PIC X(77).
       FD  HEADER-FILE.
       01  HEADER-OUT PIC X(12).
       WORKING-STORAGE SECTION.
       COPY "orders.cpy".
       PROCEDURE DIVISION.
           OPEN OUTPUT ORDER-FILE HEADER-FILE
           MOVE "H" TO HDR-TYPE
           MOVE 20240229 TO RUN-DATE
           MOVE -2 TO HDR-COUNT
           WRITE HEADER-OUT FROM HEADER-REC
           MOVE "O" TO REC-TYPE
           MOVE 1234567 TO ORDER-ID
           MOVE "ALICE" TO CUST-NAME
           MOVE -12345.67 TO BALANCE
           MOVE 500 TO CREDIT
           MOVE 12 TO QTY(1)
           MOVE 123.45 TO PRICE(1)
           MOVE -7 TO QTY(2)
           MOVE -0.99 TO PRICE(2)
           MOVE 9876543.21 TO TOTAL
           MOVE "ABC123" TO ALT-KEY
           MOVE -2000000 TO COUNT-W
           MOVE 123456789012345678 TO BIG
           MOVE "Y" TO FLAG
           WRITE ORDER-OUT FROM ORDER-REC
           MOVE 42 TO ORDER-ID
           MOVE "BOB" TO CUST-NAME
           MOVE 0.01 TO BALANCE
           MOVE 0 TO CREDIT
           MOVE 9999 TO QTY(1)
           MOVE 99999.99 TO PRICE(1)
           MOVE -9999 TO QTY(2)
           MOVE -99999.99 TO PRICE(2)
           MOVE -0.5 TO TOTAL
           MOVE "ZZZ999" TO ALT-KEY
           MOVE 999999999 TO COUNT-W
           MOVE -999999999999999999 TO BIG
           MOVE "N" TO FLAG
           WRITE ORDER-OUT FROM ORDER-REC
           CLOSE ORDER-FILE HEADER-FILE
           STOP RUN.
)";

// The EBCDIC (CCSID 37) byte of the ASCII characters GnuCOBOL writes here, the overpunched signs
// '{' 'A'-'I' (+0..+9) and '}' 'J'-'R' (-0..-9) included.
char ToEbcdic(char c) {
    if (c >= '0' && c <= '9') return static_cast<char>(0xF0 + (c - '0'));
    // EBCDIC letters lie in three runs with gaps between them, so each run needs its own base: R
    // is 0xD9 but S is 0xE2.
    if (c >= 'A' && c <= 'I') return static_cast<char>(0xC1 + (c - 'A'));
    // A letter and an overpunched digit share one byte, so no context is needed. PRICE(2) of -0.99
    // is written as 000009R and becomes F0 F0 F0 F0 F0 F9 D9, where D9 is a negative 9.
    if (c >= 'J' && c <= 'R') return static_cast<char>(0xD1 + (c - 'J'));
    if (c >= 'S' && c <= 'Z') return static_cast<char>(0xE2 + (c - 'S'));
    switch (c) {
        case ' ': return 0x40;
        case '+': return 0x4E;
        case '-': return 0x60;
        case '{': return static_cast<char>(0xC0);
        case '}': return static_cast<char>(0xD0);
        // The failure is not fatal: it marks the test as failed and the translation goes on with a
        // zero byte. A character the writer newly uses has to be added above.
        default: ADD_FAILURE() << "no EBCDIC byte for '" << c << "' in this test"; return 0;
    }
}

// Takes the records by value and changes that copy. The ranges in text count from the start of a
// record, so one list serves each whole record in the string; the packed, binary and FILLER bytes
// outside them pass through as GnuCOBOL wrote them.
std::string Translated(std::string records, size_t length, const std::vector<std::pair<size_t, size_t>>& text) {
    for (size_t at = 0; at + length <= records.size(); at += length)
        for (auto [from, to] : text)
            for (size_t k = from; k < to; ++k) records[at + k] = ToEbcdic(records[at + k]);
    return records;
}

// Puts a record descriptor word before the record. Its length counts its own four bytes: 77 + 4 =
// 81 gives 00 51 00 00, or 51 00 00 00 with little set. Two bytes hold the length, so record and
// descriptor together must stay below 65536.
std::string Rdw(const std::string& record, bool little = false) {
    size_t length = record.size() + 4;
    char high = static_cast<char>(length >> 8), low = static_cast<char>(length & 0xFF);
    return std::string{little ? low : high, little ? high : low, 0, 0} + record;
}

// Wraps records that already have their descriptors in one block, whose length again counts its
// own four bytes: two orders give 2 * 81 + 4 = 166, or 00 A6 00 00.
std::string Bdw(const std::string& rdwRecords) {
    size_t length = rdwRecords.size() + 4;
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), 0, 0} + rdwRecords;
}

// SetUp leaves each test with the expected bytes in order1, order2 and header, still without
// descriptors, and with the host files ORD/ORDERS and ORD/HEADERS made from the same copybook. The
// tests frame those bytes, send them and compare what comes back, so the expected records do not
// come from vxfr itself.
class CopybookRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("orders.cpy", kCopybook);
        folder.Write("writer.cob", kWriter);
        // The cd lets COPY find orders.cpy and puts the data files and the log in the scratch
        // folder. The flags fix what would otherwise depend on the compiler's configuration or the
        // machine: COMP items of 2, 4 or 8 bytes, high byte first, and signs overpunched as in
        // EBCDIC. The writer runs only if it compiled.
        std::string compile = "cd '" + folder.path() +
                              "' && cobc -x -fbinary-size=2-4-8 -fbinary-byteorder=big-endian -fsign=EBCDIC -o writer writer.cob"
                              " > cobc.log 2>&1 && ./writer >> cobc.log 2>&1";
        ASSERT_EQ(std::system(compile.c_str()), 0) << "GnuCOBOL (cobc, Debian's gnucobol) must compile and run the writer: "
                                                   << folder.Read("cobc.log");
        std::string orders = folder.Read("orders.dat");
        // Checked before the split below: 2 * 77 = 154 bytes. With another size the second record
        // could begin at the wrong place and the text ranges could fall on binary bytes.
        ASSERT_EQ(orders.size(), 2 * kOrderLength) << "GnuCOBOL laid the record out otherwise than the copybook reads";
        order1 = Translated(orders.substr(0, kOrderLength), kOrderLength, kOrderText);
        order2 = Translated(orders.substr(kOrderLength), kOrderLength, kOrderText);
        header = Translated(folder.Read("headers.dat"), kHeaderLength, kHeaderText);
        ASSERT_EQ(Run({"host", "init"}).status, 0);
        RunResult created = Run({"host", "create", "ORD/ORDERS", "--copybook", "orders.cpy"});
        ASSERT_EQ(created.status, 0) << created.err;
        created = Run({"host", "create", "ORD/HEADERS", "--copybook", "orders.cpy", "--record", "header-rec",
                       "--mapping", "headers.map"});
        ASSERT_EQ(created.status, 0) << created.err;
    }
    RunResult Run(std::vector<std::string> args) {
        // These options go before the command. --yes answers the question about replacing records,
        // which repeated sends into one member would otherwise meet.
        args.insert(args.begin(), {"--host-db", folder.File("host.db"), "--yes"});
        return RunVxfr(args, folder.path());
    }
    // The member's records as raw bytes, framed as `format`.
    std::string ReceivedRaw(const std::string& file, const std::string& format = "fixed") {
        RunResult received = Run({"receive", file, "back.raw", "--type", "host", "--record-format", format});
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. After a
        // failure back.raw may still hold the bytes of an earlier receive.
        EXPECT_EQ(received.status, 0) << received.err;
        return folder.Read("back.raw");
    }
    test::ScratchFolder folder;
    std::string order1, order2, header;
};

// Pins how COBOL items become fields: OCCURS is spread out as QTY_1 and QTY_2, FILLER becomes hex,
// the REDEFINES gets no field, and TOTAL with its separate sign becomes plain char(10). The signed
// mark appears on signed zoned and packed items; the unsigned CREDIT and the binary items go
// without it.
TEST_F(CopybookRecordsTest, TheCopybookIsDescribedWithItsSignsAndCobolItems) {
    RunResult described = Run({"host", "describe", "ORD/ORDERS"});
    ASSERT_EQ(described.status, 0) << described.err;
    EXPECT_EQ(Lines(described.out),
              (std::vector<std::string>{"ORD/ORDERS  data file  authority ALL",
                                        "  REC_TYPE:char(1)  REC-TYPE",
                                        "  ORDER_ID:zoned(7,0)  ORDER-ID",
                                        "  CUST_NAME:char(12)  CUSTOMER.CUST-NAME",
                                        "  BALANCE:packed(9,2)  signed (positive sign C)  CUSTOMER.BALANCE",
                                        "  CREDIT:packed(5,0)  CUSTOMER.CREDIT",
                                        "  QTY_1:binary(4,0)  ORDER-LINE(1).QTY",
                                        "  PRICE_1:zoned(7,2)  signed (positive sign C)  ORDER-LINE(1).PRICE",
                                        "  QTY_2:binary(4,0)  ORDER-LINE(2).QTY",
                                        "  PRICE_2:zoned(7,2)  signed (positive sign C)  ORDER-LINE(2).PRICE",
                                        "  FILLER_1:hex(2)  FILLER",
                                        "  TOTAL:char(10)  TOTAL",
                                        "  ALT_KEY:char(6)  ALT-KEY",
                                        "  COUNT_W:binary(9,0)  COUNT-W",
                                        "  BIG:binary(18,0)  BIG",
                                        "  FLAG:char(1)  FLAG",
                                        "  member ORDERS  0 records"}));
    EXPECT_THAT(folder.Read("orders.cpy.map"), HasSubstr("\nBALANCE  packed(9,2),signed  20  CUSTOMER.BALANCE\n"));
    // The user's own names, from the edited mapping.
    std::string mapping = folder.Read("headers.map");
    // Both names take ten characters with their blanks, so the columns after them stay in place.
    // If the name were missing, find would return npos and replace would throw.
    mapping.replace(mapping.find("HDR_COUNT "), 10, "RECORDS   ");
    folder.Write("headers.map", mapping);
    RunResult created = Run({"host", "create", "ORD/HEADERS2", "--copybook", "orders.cpy", "--record", "HEADER-REC",
                             "--mapping", "headers.map"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_THAT(Run({"host", "describe", "ORD/HEADERS2"}).out, HasSubstr("  RECORDS:packed(5,0)  signed (positive sign C)  HDR-COUNT\n"));
}

TEST_F(CopybookRecordsTest, RecordsComeBackByteForByteInEveryFraming) {
    const std::string records = order1 + order2;
    struct Framing {
        const char* format;
        const char* order;
        std::string file;
    } framings[] = {
        {"fixed", "big", records},
        {"v", "big", Rdw(order1) + Rdw(order2)},
        {"v", "little", Rdw(order1, true) + Rdw(order2, true)},
        {"vb", "big", Bdw(Rdw(order1) + Rdw(order2))},
    };
    for (const Framing& framing : framings) {
        folder.Write("in.raw", framing.file);
        RunResult sent = Run({"send", "in.raw", "ORD/ORDERS", "--type", "host", "--record-format", framing.format,
                              "--rdw-order", framing.order});
        ASSERT_EQ(sent.status, 0) << framing.format << " " << framing.order << ": " << sent.err;
        RunResult received = Run({"receive", "ORD/ORDERS", "back.raw", "--type", "host", "--record-format", framing.format,
                                  "--rdw-order", framing.order});
        ASSERT_EQ(received.status, 0) << received.err;
        EXPECT_EQ(folder.Read("back.raw"), framing.file) << framing.format << " " << framing.order;
    }
}

TEST_F(CopybookRecordsTest, CsvJsonlAndXlsxHoldTheValuesAndCsvSendsTheSameBytesBack) {
    folder.Write("in.raw", Rdw(order1) + Rdw(order2));
    ASSERT_EQ(Run({"send", "in.raw", "ORD/ORDERS", "--type", "host", "--record-format", "v"}).status, 0);
    RunResult csv = Run({"receive", "ORD/ORDERS", "orders.csv", "--header", "--numbers", "full", "--no-eof-mark", "--eol", "lf"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // TOTAL is a char field, so its sign and digits appear as stored, with no decimal point:
    // 9876543.21 is +987654321 and -0.5 is -000000050. BIG shows all eighteen digits, more than a
    // double can hold exactly.
    EXPECT_EQ(Lines(folder.Read("orders.csv")),
              (std::vector<std::string>{
                  "REC_TYPE,ORDER_ID,CUST_NAME,BALANCE,CREDIT,QTY_1,PRICE_1,QTY_2,PRICE_2,FILLER_1,TOTAL,ALT_KEY,COUNT_W,BIG,FLAG",
                  "O,1234567,ALICE,-12345.67,500,12,123.45,-7,-0.99,00FF,+987654321,ABC123,-2000000,123456789012345678,Y",
                  "O,42,BOB,0.01,0,9999,99999.99,-9999,-99999.99,00FF,-000000050,ZZZ999,999999999,-999999999999999999,N"}));
    // Into a second file of the same copybook: the csv alone brings the bytes back.
    RunResult created = Run({"host", "create", "ORD/COPY", "--copybook", "orders.cpy"});
    ASSERT_EQ(created.status, 0) << created.err;
    RunResult back = Run({"send", "orders.csv", "ORD/COPY", "--header", "--type", "csv"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(ReceivedRaw("ORD/COPY", "v"), Rdw(order1) + Rdw(order2));

    // jsonl and xlsx hold the csv's values, each exactly.
    ASSERT_EQ(Run({"receive", "ORD/ORDERS", "orders.jsonl"}).status, 0);
    ASSERT_EQ(Run({"receive", "ORD/ORDERS", "orders.xlsx"}).status, 0);
    // Prints one line for each form, with True if it equals the csv. JSON fractions are read as
    // Decimal so that no digit passes through a float. A numeric workbook cell is written out to
    // as many places as its number format has, so 1.5 under 0.00 becomes 1.50 as in the csv; a
    // text cell is compared as it is.
    folder.Write("compare.py", R"(
import csv, decimal, json, sys, openpyxl
expected = list(csv.reader(open('orders.csv', newline='')))
lines = [json.loads(l, parse_float=decimal.Decimal) for l in open('orders.jsonl')]
jsonl = [list(lines[0].keys())] + [[str(v) for v in l.values()] for l in lines]
def text(cell):
    v, f = cell.value, cell.number_format
    if isinstance(v, (int, float)):
        places = len(f.split('.')[1]) if '.' in f else 0
        return str(decimal.Decimal(repr(v)).quantize(decimal.Decimal(1).scaleb(-places)))
    return '' if v is None else v
xlsx = [[text(c) for c in row] for row in openpyxl.load_workbook('orders.xlsx').active.iter_rows()]
print('jsonl', jsonl == expected, jsonl)
print('xlsx', xlsx == expected, xlsx)
)");
    std::string command = "cd '" + folder.path() + "' && /usr/bin/python3 compare.py > compare.out 2>&1";
    // The script ends with 0 even if a comparison is False. This check catches a script that
    // failed to run; the two lines it prints are judged below.
    EXPECT_EQ(std::system(command.c_str()), 0) << folder.Read("compare.out");
    std::vector<std::string> compared = Lines(folder.Read("compare.out"));
    ASSERT_EQ(compared.size(), 2u) << folder.Read("compare.out");
    EXPECT_THAT(compared[0], ::testing::StartsWith("jsonl True")) << compared[0];
    EXPECT_THAT(compared[1], ::testing::StartsWith("xlsx True")) << compared[1];
    // The workbook sent back gives the same bytes too.
    ASSERT_EQ(Run({"host", "create", "ORD/FROMXLSX", "--copybook", "orders.cpy"}).status, 0);
    RunResult fromWorkbook = Run({"send", "orders.xlsx", "ORD/FROMXLSX"});
    ASSERT_EQ(fromWorkbook.status, 0) << fromWorkbook.err;
    EXPECT_EQ(ReceivedRaw("ORD/FROMXLSX", "v"), Rdw(order1) + Rdw(order2));
}

TEST_F(CopybookRecordsTest, RecordTypesAreRoutedBySegmentRules) {
    // The header takes 12 + 4 = 16 bytes and each order 81, so the file needs a framing that
    // carries the length of each record.
    folder.Write("mixed.raw", Rdw(header) + Rdw(order1) + Rdw(order2));
    // A rule reads FIELD=VALUE:FILE, and the field belongs to the layout of that file: HDR_TYPE is
    // a field of ORD/HEADERS, not of ORD/ORDERS.
    RunResult sent = Run({"send", "mixed.raw", "ORD/ORDERS", "--type", "host", "--record-format", "v", "--segment",
                          "REC_TYPE=O:ORD/ORDERS", "--segment", "HDR_TYPE=H:ORD/HEADERS", "--save", "job.toml"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(ReceivedRaw("ORD/ORDERS"), order1 + order2);
    EXPECT_EQ(ReceivedRaw("ORD/HEADERS"), header);
    RunResult csv = Run({"receive", "ORD/HEADERS", "-", "--numbers", "full", "--no-eof-mark", "--eol", "lf"});
    EXPECT_EQ(csv.out, "H,20240229,-2\n");
    // The saved request keeps its rules: run again, it routes as before.
    folder.Write("other.raw", header.substr(0, 9) + std::string("\x00\x00\x0C", 3));
    // Puts another header, with a packed count of 0, in place of the routed one. Without that
    // change the last check would hold even if the rerun did nothing.
    ASSERT_EQ(Run({"send", "other.raw", "ORD/HEADERS", "--type", "host", "--record-format", "fixed"}).status, 0);
    RunResult rerun = Run({"run", "job.toml"});
    ASSERT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_EQ(ReceivedRaw("ORD/ORDERS"), order1 + order2);
    EXPECT_EQ(ReceivedRaw("ORD/HEADERS"), header);
}

// One file that must be refused: what names the case in a failure, options follow the fixed part
// of the send, file is the whole content sent, and message is a part of the expected error.
struct Refusal {
    const char* what;
    std::vector<std::string> options;
    std::string file;
    const char* message;
};

TEST_F(CopybookRecordsTest, BadRecordsAreRefusedWithRecordAndOffsetAndNothingIsStored) {
    folder.Write("good.raw", order1);
    ASSERT_EQ(Run({"send", "good.raw", "ORD/ORDERS", "--type", "host", "--record-format", "fixed"}).status, 0);
    std::string blank = order2;
    blank.replace(20, 5, std::string(5, '\x40'));  // BALANCE, packed
    // BALANCE of order2 is 0.01, stored as 00 00 00 00 1C in bytes 20 to 24. With 19 at the end no
    // sign is left, which gives the X'0000000019' of the message.
    std::string badPacked = order2;
    badPacked[24] = '\x19';  // a digit where the sign nibble goes
    // Offsets count from the start of the file. The second record begins at 81 behind a 77-byte
    // record with its descriptor, at 77 without one, and its BALANCE at 81 + 4 + 20 = 105. The
    // check for a cut record counts the descriptor, so 81 against 50, while the layout check
    // counts the data alone, 70 against 77. The length 81 with its bytes swapped, 0x5100, reads as
    // 20736.
    const Refusal cases[] = {
        {"a zero RDW", {"--record-format", "v"}, Rdw(order1) + std::string(4, '\0') + order2,
         "record 2 at byte offset 81: the record descriptor (RDW) gives the length 0"},
        {"a cut last record", {"--record-format", "v"}, Rdw(order1) + Rdw(order2).substr(0, 50),
         "record 2 at byte offset 81: the record descriptor (RDW) gives the length 81 but only 50 bytes follow"},
        {"a record shorter than the layout", {"--record-format", "v"}, Rdw(order1) + Rdw(order2.substr(0, 70)),
         "record 2 at byte offset 81: 70 bytes, but the records of ORD/ORDERS take 77"},
        {"a fixed file cut inside its last record", {"--record-format", "fixed"}, order1 + order2.substr(0, 10),
         "record 2 at byte offset 77: the file ends inside the record (10 of 77 bytes)"},
        {"little-endian RDWs read as big", {"--record-format", "v"}, Rdw(order1, true),
         "record 1 at byte offset 0: the record descriptor (RDW) gives the length 20736"},
        {"a blank packed field", {"--record-format", "v"}, Rdw(order1) + Rdw(blank),
         "record 2 at byte offset 105, field BALANCE: the packed field holds blanks"},
        {"invalid packed data", {"--record-format", "v"}, Rdw(order1) + Rdw(badPacked),
         "record 2 at byte offset 105, field BALANCE: X'0000000019' is not valid packed data"},
        {"a record no segment rule takes", {"--record-format", "v", "--segment", "REC_TYPE=X:ORD/ORDERS"}, Rdw(order1),
         "record 1 at byte offset 0: no --segment rule takes the record"},
    };
    for (const Refusal& c : cases) {
        folder.Write("bad.raw", c.file);
        std::vector<std::string> args = {"send", "bad.raw", "ORD/ORDERS", "--type", "host"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult sent = Run(args);
        EXPECT_EQ(sent.status, 1) << c.what;
        EXPECT_THAT(sent.err, HasSubstr(c.message)) << c.what;
        EXPECT_THAT(sent.err, HasSubstr("nothing was sent")) << c.what;
        EXPECT_EQ(ReceivedRaw("ORD/ORDERS"), order1) << c.what << ": the member must be as it was";
    }
    // Blanks taken as zero when asked, and counted.
    folder.Write("blank.raw", Rdw(blank));
    RunResult zero = Run({"send", "blank.raw", "ORD/ORDERS", "--type", "host", "--record-format", "v", "--blank-numbers", "zero"});
    ASSERT_EQ(zero.status, 0) << zero.err;
    EXPECT_THAT(zero.err, HasSubstr("1 blank zoned or packed fields were taken as zero [4523]"));
    std::string zeroed = blank;
    // The length 5 is needed because the text holds zero bytes. Packed zero gets the positive sign
    // C, and the other 72 bytes of the record must stay as sent.
    zeroed.replace(20, 5, "\x00\x00\x00\x00\x0C", 5);
    EXPECT_EQ(ReceivedRaw("ORD/ORDERS"), zeroed);
}

TEST_F(CopybookRecordsTest, FramingOptionsOutsideRawRecordsAreUsageErrors) {
    folder.Write("in.csv", "O\r\n");
    const std::vector<std::vector<std::string>> usages = {
        {"receive", "ORD/ORDERS", "out.csv", "--record-format", "v"},
        {"send", "in.csv", "ORD/ORDERS", "--blank-numbers", "zero"},
        {"send", "in.csv", "ORD/ORDERS", "--segment", "REC_TYPE=O:ORD/ORDERS"},
        {"receive", "ORD/ORDERS", "-", "--type", "host", "--record-format", "vb"},
        {"send", "in.csv", "ORD/ORDERS", "--type", "host", "--record-format", "v", "--segment", "NOPE=O:ORD/ORDERS"},
        {"send", "in.csv", "ORD/ORDERS", "--type", "host", "--record-format", "v", "--segment", "REC_TYPE:ORD/ORDERS"},
    };
    for (const auto& usage : usages) {
        RunResult run = Run(usage);
        EXPECT_EQ(run.status, 2) << usage[3] << " " << usage.back() << ": " << run.err;
    }
    // A profile's default applies where it can, and nowhere else.
    folder.Write("profile.toml", "[defaults]\nrecord-format = \"v\"\n");
    folder.Write("in.raw", Rdw(order1));
    // The framed record takes 81 bytes, not a multiple of 77, so it would be refused as fixed;
    // success shows that the profile's v was used.
    ASSERT_EQ(Run({"--profile", "profile.toml", "send", "in.raw", "ORD/ORDERS", "--type", "host"}).status, 0);
    // On the command line the same option is a usage error for csv; from a profile it is passed
    // over.
    EXPECT_EQ(Run({"--profile", "profile.toml", "receive", "ORD/ORDERS", "out.csv"}).status, 0);
}

}  // namespace
}  // namespace vxfr::e2e
