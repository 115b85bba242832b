// Listings, the record count, date and time formats both ways, texts of created files and
// members, and the replace question, each through the entry points against the host database.
#include <gmock/gmock.h>

#include "host_transfer_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using RowList = std::vector<hostdb::RowValues>;

// Drives listings, receives and sends through the client and judges them by three records: the
// calls kept in host, the PC files in host.files, and the rows and descriptions read straight from
// database. The round-trip tests depend on order, since a Receive first writes the data file and
// the description file that the later Send reads. A second suite runs the same entry points in
// link mode 3 and shows that nothing reaches the database.
class HostRequestsTest : public HostTransferTest {
protected:
    // The base SetUp runs first because CreateFile works through the database it opens. ITEMS
    // exists in both libraries, so a pattern with a wildcard library has two files to find.
    void SetUp() override {
        HostTransferTest::SetUp();
        CreateFile("SALES/ORDERS", "ID:zoned(3),NAME:char(10)", {{"1", "one"}, {"2", "two"}, {"3", "three"}});
        CreateFile("SALES/ITEMS", "SKU:char(4)", {});
        CreateFile("STOCK/ITEMS", "SKU:char(4),QTY:packed(7,2)", {});
    }
};

// The shape of the pattern decides what is listed: a library with its slash gives that library's
// files, a full file name gives its members, and kind 2 with a file name gives its fields, padded
// to ten characters. Files come sorted, ITEMS before ORDERS although it was created later, whereas
// member ORDERS comes before OLD, which was added after it.
TEST_P(HostRequestsTest, ListsLibrariesFilesMembersAndFields) {
    ASSERT_FALSE(database->CreateMember("SALES/ORDERS(OLD)"));
    struct Case {
        const char* pattern;
        uint16_t kind;
        std::vector<std::string> names;
    } cases[] = {
        {"", 0, {"SALES/ITEMS", "SALES/ORDERS", "STOCK/ITEMS"}},
        {"STOCK/", 0, {"STOCK/ITEMS"}},
        {"*/IT*", 0, {"SALES/ITEMS", "STOCK/ITEMS"}},
        {"SALES/ORDERS", 0, {"SALES/ORDERS(ORDERS)", "SALES/ORDERS(OLD)"}},
        {"STOCK/ITEMS", 2, {"SKU       ", "QTY       "}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Listing(c.pattern, c.kind), c.names) << c.pattern;
        EXPECT_THAT(host.Messages(), IsEmpty()) << c.pattern;
    }
    // A library that is not there: the host's refusal, shown by the library.
    HostFileNameRecord record{};
    // Called directly because Listing expects the end-of-list return code 0x1FFF, while this call
    // has to fail on its first step.
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(client, "NOLIB/", &record), 3);
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdCodeText(7, 256, 4408, 48, 1, 0x2002, \"text 507\", "
                                             "\"Library NOLIB not found.\")"));
}

// Of the IDs 1, 2 and 3, the condition ID > 1 leaves two, so the total announced is 2 and not the
// size of the file. The descending order then puts record 3 first in the PC file.
TEST_P(HostRequestsTest, CountsTheRecordsFirst) {
    TransferSettings settings = Transfer("/pc/o.csv", "SALES/ORDERS");
    settings.count = true;
    settings.where = "ID > 1";
    settings.orderBy = "ID DESC";
    Receive(settings);
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_THAT(host.CallsTo({"ProgressSetTotal"}), ElementsAre("ProgressSetTotal(209, 2, 1)"));
    EXPECT_EQ(host.files["/pc/o.csv"], "3,three\r\n2,two\r\n\x1A");
}

// Each case receives the same two rows in one pair of formats, then sends that file into a member
// of its own and compares the stored values. The two-digit years must regain their century on the
// way back: 02-29-24 returns as 2024-02-29 and 12-31-99 as 1999-12-31.
TEST_P(HostRequestsTest, DateAndTimeFormatsBothWays) {
    const RowList stored = {{"2024-02-29", "13:45:30", "2024-02-29 13:45:30.123456"},
                         {"1999-12-31", "00:00:00", "1999-12-31 23:59:59.000001"}};
    CreateFile("SALES/WHEN", "D:date,T:time,S:timestamp", stored);
    // Setting codes: dates ISO 4, USA 8, EUR 3, JIS 5, MDY 7, DMY 2; times ISO 4, USA 6, EUR 2,
    // JIS 5, HMS 3; date separators '-' 3, '.' 6; time separators ':' 1, '.' 6.
    struct Case {
        const char* name;
        int32_t dateFormat, dateSeparator, timeFormat, timeSeparator;
        const char* dates[2];
        const char* times[2];
        const char* firstTimeBack;  // USA times carry no seconds
    } cases[] = {
        {"ISO", 4, 0, 4, 0, {"2024-02-29", "1999-12-31"}, {"13.45.30", "00.00.00"}, "13:45:30"},
        {"USA", 8, 0, 6, 0, {"02/29/2024", "12/31/1999"}, {"01:45 PM", "12:00 AM"}, "13:45:00"},
        {"EUR", 3, 0, 2, 0, {"29.02.2024", "31.12.1999"}, {"13.45.30", "00.00.00"}, "13:45:30"},
        {"JIS", 5, 0, 5, 0, {"2024-02-29", "1999-12-31"}, {"13:45:30", "00:00:00"}, "13:45:30"},
        {"MDY and HMS", 7, 3, 3, 6, {"02-29-24", "12-31-99"}, {"13.45.30", "00.00.00"}, "13:45:30"},
        {"DMY and HMS", 2, 6, 3, 1, {"29.02.24", "31.12.99"}, {"13:45:30", "00:00:00"}, "13:45:30"},
    };
    // Numbers the members M1 to M6, so that no case reads rows sent by an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferSettings out = Transfer("/pc/when.csv", "SALES/WHEN", 2, "/pc/when.fdf");
        out.dateFormat = c.dateFormat;
        out.dateSeparator = c.dateSeparator;
        out.timeFormat = c.timeFormat;
        out.timeSeparator = c.timeSeparator;
        Receive(out);
        EXPECT_THAT(host.Messages(), IsEmpty());
        // Only the date and time columns follow the settings; the timestamp text is the same in
        // all six cases.
        EXPECT_EQ(host.files["/pc/when.csv"],
                  std::string(c.dates[0]) + "," + c.times[0] + ",2024-02-29-13.45.30.123456\r\n" + c.dates[1] + "," +
                      c.times[1] + ",1999-12-31-23.59.59.000001\r\n\x1A");
        // Sent back with the formats the description file recorded; the settings say ISO.
        const std::string member = "SALES/WHEN(M" + std::to_string(++n) + ")";
        TransferSettings back = Transfer("/pc/when.csv", member, 9, "/pc/when.fdf");
        back.dateFormat = 4;
        back.timeFormat = 4;
        Send(back);
        EXPECT_THAT(host.Messages(), IsEmpty());
        RowList expected = stored;
        // Only the first row can differ: 13:45:30 leaves as 01:45 PM and returns as 13:45:00,
        // while 00:00:00 leaves as 12:00 AM and loses nothing.
        expected[0][1] = c.firstTimeBack;
        EXPECT_EQ(Rows(member), expected);
    }
}

// The texts hold quotes and parentheses, characters that would end a quoted parameter if they were
// taken as syntax, so they must come back character for character.
TEST_P(HostRequestsTest, CreatedFileAndMemberKeepTheirTextsExactly) {
    // Writes the data and description files that both cases below send.
    Receive(Transfer("/pc/o.csv", "SALES/ORDERS", 2, "/pc/o.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    struct Case {
        const char* file;
        int32_t createMode;
        const char* fileText;
        const char* memberText;
    } cases[] = {
        {"SALES/COPY", 0, "Bob's (copy)", "a') MBRTEXT('evil"},
        {"SALES/COPY(SECOND)", 1, "", "''' ) ('"},
    };
    // The order of the cases matters: the first creates SALES/COPY with its first member, and the
    // second adds SECOND to that existing file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TransferSettings settings = Transfer("/pc/o.csv", c.file, 9, "/pc/o.fdf");
        settings.createMode = c.createMode;
        settings.referenceFile = "SALES/ORDERS";
        settings.fileText = c.fileText;
        settings.memberText = c.memberText;
        Send(settings);
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(Rows(c.file), Rows("SALES/ORDERS"));
    }
    hostdb::FileInfo info;
    ASSERT_FALSE(database->Describe("SALES/COPY", info));
    // Read after both sends, so this also shows that adding a member with an empty file text left
    // the file's own text alone.
    EXPECT_EQ(info.text, "Bob's (copy)");
    ASSERT_EQ(info.members.size(), 2u);
    EXPECT_EQ(info.members[0].text, "a') MBRTEXT('evil");
    EXPECT_EQ(info.members[1].name, "SECOND");
    EXPECT_EQ(info.members[1].text, "''' ) ('");
}

// Each test above runs once for every engine and link mode pair: four tests over eight cases make
// 32 runs.
INSTANTIATE_TEST_SUITE_P(LinkModes, HostRequestsTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test

namespace vxfrpcs::test {
namespace {

// Link mode 3: the sample host answers through the same entry points; the host database is
// not reached.
class SampleHostTest : public HostTransferTest {};

// No CreateFile is called here, so the names listed can only come from the sample host, and the
// database must still have no library after the send to ANY/FILE.
TEST_P(SampleHostTest, AnswersListingsAndTransfersWithoutTheHost) {
    EXPECT_EQ(Listing(""), (std::vector<std::string>{"ORCHARDS", "CANALS", "MEADOWS"}));
    EXPECT_EQ(Listing("SALES/", 2), (std::vector<std::string>{"LAST", "FIRST", "STREET", "CITY", "STATE", "ZIPCODE"}));
    host.files["/pc/up.csv"] = "a,b\r\n";
    TransferSettings send = Transfer("/pc/up.csv", "ANY/FILE");
    send.showProgress = false;
    Send(send);
    EXPECT_THAT(host.Messages(), ::testing::IsEmpty());
    std::vector<std::string> libraries;
    ASSERT_FALSE(database->ListLibraries(libraries));
    EXPECT_TRUE(libraries.empty());
}

// One engine is enough because the answers do not depend on it; it is still named because the
// fixture's SetUp opens a database in every mode.
INSTANTIATE_TEST_SUITE_P(SampleHost, SampleHostTest, ::testing::Values(HostCase{"sqlite", 3}));

}  // namespace
}  // namespace vxfrpcs::test
