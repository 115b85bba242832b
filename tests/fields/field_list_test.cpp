// Fetching the field list through the transfer function, the length and width rules, and the
// code tables.
#include <gmock/gmock.h>

#include "fields/field_list.h"
#include "fields/field_builders.h"
#include "link/pc_file_types.h"
#include "link/stf_requests.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the field-list fetch against scripted transfer-function replies and checks the rules that
// give a field its length, width and type code. Tests on this fixture queue replies in stf, call
// FetchFieldList on the linked client, then compare the list, the request log and the host's
// messages. The order matters at the end: FreeFieldList has to run before liveBlocks is expected
// to be empty. The FieldRules and TypeMaps tests need no link and call the functions directly.
class FieldListTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // The fetch test expects this name upper-cased and blank-padded to eight characters, so
        // sys1 becomes SYSTEM(SYS1    ).
        host.Set(40, std::string("sys1"));
        client = ClientWithLink();
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // client unchecked.
        ASSERT_NE(client, nullptr);
    }
    // The name is the eight bytes at offset 3 and has no terminator, hence the explicit count;
    // padding blanks stay in the result. A null list gives an empty vector.
    std::vector<std::string> Names(const FieldDescription* list) {
        std::vector<std::string> names;
        for (; list; list = list->next) {
            names.emplace_back(reinterpret_cast<const char*>(list->description + 3), 8);
        }
        return names;
    }
    TransferClient* client = nullptr;
};

TEST_F(FieldListTest, FetchAsksUntilEndOfDataAndKeepsRecordOrder) {
    FieldDescription name = Field(kFieldCharacter, 20, 0, "NAME");
    FieldDescription amount = Field(kFieldZoned, 7, 2, "AMOUNT");
    stf.Then({0, {}, WireBytes(name), {}, {}})
        .Then({0, {}, WireBytes(amount), {}, {}})
        .ThenCode(kReturnEndOfData);

    FieldDescription* list = FetchFieldList(*client);

    EXPECT_THAT(Names(list), ElementsAre("NAME    ", "AMOUNT  "));
    // 20 character bytes plus 7 zoned bytes.
    EXPECT_EQ(FieldListRecordLength(*client, list), 27);
    // Two requests brought a description and the third brought the end-of-data code, which is a
    // normal end and so leaves no message.
    ASSERT_EQ(stf.log.size(), 3u);
    for (const StfRequestLog& request : stf.log) {
        EXPECT_EQ(request.code, kRequestFieldDescriptions);
        EXPECT_EQ(request.dataLength, 0);
        EXPECT_EQ(request.systemClause, "SYSTEM(SYS1    )");
        EXPECT_EQ(request.flag, 0);
    }
    EXPECT_THAT(host.Messages(), IsEmpty());
    FreeFieldList(*client, list);
    EXPECT_TRUE(host.liveBlocks.empty());
}

TEST_F(FieldListTest, EndOfDataAtOnceGivesNoListAndLengthZero) {
    stf.ThenCode(kReturnEndOfData);
    FieldDescription* list = FetchFieldList(*client);
    EXPECT_EQ(list, nullptr);
    // A null list is valid input here and sums to zero.
    EXPECT_EQ(FieldListRecordLength(*client, list), 0);
    EXPECT_THAT(host.Messages(), IsEmpty());
}

TEST_F(FieldListTest, ShortDescriptionIsZeroFilledAndLongOneIsCutToTheRecord) {
    // The name fills bytes 3 to 10, so ten bytes stop one short of its end. Byte 10 must then read
    // as zero and not as the blank that was cut off.
    std::string shortOne = WireBytes(Field(kFieldCharacter, 5, 0, "AB")).substr(0, 10);
    // The filler is nonzero so that a copy running past the record could show up in next or
    // columnWidth, both checked below.
    std::string longOne = WireBytes(Field(kFieldPacked, 4, 2, "CD")) + std::string(20, '\xEE');
    stf.Then({0, {}, shortOne, {}, {}}).Then({0, {}, longOne, {}, {}}).ThenCode(kReturnEndOfData);

    FieldDescription* list = FetchFieldList(*client);

    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(list->description), 10), shortOne);
    for (size_t i = 10; i < kFieldDescriptionSize; ++i) EXPECT_EQ(list->description[i], 0) << i;
    FieldDescription* second = list->next;
    EXPECT_EQ(WireBytes(*second), longOne.substr(0, kFieldDescriptionSize));
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(second->columnWidth, 0);
    FreeFieldList(*client, list);
}

TEST_F(FieldListTest, RefusedAllocationReports4001AndKeepsTheShorterList) {
    for (int i = 0; i < 3; ++i) {
        stf.Then({0, {}, WireBytes(Field(kFieldCharacter, 4, 0, "F")), {}, {}});
    }
    stf.ThenCode(kReturnEndOfData);
    // The count restarts here so that failAt is measured from the start of the fetch and not from
    // allocations made in SetUp.
    faults.count = 0;
    faults.failAt = 2;  // the second node

    FieldDescription* list = FetchFieldList(*client);

    EXPECT_THAT(Names(list), ElementsAre("F       "));
    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4001, 48, 1)"));
    EXPECT_THAT(host.CallsTo({"StateReportError", "StateEndReport"}),
                ElementsAre("StateReportError(81, 4001)", "StateEndReport(81)"));
    // The second description had already arrived when its node was refused, so two requests are
    // logged although a third field was queued. The first node stays a complete list that the
    // caller still has to free.
    EXPECT_EQ(stf.log.size(), 2u);  // the fetch stopped there
    FreeFieldList(*client, list);
    EXPECT_TRUE(host.liveBlocks.empty());
}

TEST_F(FieldListTest, TransferFunctionErrorIsReportedAndEndsTheFetch) {
    // The slot that carries a field record in the first reply carries the host's text in the
    // second. With a nonzero code that text must go into the message and not become a list node.
    stf.Then({0, {}, WireBytes(Field(kFieldCharacter, 4, 0, "F")), {}, {}})
        .Then({0x2001, {}, "host says no", {}, {}});

    FieldDescription* list = FetchFieldList(*client);

    EXPECT_THAT(Names(list), ElementsAre("F       "));
    EXPECT_THAT(host.Messages(),
                ElementsAre("MessageByIdCodeText(7, 256, 4408, 48, 1, 0x2001, \"text 506\", "
                            "\"host says no\")"));
    FreeFieldList(*client, list);
}

struct RuleCase {
    const char* what;
    FieldDescription field;
    uint16_t byteLength;
    uint16_t width;
    // -1 marks kinds without decimals; hex is not among them and gives 0.
    int16_t decimals;
};

TEST(FieldRules, LengthAndWidthOfEveryKind) {
    // Zoned width is the digits, a sign and, with decimals, a point: 7,2 gives 7+1+1 = 9. Packed
    // holds two digits a byte less the sign nibble, so 4 bytes are 7 digits and 4,2 also gives 9.
    // Binary is 11 wide up to four bytes and 20 for eight, whatever its decimals. Hex takes two
    // characters a byte.
    const RuleCase cases[] = {
        {"zoned 7,2", Field(kFieldZoned, 7, 2), 7, 9, 2},
        {"zoned 5,0", Field(kFieldZoned, 5, 0), 5, 6, 0},
        {"packed 4,2", Field(kFieldPacked, 4, 2), 4, 9, 2},
        {"packed 4,0", Field(kFieldPacked, 4, 0), 4, 8, 0},
        {"packed 16,0 (31 digits)", Field(kFieldPacked, 16, 0), 16, 32, 0},
        {"binary 4,0", Field(kFieldBinary, 4, 0), 4, 11, 0},
        {"binary 4,3", Field(kFieldBinary, 4, 3), 4, 11, 3},
        {"binary halfword", Field(kFieldBinary, 2, 0), 2, 11, 0},
        {"binary doubleword", Field(kFieldBinary, 8, 5), 8, 20, 5},
        {"hex 300", Field(kFieldHex, 300), 300, 600, 0},
        {"character 20", Field(kFieldCharacter, 20), 20, 20, -1},
        {"character 300", Field(kFieldCharacter, 300), 300, 300, -1},
        {"date 10", Field(kFieldDate, 10), 10, 10, -1},
        {"time 8", Field(kFieldTime, 8), 8, 8, -1},
        {"timestamp 26", Field(kFieldTimestamp, 26), 26, 26, -1},
        {"type 7", Field(7, 12), 12, 12, -1},
    };
    for (const RuleCase& c : cases) {
        // No case expects 99, so a function that leaves its output argument unset is caught. It is
        // set again before the second call because the first has overwritten it.
        int16_t decimals = 99;
        EXPECT_EQ(FieldByteLength(c.field, decimals), c.byteLength) << c.what;
        EXPECT_EQ(decimals, c.decimals) << c.what;
        decimals = 99;
        EXPECT_EQ(FieldDisplayWidth(c.field, decimals), c.width) << c.what;
        EXPECT_EQ(decimals, c.decimals) << c.what;
    }
}

TEST(FieldRules, RecordLengthSumsInSixteenBits) {
    std::vector<FieldDescription> fields = {Field(kFieldCharacter, 0xFFF0), Field(kFieldZoned, 7, 2),
                                            Field(kFieldHex, 0x20)};
    TransferClient client{};
    // 65520 + 7 + 32 = 65559, which wraps to 23.
    EXPECT_EQ(FieldListRecordLength(client, Linked(fields)), (0xFFF0 + 7 + 0x20) & 0xFFFF);
}

TEST(TypeMaps, FirstRowWinsAndCodeZeroNeverMatches) {
    // Type 0 has more than one code: 8 reads back as type 0, yet writing type 0 gives 1 because
    // that row comes first. As 0 is a real result, a miss has to be -1.
    EXPECT_EQ(DescriptionCodeOfType(0), 1);
    EXPECT_EQ(TypeOfDescriptionCode(8), 0);
    EXPECT_EQ(TypeOfDescriptionCode(98), 5);
    EXPECT_EQ(TypeOfDescriptionCode(9), -1);
    EXPECT_EQ(TypeOfDescriptionCode(0), -1);
    for (TypeMapTable table : {TimeFormatMap, TimeSeparatorMap, DateFormatMap,
                               DateSeparatorMap, DecimalSeparatorMap, TextFieldTypeMap,
                               FixedFieldTypeMap, RawFieldTypeMap}) {
        EXPECT_EQ(MapCodeToValue(table, 0), -1);
    }
    // What a writer puts for each PC file type.
    const int16_t written[] = {1, 3, 99, 2, 6, 98};
    for (uint16_t type = 0; type < 6; ++type) {
        EXPECT_EQ(DescriptionCodeOfType(type), written[type]) << type;
    }
}

TEST(TypeMaps, FieldTypeMapsCoverTheCharacterFormsAndNothingElse) {
    struct Row {
        uint16_t hostType;
        int16_t text, fixed, raw;
    };
    // Host types 0, 1, 3 and 4 share text code 2 but keep separate fixed codes, while 11 to 13
    // behave like type 2 in all three maps. Types 7 and 14 have no row and give -1.
    const Row rows[] = {{0, 2, 3, 3},   {1, 2, 4, 4},   {2, 1, 1, 10},  {3, 2, 5, 11},
                        {4, 2, 6, 12},  {11, 1, 1, 10}, {12, 1, 1, 10}, {13, 1, 1, 10},
                        {7, -1, -1, -1}, {14, -1, -1, -1}};
    for (const Row& row : rows) {
        EXPECT_EQ(MapValueToCode(TextFieldTypeMap, row.hostType), row.text) << row.hostType;
        EXPECT_EQ(MapValueToCode(FixedFieldTypeMap, row.hostType), row.fixed) << row.hostType;
        EXPECT_EQ(MapValueToCode(RawFieldTypeMap, row.hostType), row.raw) << row.hostType;
    }
}

TEST(TypeMaps, KeywordsFollowTheRowsAndDefaultToDft) {
    // Separator keywords carry their own apostrophes. DFT is also the answer between known values:
    // time separator 3 gives it although 5 still gives NUL.
    EXPECT_STREQ(TimeFormatKeyword(3), "HMS");
    EXPECT_STREQ(TimeFormatKeyword(0), "DDS");
    EXPECT_STREQ(TimeFormatKeyword(7), "DFT");
    EXPECT_STREQ(TimeSeparatorKeyword(1), "':'");
    EXPECT_STREQ(TimeSeparatorKeyword(3), "DFT");
    EXPECT_STREQ(TimeSeparatorKeyword(5), "NUL");
    EXPECT_STREQ(DateFormatKeyword(9), "YMD");
    EXPECT_STREQ(DateFormatKeyword(10), "DFT");
    EXPECT_STREQ(DateSeparatorKeyword(7), "'/'");
    EXPECT_STREQ(DateSeparatorKeyword(1), "DFT");
    EXPECT_STREQ(DateSeparatorKeyword(0xFFFF), "DFT");
}

}  // namespace
}  // namespace vxfrpcs::test
