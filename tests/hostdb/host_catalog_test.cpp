// The host commands' API: field lists, the catalog, exact values in and out, and the value order
// of stored decimals.
#include <gmock/gmock.h>

#include "host_fixture.h"
#include "hostdb/host_value_order.h"
#include "hostdb/sqlite/sqlite_statement.h"
#include "support/sqlite_access.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;

// Checks the host database's own API, partly by calling it directly and partly by reading the same
// data through transfer requests. Two tests need no database: one turns field lists into fields
// and back, the other compares decimals held as text. The CatalogTest cases each build a library,
// files and members on a fresh host system, then read back what was stored or refused. A HostError
// is true when it holds a failure, so ASSERT_FALSE around a call means that it succeeded.
TEST(FieldSpecs, ParsesEveryTypeAndRefusesBadItems) {
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("name:char(20),AMOUNT:packed(11,2),QTY:binary,RATE:binary(9,2),WHEN:date,"
                                         "Z:zoned(31,31),H:hex(4),T:time,S:timestamp,G:GRAPHIC(10)",
                                         fields));
    std::vector<std::string> specs;
    // Formatting the parsed fields shows what parsing filled in: names are raised to upper case,
    // type names lowered, and a bare binary becomes binary(9,0).
    for (const hostdb::HostField& field : fields) specs.push_back(hostdb::FormatFieldSpec(field));
    EXPECT_THAT(specs, ElementsAre("NAME:char(20)", "AMOUNT:packed(11,2)", "QTY:binary(9,0)", "RATE:binary(9,2)",
                                   "WHEN:date", "Z:zoned(31,31)", "H:hex(4)", "T:time", "S:timestamp",
                                   "G:graphic(10)"));
    struct Case {
        const char* specs;
        const char* text;
    } refused[] = {
        {"A:packed(32)", "Field A: 1 to 31 digits, decimals not above them."},
        {"A:zoned(5,6)", "Field A: 1 to 31 digits, decimals not above them."},
        {"A:binary(19)", "Field A: binary takes 1 to 18 digits, decimals not above them."},
        {"A:char", "Field A: a length is needed."},
        {"A:char(4097)", "Field A: length must be 1 to 4096 bytes."},
        {"A:date(8)", "Field A: a date or time takes no length."},
        {"A:graphic(2049)", "Field A: graphic length must be 1 to 2048 characters."},
        {"A:graphic(0)", "Field A: graphic length must be 1 to 2048 characters."},
        {"A:graphic", "Field A: a length is needed."},
        {"A:graphic(4,1)", "Field A: no decimals for this type."},
        {"A:float(4)", "Field A: unknown type \"float\"."},
        {"A:char(1),a:char(2)", "Field A is named twice."},
        {"1A:char(1)", "\"1A\" is not a field name."},
        {"LONGERTHAN10:char(1)", "\"LONGERTHAN10\" is not a field name."},
        {"A:char(1),", "The field list has an empty item."},
    };
    // Each list breaks one rule, and the whole message is compared because it has to name the
    // field or item at fault. Names are compared after folding case, so A and a collide, and a
    // trailing comma counts as an empty item rather than being ignored.
    for (const Case& c : refused) {
        hostdb::HostError error = hostdb::ParseFieldSpecs(c.specs, fields);
        EXPECT_EQ(error.code, 0x2001) << c.specs;
        EXPECT_EQ(error.text, c.text) << c.specs;
    }
}

TEST(DecimalOrder, ComparesByValueWithEveryDigit) {
    struct Case {
        const char* left;
        const char* right;
        int order;
    } cases[] = {
        {"9999999999999999999999999999999", "9999999999999999999999999999998", 1},
        {"-0.01", "0", -1},
        {"0.00", "-0", 0},
        {"12.50", "12.5", 0},
        {"10", "9.99", 1},
        {"-10", "-9.99", -1},
        {"1e3", "999", 1},
        {" 42 ", "42", 0},
        {"abc", "99999", 1},
    };
    // Each pair is compared both ways round, because an order used for sorting must change sign
    // when its operands are swapped; equal pairs such as 12.50 and 12.5 give 0 both times. Text
    // that is no number, like abc, comes after the number.
    for (const Case& c : cases) {
        EXPECT_EQ(hostdb::CompareDecimalTexts(c.left, c.right), c.order) << c.left << " vs " << c.right;
        EXPECT_EQ(hostdb::CompareDecimalTexts(c.right, c.left), -c.order) << c.right << " vs " << c.left;
    }
}

// Adds nothing to HostTest but a suite name; each test still gets its own empty host system.
class CatalogTest : public HostTest {};

TEST_F(CatalogTest, AwkwardValuesRoundTripExactly) {
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("T:char(10),P:packed(31,2),Z:zoned(31,0),B:binary(10),R:binary(9,9),H:hex(3)", fields));
    ASSERT_FALSE(host->CreateLibrary("LIB"));
    ASSERT_FALSE(host->CreateDataFile("LIB", "ODD", fields));
    // The values sit at the edges of their fields: 31 digits in packed and zoned, both ends of a
    // 4-byte integer in binary(10), nine decimals in binary(9,9). Others are spelled unusually and
    // come back in one plain form: -0.00 as 0.00, +0 as 0, 0000042 as 42, and trail without its
    // blanks.
    const std::vector<hostdb::RowValues> rows = {
        {"a,\"b\" 'c'", "99999999999999999999999999999.99", "-9999999999999999999999999999999", "2147483647",
         "-0.999999999", "00FF10"},
        {"", "-0.00", "+0", "-2147483648", "0.000000001", "ABCDEF"},
        {"trail   ", "-0.01", "0000042", "0", "0", "000000"},
    };
    ASSERT_FALSE(host->InsertRows("LIB/ODD", rows));
    std::vector<hostdb::RowValues> back;
    ASSERT_FALSE(host->ReadRows("LIB/ODD", back));
    EXPECT_THAT(back, ElementsAre(ElementsAre("a,\"b\" 'c'", "99999999999999999999999999999.99",
                                              "-9999999999999999999999999999999", "2147483647", "-0.999999999", "00FF10"),
                                  ElementsAre("", "0.00", "0", "-2147483648", "0.000000001", "ABCDEF"),
                                  ElementsAre("trail", "-0.01", "42", "0", "0.000000000", "000000")));

    // Received and sent back in host form into a new member, the records are the same bytes.
    ASSERT_EQ(Text("select * from LIB/ODD").code, 0);
    std::vector<std::string> first = DataUntilEnd();
    ASSERT_EQ(first.size(), 3u);
    // The file must already exist, while the member COPY is made by this request. The records then
    // go back unchanged, one request 6 each, and request 4 follows the last one before the copy is
    // read.
    ASSERT_EQ(Text("REPLACE T,P,Z,B,R,H into LIB/ODD(COPY) CRTFILE(NO) CRTMBR(YES) ").code, 0);
    Descriptions();
    for (const std::string& record : first) ASSERT_EQ(Stf(6, record, 0).code, 0);
    ASSERT_EQ(Stf(4).code, 0);
    ASSERT_EQ(Text("select * from LIB/ODD(COPY)").code, 0);
    EXPECT_EQ(DataUntilEnd(), first);
}

// A file's members share one record table, keyed by member and arrival number.
TEST_F(CatalogTest, MembersKeepTheirOwnRecordsInArrivalOrder) {
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("A:char(4)", fields));
    ASSERT_FALSE(host->CreateLibrary("LIB"));
    ASSERT_FALSE(host->CreateDataFile("LIB", "F", fields));
    // The file already has a member F, named after it and made by CreateDataFile, so TWO is its
    // second.
    ASSERT_FALSE(host->CreateMember("LIB/F(TWO)"));
    ASSERT_FALSE(host->InsertRows("LIB/F(TWO)", {{"t1"}, {"t2"}}));
    // The inserts alternate between the members on purpose: in the shared table t3 comes after f1,
    // so a read that did not select by member would mix the two.
    ASSERT_FALSE(host->InsertRows("LIB/F(F)", {{"f1"}}));
    ASSERT_FALSE(host->InsertRows("LIB/F(TWO)", {{"t3"}}));  // appended after the member's own
    ASSERT_FALSE(host->InsertRows("LIB/F(F)", {{"f2"}}));
    std::vector<hostdb::RowValues> rows;
    ASSERT_FALSE(host->ReadRows("LIB/F(TWO)", rows));
    EXPECT_THAT(rows, ElementsAre(ElementsAre("t1"), ElementsAre("t2"), ElementsAre("t3")));
    ASSERT_EQ(Text("select * from LIB/F(F)").code, 0);
    EXPECT_EQ(DataUntilEnd().size(), 2u);
    ASSERT_EQ(Text("select count(*) from LIB/F(TWO)").code, 0);
    std::vector<std::string> count = DataUntilEnd();
    ASSERT_EQ(count.size(), 1u);
    // Dropping a member must delete only the records under its own number; the three of TWO have
    // to survive, and the file stays with one member.
    ASSERT_FALSE(host->Drop("LIB/F(F)"));
    ASSERT_FALSE(host->ReadRows("LIB/F(TWO)", rows));
    EXPECT_EQ(rows.size(), 3u);
    hostdb::FileInfo info;
    ASSERT_FALSE(host->Describe("LIB/F", info));
    ASSERT_EQ(info.members.size(), 1u);
    EXPECT_EQ(info.members[0].records, 3);

    // A member number beyond the high half of a key is refused, and nothing is created.
    hostdb::Statement last(SqliteConnection(*host), "UPDATE hostdb_members SET id = 2147483647 WHERE name = 'TWO'");
    // Step is what runs the UPDATE. TWO then holds 2147483647, which is 2^31 - 1, the largest
    // number that fits the high half of a signed 64-bit key, and leaves none for the next member.
    ASSERT_EQ(last.Step(), SQLITE_DONE);
    hostdb::HostError error = host->CreateMember("LIB/F(BIG)");
    EXPECT_EQ(error.code, 0x2007);
    EXPECT_EQ(error.text, "A host system holds at most 2147483647 members.");
    ASSERT_FALSE(host->Describe("LIB/F", info));
    EXPECT_EQ(info.members.size(), 1u);
}

TEST_F(CatalogTest, ManagesLibrariesFilesMembersAndRefusals) {
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("A:char(2),N:zoned(3)", fields));
    ASSERT_FALSE(host->CreateLibrary("LIB", "text"));
    ASSERT_FALSE(host->CreateDataFile("LIB", "F", fields));
    ASSERT_FALSE(host->CreateSourceFile("LIB", "QSRC", 92));
    ASSERT_FALSE(host->CreateMember("LIB/F(SECOND)", "second"));
    hostdb::FileInfo info;
    ASSERT_FALSE(host->Describe("f", info));  // one library has it
    EXPECT_EQ(info.library, "LIB");
    ASSERT_EQ(info.members.size(), 2u);
    EXPECT_EQ(info.members[1].text, "second");
    ASSERT_FALSE(host->Describe("LIB/QSRC", info));
    EXPECT_EQ(info.type, hostdb::FileType::Source);
    // Record length 92 covers the whole source record: the two fields ahead of SRCDTA take 12
    // bytes, which leaves 80 for the text.
    EXPECT_EQ(hostdb::FormatFieldSpec(info.fields[2]), "SRCDTA:char(80)");
    std::vector<std::string> files;
    ASSERT_FALSE(host->ListFiles("lib", files));
    EXPECT_THAT(files, ElementsAre("F", "QSRC"));

    // The calls run while the array is being filled, in the order listed, and the loop only looks
    // at their results. Each must be refused without changing anything, since the checks below
    // count on the same library, file and members. The insert of no rows shows that the member is
    // looked up even when there is nothing to store.
    struct Case {
        hostdb::HostError error;
        uint16_t code;
        const char* text;
    } cases[] = {
        {host->CreateLibrary("LIB"), 0x2024, "Library LIB already exists."},
        {host->CreateDataFile("LIB", "F", fields), 0x2024, "File LIB/F already exists."},
        {host->CreateDataFile("NOLIB", "F", fields), 0x2002, "Library NOLIB not found."},
        {host->InsertRows("LIB/F", {{"abc", "1"}}), 0x2007, "Row 1: Field A: \"abc\" is longer than 2 characters."},
        {host->InsertRows("LIB/F", {{"ab", "1000"}}), 0x2007, "Row 1: Field N: \"1000\" is not a number it can hold."},
        {host->InsertRows("LIB/F", {{"ab"}}), 0x2001, "Row 1 has 1 values; the file has 2 fields."},
        {host->InsertRows("LIB/F(NONE)", {}), 0x2004, "Member NONE not found."},
        {host->Drop("LIB/NOFILE"), 0x2003, "File NOFILE not found in library LIB."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.code, c.code) << c.text;
        EXPECT_EQ(c.error.text, c.text);
    }
    ASSERT_FALSE(host->Drop("LIB/F(SECOND)"));
    ASSERT_FALSE(host->Describe("LIB/F", info));
    EXPECT_EQ(info.members.size(), 1u);
    // A bare library name drops the library together with the files still in it, here F and QSRC.
    ASSERT_FALSE(host->Drop("LIB"));
    std::vector<std::string> libraries;
    ASSERT_FALSE(host->ListLibraries(libraries));
    EXPECT_TRUE(libraries.empty());

    // Create never takes over an existing database file; it reports 0x2024, and Open is the way
    // in. Both are tried while the fixture's own host still has the file open.
    std::unique_ptr<hostdb::HostDatabase> again;
    EXPECT_EQ(hostdb::HostDatabase::Create(path, again).code, 0x2024);
    ASSERT_FALSE(hostdb::HostDatabase::Open(path, again));
}

}  // namespace
}  // namespace vxfrpcs::test
