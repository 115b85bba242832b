// The receive side of the transfer function: listings, field descriptions, host records of a
// select, the record count, the options clause in both date directions and decimal data errors.
#include <gmock/gmock.h>

#include "host_fixture.h"
#include "hostdb/sqlite/sqlite_statement.h"
#include "support/sqlite_access.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;

// Each test starts from library DEMO with one file, ITEMS, whose nine fields cover character,
// packed, zoned, binary, hexadecimal, date, time and timestamp. Two records lie in the file's
// first member, and a second member, SPARE, stays empty until a test fills it. The tests lean on
// these exact values: QTY = 42 picks out the Smith record alone, and DUE is 2024-02-29 there.
class ReceiveTest : public HostTest {
protected:
    void SetUp() override {
        // The base fixture runs first, because the steps below already work on its host.
        HostTest::SetUp();
        std::vector<hostdb::HostField> fields;
        // In brackets stand the length and the decimals: AMOUNT has 11 digits, 2 of them after the
        // point. A HostError counts as true when something failed, hence ASSERT_FALSE around each
        // call that returns one.
        ASSERT_FALSE(hostdb::ParseFieldSpecs(
            "NAME:char(12),AMOUNT:packed(11,2),QTY:zoned(5),RATE:binary(9,2),COUNT:binary(10),CODE:hex(2),"
            "DUE:date,AT:time,STAMP:timestamp",
            fields));
        { hostdb::HostError e = host->CreateLibrary("DEMO"); ASSERT_FALSE(e) << e.text; }
        ASSERT_FALSE(host->CreateDataFile("DEMO", "ITEMS", fields));
        // The file already has a member of its own name, as the listing of DEMO/ITEMS shows, so
        // this one is its second.
        ASSERT_FALSE(host->CreateMember("DEMO/ITEMS(SPARE)"));
        // The second record holds the edges: a blank name, the largest packed(11,2), a negative
        // zero, the smallest 32-bit number in a field of ten digits, and a timestamp in the host's
        // notation with dashes and dots where the first record uses a blank and colons.
        hostdb::HostError error = host->InsertRows(
            "DEMO/ITEMS", {{"Smith, \"Jo\"", "-12.50", "42", "1.50", "100", "05AF", "2024-02-29", "13:45:30",
                            "2024-02-29 13:45:30.123456"},
                           {"", "999999999.99", "-0", "-0.01", "-2147483648", "FFFF", "1999-12-31", "00:00:00",
                            "1999-12-31-23.59.59.000001"}});
        ASSERT_FALSE(error) << error.text;
    }
};

// The two extra files let the patterns tell library from file: OTHER/ITEMS shares its file name
// with DEMO/ITEMS, and DEMO/ORDERS shares its library.
TEST_F(ReceiveTest, ListsFilesMembersAndFieldsByPattern) {
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("A:char(1)", fields));
    ASSERT_FALSE(host->CreateDataFile("DEMO", "ORDERS", fields));
    ASSERT_FALSE(host->CreateLibrary("OTHER"));
    ASSERT_FALSE(host->CreateDataFile("OTHER", "ITEMS", fields));

    // Without a pattern the listing spans the libraries; a library with a slash narrows it to that
    // library, in either letter case.
    EXPECT_THAT(Listing("EXTRACT TABLES(PHY)"), ElementsAre("DEMO/ITEMS", "DEMO/ORDERS", "OTHER/ITEMS"));
    EXPECT_THAT(Listing("EXTRACT TABLES(PHY) demo/"), ElementsAre("DEMO/ITEMS", "DEMO/ORDERS"));
    EXPECT_THAT(Listing("EXTRACT TABLES(PHY) */IT*"), ElementsAre("DEMO/ITEMS", "OTHER/ITEMS"));
    EXPECT_THAT(Listing("EXTRACT TABLES(PHY) DEMO/ITEMS"), ElementsAre("DEMO/ITEMS(ITEMS)", "DEMO/ITEMS(SPARE)"));
    EXPECT_THAT(Listing("EXTRACT TABLES(PHY) DEMO/ITEMS(S*)"), ElementsAre("DEMO/ITEMS(SPARE)"));
    // Field names come in 10 characters, blank-padded.
    EXPECT_THAT(Listing("EXTRACT COLUMNS DEMO/ITEMS"),
                ElementsAre("NAME      ", "AMOUNT    ", "QTY       ", "RATE      ", "COUNT     ", "CODE      ",
                            "DUE       ", "AT        ", "STAMP     "));
    // After the end another data request answers the end again.
    EXPECT_EQ(Stf(3).code, 0x1FFF);
}

// A field may bear a keyword of the query language; a query names it in double quotes.
TEST_F(ReceiveTest, FieldNamedByAKeywordIsQueriedQuoted) {
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("WHEN:date,ORDER:char(3)", fields));
    ASSERT_FALSE(host->CreateDataFile("DEMO", "EVENTS", fields));
    ASSERT_FALSE(host->InsertRows("DEMO/EVENTS", {{"2024-01-02", "ABC"}, {"2025-03-04", "XYZ"}}));
    ASSERT_EQ(Text("OPTIONS IGNDECERR(N) TIMFMT(ISO) TIMSEP(DFT) DATFMT(ISO) DATSEP(DFT) ").code, 0);
    // Unquoted, ORDER and WHEN would be read as keywords. The date is compared with an ISO text
    // literal, so 2025-03-04 passes and 2024-01-02 does not.
    StfAnswer select = Text("select \"ORDER\"  from DEMO/EVENTS  where \"WHEN\" > '2025-01-01'");
    ASSERT_EQ(select.code, 0) << select.data;
    Descriptions();
    std::vector<std::string> records = DataUntilEnd();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(FromEbcdic(records[0]), "XYZ");
}

// A missing library, a missing file and a malformed request have different codes. The two
// malformed requests share 0x2001, so their texts alone tell them apart.
TEST_F(ReceiveTest, ListingRefusals) {
    struct Case {
        const char* request;
        uint16_t code;
        const char* text;
    } cases[] = {
        {"EXTRACT TABLES(PHY) NOLIB/", 0x2002, "Library NOLIB not found."},
        {"EXTRACT TABLES(PHY) DEMO/NOFILE", 0x2003, "File NOFILE not found in library DEMO."},
        {"EXTRACT COLUMNS", 0x2001, "EXTRACT COLUMNS needs a file: LIB/FILE."},
        {"EXTRACT VIEWS", 0x2001, "EXTRACT takes TABLES(PHY) or COLUMNS."},
    };
    for (const Case& c : cases) {
        StfAnswer answer = Text(c.request);
        EXPECT_EQ(answer.code, c.code) << c.request;
        EXPECT_EQ(answer.data, c.text) << c.request;
        // The length counts the characters of the message without a terminating zero, as strlen
        // does.
        EXPECT_EQ(answer.length, std::strlen(c.text));
    }
}

TEST_F(ReceiveTest, SelectAnswersDescriptionsAndHostRecords) {
    ASSERT_EQ(Text("OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(DFT) DATSEP(DFT) ").code, 0);
    // Names in lower case and doubled blanks must be accepted, and the answer must be the same as
    // for DEMO/ITEMS.
    StfAnswer select = Text("select *  from demo/items  order by AMOUNT");
    ASSERT_EQ(select.code, 0) << select.data;
    std::vector<std::string> descriptions = Descriptions();
    ASSERT_EQ(descriptions.size(), 9u);
    // A description starts with a type byte. The next two bytes are one 16-bit length for
    // character fields (0C 00 is 12), but for numbers they are a length and a count of decimals
    // (06 02 is 6 bytes with 2 decimals).
    auto head = [&](size_t i) { return Hex(descriptions[i].substr(0, 3)); };
    EXPECT_EQ(head(0), "020C00");  // character, 12 bytes (little-endian 16-bit)
    EXPECT_EQ(head(1), "040602");  // packed: length in bytes (6 for 11 digits), 2 decimals
    EXPECT_EQ(head(2), "030500");  // zoned: length in digits
    EXPECT_EQ(head(3), "010402");  // binary: 4 bytes, 2 decimals
    EXPECT_EQ(head(4), "010800");  // binary of 10 digits: a doubleword
    EXPECT_EQ(head(5), "000200");  // hexadecimal, 2 bytes
    EXPECT_EQ(head(6), "0B0A00");  // date as 10 characters (ISO)
    EXPECT_EQ(head(7), "0C0800");  // time, 8 characters
    EXPECT_EQ(head(8), "0D1A00");  // timestamp, 26 characters
    // The name follows the three head bytes, blank-padded to 30 characters: 6 of AMOUNT and 24
    // blanks.
    EXPECT_EQ(descriptions[1].substr(3, 30), "AMOUNT" + std::string(24, ' '));

    std::vector<std::string> records = DataUntilEnd();
    // The size is asserted, not just expected, because the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    // Ordered by value: -12.50 before 999999999.99.
    EXPECT_EQ(records[0], Ebcdic("Smith, \"Jo\" ") +        // NAME
                              Bytes("00 00 00 01 25 0D") +  // AMOUNT -12.50 packed, 11 digits
                              Bytes("F0 F0 F0 F4 F2") +     // QTY 42 zoned
                              Bytes("00 00 00 96") +        // RATE 1.50 as 150
                              Bytes("00 00 00 00 00 00 00 64") +  // COUNT 100
                              Bytes("05 AF") +              // CODE
                              Ebcdic("2024-02-29") + Ebcdic("13.45.30") + Ebcdic("2024-02-29-13.45.30.123456"));
    // The second record shows the signs and widths. A positive packed number ends in F where the
    // negative one above ends in D, and QTY's negative zero comes back as plain zeros. RATE -0.01
    // is -1 in units of a hundredth, so all ones, and COUNT is extended with its sign to eight
    // bytes.
    EXPECT_EQ(records[1], Ebcdic(std::string(12, ' ')) + Bytes("99 99 99 99 99 9F") + Bytes("F0 F0 F0 F0 F0") +
                              Bytes("FF FF FF FF") + Bytes("FF FF FF FF 80 00 00 00") + Bytes("FF FF") + Ebcdic("1999-12-31") +
                              Ebcdic("00.00.00") + Ebcdic("1999-12-31-23.59.59.000001"));
}

TEST_F(ReceiveTest, CountAnswersFourBytesMostSignificantFirst) {
    // The record inserted with QTY -0 counts as zero and passes the condition, which makes the
    // count 2.
    ASSERT_EQ(Text("select count(*) from DEMO/ITEMS where QTY >= 0").code, 0);
    std::vector<std::string> records = DataUntilEnd();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Hex(records[0]), "00000002");
    ASSERT_EQ(Text("select count(*) from DEMO/ITEMS(SPARE)").code, 0);
    // Counting an empty member still gives one record, holding zero, not an immediate end. With no
    // record at all, at(0) would throw and fail the test.
    EXPECT_EQ(Hex(DataUntilEnd().at(0)), "00000000");
}

// The conditions must work on values, not on stored bytes or text. AMOUNT < '-12.49' matches
// -12.50 although the text '-12.50' sorts after '-12.49'. NAME = 'Smith, "Jo"' matches although
// the literal has 11 characters and the field 12, blank-padded. The last case meets the LIKE but
// not the date, so it returns no records.
TEST_F(ReceiveTest, ColumnsExpressionsAndWhereClausesCompareByValue) {
    struct Case {
        const char* query;
        std::vector<std::string> names;  // first column, as text
    } cases[] = {
        {"select NAME from DEMO/ITEMS where AMOUNT > 100", {std::string(12, ' ')}},
        {"select NAME from DEMO/ITEMS where AMOUNT = -12.5", {"Smith, \"Jo\" "}},
        {"select NAME from DEMO/ITEMS where AMOUNT < '-12.49' and QTY = 42", {"Smith, \"Jo\" "}},
        {"select NAME from DEMO/ITEMS where NAME = 'Smith, \"Jo\"'", {"Smith, \"Jo\" "}},
        {"select NAME from DEMO/ITEMS where NAME like 'Sm%' and DUE < '2000-01-01'", {}},
    };
    for (const Case& c : cases) {
        StfAnswer answer = Text(c.query);
        ASSERT_EQ(answer.code, 0) << c.query << ": " << answer.data;
        std::vector<std::string> names;
        for (const std::string& record : DataUntilEnd()) names.push_back(FromEbcdic(record));
        EXPECT_EQ(names, c.names) << c.query;
    }
    // Expressions take their type from their values (text by its longest value), arithmetic on
    // a field from Db2 for i's rules: zoned(5,0) + an integer is decimal(12,0).
    ASSERT_EQ(Text("select upper(NAME) as BIG, QTY + 1 from DEMO/ITEMS order by 2").code, 0);
    std::vector<std::string> descriptions = Descriptions();
    ASSERT_EQ(descriptions.size(), 2u);
    // Type 02, length 11: the longest value of upper(NAME) is SMITH, "JO" with 11 characters, not
    // the 12 of the field it comes from.
    EXPECT_EQ(Hex(descriptions[0].substr(0, 3)), "020B00");
    EXPECT_EQ(descriptions[0].substr(3, 3), "BIG");
    // Twelve digits and a sign are 13 half bytes, which round up to 7 packed bytes.
    EXPECT_EQ(Hex(descriptions[1].substr(0, 3)), "040700");
    // A column without an alias is named after its position, here the second.
    EXPECT_EQ(descriptions[1].substr(3, 5), "EXPR2");
    std::vector<std::string> records = DataUntilEnd();
    ASSERT_EQ(records.size(), 2u);
    // Sorting by the second column puts the record with QTY zero first: 0 + 1 = 1, then 42 + 1 =
    // 43. Its blank name is cut to 11 blanks to match the description.
    EXPECT_EQ(records[0], Ebcdic(std::string(11, ' ')) + Bytes("00 00 00 00 00 00 1F"));
    EXPECT_EQ(records[1], Ebcdic("SMITH, \"JO\"") + Bytes("00 00 00 00 00 04 3F"));
}

TEST_F(ReceiveTest, DateAndTimeFormatsOfTheOptionsClause) {
    // DFT takes the separator that belongs to the format, a slash for DMY and a colon for HMS; a
    // quoted character replaces it and NUL drops it. JUL writes the year and the day of the year:
    // February 29 is day 31 + 29 = 60, hence 24 060. The USA time is on a 12-hour clock without
    // seconds.
    struct Case {
        const char* options;
        const char* date;  // 2024-02-29
        const char* time;  // 13:45:30
    } cases[] = {
        {"DATFMT(ISO) DATSEP(DFT) TIMFMT(ISO) TIMSEP(DFT)", "2024-02-29", "13.45.30"},
        {"DATFMT(USA) DATSEP(DFT) TIMFMT(USA) TIMSEP(DFT)", "02/29/2024", "01:45 PM"},
        {"DATFMT(EUR) DATSEP(DFT) TIMFMT(EUR) TIMSEP(DFT)", "29.02.2024", "13.45.30"},
        {"DATFMT(JIS) DATSEP(DFT) TIMFMT(JIS) TIMSEP(DFT)", "2024-02-29", "13:45:30"},
        {"DATFMT(MDY) DATSEP('-') TIMFMT(HMS) TIMSEP('.')", "02-29-24", "13.45.30"},
        {"DATFMT(DMY) DATSEP(DFT) TIMFMT(HMS) TIMSEP(DFT)", "29/02/24", "13:45:30"},
        {"DATFMT(YMD) DATSEP(NUL) TIMFMT(HMS) TIMSEP(NUL)", "240229", "134530"},
        {"DATFMT(JUL) DATSEP(' ') TIMFMT(HMS) TIMSEP(',')", "24 060", "13,45,30"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Text(std::string("OPTIONS IGNDECERR(N) ") + c.options + " ").code, 0) << c.options;
        ASSERT_EQ(Text("select DUE, AT from DEMO/ITEMS where QTY = 42").code, 0);
        std::vector<std::string> descriptions = Descriptions();
        ASSERT_EQ(descriptions.size(), 2u);
        // The described length must follow the chosen format: 10 for ISO, 8 for MDY, 6 for YMD
        // without separators. The inner cast keeps a char from being widened as a negative number.
        EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(descriptions[0][1])), std::strlen(c.date)) << c.options;
        std::vector<std::string> records = DataUntilEnd();
        ASSERT_EQ(records.size(), 1u);
        // The two fields adjoin without a gap, so a date written at the wrong length would also
        // shift the time.
        EXPECT_EQ(FromEbcdic(records[0]), std::string(c.date) + c.time) << c.options;
        // The end request closes this select before the next case sends new options.
        ASSERT_EQ(Stf(4).code, 0);
    }
}

TEST_F(ReceiveTest, DateOutsideTwoDigitYearsIsRefusedWithItsField) {
    ASSERT_FALSE(host->InsertRows("DEMO/ITEMS(SPARE)", {{"old", "0", "0", "0", "0", "0000", "1900-01-01", "", ""}}));
    ASSERT_EQ(Text("OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(MDY) DATSEP(DFT) ").code, 0);
    ASSERT_EQ(Text("select DUE, AT from DEMO/ITEMS(SPARE)").code, 0);
    // The select itself is accepted; the refusal comes with the data request, once a value has to
    // be written. The message quotes the date in ISO form, as MDY has no way to show 1900.
    StfAnswer answer = Stf(3);
    EXPECT_EQ(answer.code, 0x2007);
    EXPECT_EQ(answer.data, "Field DUE: the value 1900-01-01 cannot be written in the date or time format in force.");
}

// The two-digit years stand for 1940 to 2039: each edge of the window is written or refused,
// so that a date never comes back a century off.
TEST_F(ReceiveTest, TwoDigitYearWindowEdges) {
    struct Case {
        const char* item;
        const char* date;
        const char* written;  // nullptr: refused
    } cases[] = {
        {"e1", "1939-12-31", nullptr},
        {"e2", "1940-01-01", "01/01/40"},
        {"e3", "2039-12-31", "12/31/39"},
        {"e4", "2040-01-01", nullptr},
    };
    // All four records are in place before the first query, so each select must pick its own by
    // NAME; otherwise the refused 1939 record could answer for another.
    for (const Case& c : cases) {
        ASSERT_FALSE(host->InsertRows("DEMO/ITEMS(SPARE)", {{c.item, "0", "0", "0", "0", "0000", c.date, "", ""}}));
    }
    for (const Case& c : cases) {
        ASSERT_EQ(Text("OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(MDY) DATSEP(DFT) ").code, 0);
        ASSERT_EQ(Text(std::string("select DUE from DEMO/ITEMS(SPARE) where NAME = '") + c.item + "'").code, 0);
        StfAnswer answer = Stf(3);
        if (c.written) {
            EXPECT_EQ(answer.code, 0) << c.date << ": " << answer.data;
            EXPECT_EQ(FromEbcdic(answer.data), c.written) << c.date;
            // An accepted select is closed here. After a refused one no end request is sent, and
            // the next case's OPTIONS must be accepted all the same.
            ASSERT_EQ(Stf(4).code, 0);
        } else {
            EXPECT_EQ(answer.code, 0x2007) << c.date;
        }
    }
}

TEST_F(ReceiveTest, DecimalDataErrorFailsTheRecordOrBecomesZero) {
    // Host bytes that are no packed number, stored as they came.
    hostdb::Statement damage(SqliteConnection(*host), "UPDATE hostdb_records_1 SET AMOUNT = x'00000000AA0C' WHERE QTY = '42'");
    // SQLite reports SQLITE_DONE even when the update matched no row. That the bad bytes, whose A
    // half bytes are no digits, reached the record is shown by the refusal below.
    ASSERT_EQ(damage.Step(), SQLITE_DONE);
    ASSERT_EQ(Text("OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(DFT) DATSEP(DFT) ").code, 0);
    ASSERT_EQ(Text("select AMOUNT from DEMO/ITEMS where QTY = 42").code, 0);
    StfAnswer refused = Stf(3);
    EXPECT_EQ(refused.code, 0x2008);
    EXPECT_EQ(refused.data, "Field AMOUNT: decimal data error in the record.");
    // The refused select is ended before the same query is repeated with IGNDECERR(Y).
    ASSERT_EQ(Stf(4).code, 0);
    ASSERT_EQ(Text("OPTIONS IGNDECERR(Y) TIMFMT(DFT) TIMSEP(DFT) DATFMT(DFT) DATSEP(DFT) ").code, 0);
    ASSERT_EQ(Text("select AMOUNT from DEMO/ITEMS where QTY = 42").code, 0);
    // The whole field becomes a positive packed zero: eleven zero digits and the sign F, with
    // nothing kept of the damaged bytes.
    EXPECT_EQ(Hex(DataUntilEnd().at(0)), "00000000000F");
}

TEST_F(ReceiveTest, SortSequences) {
    // QTY numbers the records in the order of insertion and serves as the second sort key below.
    // Where A and a weigh the same, it is what puts A (2) before a (3).
    ASSERT_FALSE(host->InsertRows("DEMO/ITEMS(SPARE)", {{"b", "0", "1", "0", "0", "0000", "", "", ""},
                                                         {"A", "0", "2", "0", "0", "0000", "", "", ""},
                                                         {"a", "0", "3", "0", "0", "0000", "", "", ""}}));
    // Under *LANGIDSHR the letters A and a are equal, so NAME = 'A' finds both; under *HEX it
    // finds one. Under *LANGIDUNQ they differ and A comes before a, so NAME > 'a' leaves just b.
    struct Case {
        const char* sequence;
        const char* where;
        std::vector<std::string> names;
    } cases[] = {
        {"", "", {"A", "a", "b"}},
        {"SRTSEQ(*HEX) ", "", {"A", "a", "b"}},
        {"SRTSEQ(*LANGIDUNQ) ", "", {"A", "a", "b"}},
        {"SRTSEQ(*LANGIDSHR) ", " where NAME = 'A'", {"A", "a"}},
        {"SRTSEQ(*HEX) ", " where NAME = 'A'", {"A"}},
        {"SRTSEQ(*LANGIDUNQ) ", " where NAME > 'a'", {"b"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Text(std::string("OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(DFT) DATSEP(DFT) ") + c.sequence).code, 0);
        ASSERT_EQ(Text(std::string("select NAME from DEMO/ITEMS(SPARE)") + c.where + " order by NAME, QTY").code, 0);
        std::vector<std::string> names;
        for (const std::string& record : DataUntilEnd()) names.push_back(FromEbcdic(record).substr(0, 1));
        EXPECT_EQ(names, c.names) << c.sequence << c.where;
    }
    // A named sort table is refused by the OPTIONS request itself, before any select could run
    // under a different order than the one asked for.
    StfAnswer named = Text("OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(DFT) DATSEP(DFT) SRTSEQ('QSYS/QASCII') ");
    EXPECT_EQ(named.code, 0x2013);
    EXPECT_EQ(named.data, "Sort sequence QSYS/QASCII is not supported; use *HEX, *LANGIDSHR or *LANGIDUNQ.");
}

}  // namespace
}  // namespace vxfrpcs::test
