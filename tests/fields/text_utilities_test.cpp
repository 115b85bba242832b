// TEXTTONUMERIC's syntax and range checks, and ADDSTRINGTOLIST's growth of its block.
#include <gmock/gmock.h>

#include <string>

#include "fields/text_utilities.h"
#include "support/library_fixture.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;

// Runs TEXTTONUMERIC over a table of texts, widths and signs, then calls ADDSTRINGTOLIST
// repeatedly on one growing block. The list tests share the fixture's pointer, capacity and used
// count: a call takes all three, updates the counters and returns the block, which the test stores
// for the next call. A list is zero-terminated texts followed by one closing zero, in a block
// sized in steps of 1024 bytes. The tests compare the block's bytes, the counters and the host's
// recorded memory calls.
struct NumberCase {
    const char* text;
    uint8_t bits;
    int16_t isSigned;
    uint16_t status;
    uint32_t value;  // checked for status 0
};

// Status 1 is a syntax error and 2 a value outside the width. A leading 0 means octal, so 010 is 8
// and 08 is an error. Widths 8 and 16 are range-checked, while 32 clamps to its limit with status
// 0: signed 99999999999 gives 2147483647. An unsigned -1 is out of range at 16 bits but wraps to
// 0xFFFFFFFF at 32.
TEST(TextToNumeric, SyntaxAndRanges) {
    const NumberCase cases[] = {
        {"255", 8, 0, 0, 255},
        {"256", 8, 0, 2, 0},
        {"0x1F", 8, 0, 0, 31},
        {"0X1f", 8, 0, 0, 31},
        {"010", 8, 0, 0, 8},
        {"0", 8, 0, 0, 0},
        {"08", 8, 0, 1, 0},
        {"5a", 8, 0, 1, 0},
        {"0x", 8, 0, 1, 0},
        {"0xG", 8, 0, 1, 0},
        {"+5", 8, 0, 1, 0},
        {" 5", 8, 0, 1, 0},
        {"5 ", 8, 0, 1, 0},
        {"", 8, 0, 1, 0},
        {"-", 8, 0, 1, 0},
        {"--5", 8, 0, 1, 0},
        {"-128", 8, 1, 0, static_cast<uint32_t>(-128)},
        {"127", 8, 1, 0, 127},
        {"128", 8, 1, 2, 0},
        {"-129", 8, 1, 2, 0},
        {"32768", 16, 1, 2, 0},
        {"-32768", 16, 1, 0, static_cast<uint32_t>(-32768)},
        {"65535", 16, 0, 0, 65535},
        {"65536", 16, 0, 2, 0},
        {"-1", 16, 0, 2, 0},
        {"-1", 32, 0, 0, 0xFFFFFFFFu},
        {"-0x10", 32, 0, 0, 0xFFFFFFF0u},
        {"4294967295", 32, 0, 0, 0xFFFFFFFFu},
        {"4294967296", 32, 0, 0, 0xFFFFFFFFu},
        {"-4294967296", 32, 0, 0, 0xFFFFFFFFu},
        {"99999999999", 32, 1, 0, 2147483647u},
        {"-99999999999", 32, 1, 0, static_cast<uint32_t>(-2147483647)},
        {"300", 0, 0, 0, 300},  // widths other than 8 and 16 are unchecked
    };
    for (const NumberCase& c : cases) {
        // The marker value shows that a refused text leaves the caller's result unwritten.
        uint32_t result = 0xDEADBEEF;
        EXPECT_EQ(TEXTTONUMERIC(c.bits, c.isSigned, c.text, &result), c.status) << c.text;
        EXPECT_EQ(result, c.status == 0 ? c.value : 0xDEADBEEF) << c.text;
    }
}

TEST(TextToNumeric, SixHundredDigitsAreReadAsTheirFirst510) {
    std::string digits(600, '9');
    uint32_t result = 0;
    EXPECT_EQ(TEXTTONUMERIC(32, 0, digits.c_str(), &result), 0);
    EXPECT_EQ(result, 0xFFFFFFFFu);
    // The same digits are refused at 8 bits, where the range is checked instead of clamped.
    EXPECT_EQ(TEXTTONUMERIC(8, 0, digits.c_str(), &result), 2);
    // Past the 510th character nothing is read, not even a letter.
    std::string tail = std::string(510, '0') + "x";
    EXPECT_EQ(TEXTTONUMERIC(8, 0, tail.c_str(), &result), 0);
    EXPECT_EQ(result, 0u);
}

class AddStringToList : public LibraryTest {
protected:
    // Copies by count, as the zeros between texts would end an ordinary C string copy; size must
    // stay within the block.
    std::string Block(size_t size) const { return std::string(list, size); }
    char* list = nullptr;
    uint16_t capacity = 0;
    // Counts texts with their terminators but not the closing zero: "AB" gives 3, and "CDE" after
    // it 7.
    uint16_t used = 0;
    void TearDown() override {
        // The list is null when a test stored no block, so there is nothing to give back to the
        // host.
        if (list) host.MemFree(list);
        LibraryTest::TearDown();
    }
};

TEST_F(AddStringToList, FirstTextAllocatesOneStep) {
    list = ADDSTRINGTOLIST(list, &capacity, &used, "AB");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(capacity, 1024);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(Block(4), std::string("AB\0\0", 4));
    EXPECT_THAT(host.CallsTo({"MemAlloc", "MemRealloc"}), ElementsAre("MemAlloc(1024, 0)"));

    // The new text starts at offset 3, over the old closing zero, and a new closing zero is
    // written at offset 7.
    list = ADDSTRINGTOLIST(list, &capacity, &used, "CDE");
    EXPECT_EQ(used, 7);
    EXPECT_EQ(Block(8), std::string("AB\0CDE\0\0", 8));
}

// An empty text would put a zero where the list's end is read, so it adds no entry and allocates
// nothing, even when there is no list yet.
TEST_F(AddStringToList, EmptyOrNullTextChangesNothing) {
    list = ADDSTRINGTOLIST(list, &capacity, &used, "AB");
    char* before = list;
    host.ClearCalls();
    EXPECT_EQ(ADDSTRINGTOLIST(list, &capacity, &used, ""), before);
    EXPECT_EQ(ADDSTRINGTOLIST(list, &capacity, &used, nullptr), before);
    EXPECT_EQ(capacity, 1024);
    EXPECT_EQ(used, 3);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(ADDSTRINGTOLIST(nullptr, &capacity, &used, ""), nullptr);
}

TEST_F(AddStringToList, LastTwoBytesAreUsedBeforeGrowing) {
    std::string filler(1020, 'f');
    list = ADDSTRINGTOLIST(list, &capacity, &used, filler.c_str());
    ASSERT_EQ(used, 1021);
    list = ADDSTRINGTOLIST(list, &capacity, &used, "x");
    EXPECT_EQ(capacity, 1024);  // text, terminator and closing zero fill the block exactly
    EXPECT_EQ(used, 1023);
    EXPECT_EQ(list[1023], '\0');

    host.ClearCalls();
    // 1023 used, two for "y" and its terminator and one closing zero make 1026, so the block grows
    // by one step.
    list = ADDSTRINGTOLIST(list, &capacity, &used, "y");
    EXPECT_EQ(capacity, 2048);
    EXPECT_EQ(used, 1025);
    EXPECT_THAT(host.CallsTo({"MemAlloc", "MemRealloc"}), ElementsAre("MemRealloc(2048)"));
    EXPECT_EQ(Block(1026).substr(1021), std::string("x\0y\0\0", 5));
}

TEST_F(AddStringToList, LongTextGrowsByAsManyStepsAsItNeedsInOneCall) {
    std::string text(3000, 't');
    // 3000 characters, the terminator and the closing zero need 3002 bytes, which rounds up to
    // three steps.
    list = ADDSTRINGTOLIST(list, &capacity, &used, text.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(capacity, 3072);
    EXPECT_EQ(used, 3001);
    EXPECT_EQ(std::string(list), text);
    EXPECT_EQ(list[3001], '\0');
}

TEST_F(AddStringToList, RefusedMemoryGivesNullAndLeavesTheCountersAsTheyWere) {
    list = ADDSTRINGTOLIST(list, &capacity, &used, std::string(1020, 'f').c_str());
    // With the count reset, the next allocation is the one refused; the one after it succeeds, as
    // the retry below relies on.
    faults.count = 0;
    faults.failAt = 1;
    // The null is not stored in list: the old block is still owned here, and the retry and
    // TearDown need its pointer.
    EXPECT_EQ(ADDSTRINGTOLIST(list, &capacity, &used, "toolong"), nullptr);
    // The block was not grown, so the capacity must not claim it was.
    EXPECT_EQ(capacity, 1024);
    EXPECT_EQ(used, 1021);
    list = ADDSTRINGTOLIST(list, &capacity, &used, "toolong");
    EXPECT_EQ(capacity, 2048);
    EXPECT_EQ(used, 1029);
}

TEST_F(AddStringToList, AListThatTheCountersCannotDescribeIsRefused) {
    std::string big(60000, 'b');
    list = ADDSTRINGTOLIST(list, &capacity, &used, big.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(capacity, 60416);
    host.ClearCalls();
    std::string more(5000, 'm');
    // This would need 60001 + 5001 + 1 = 65003 bytes, or 64 steps. That is 65536, one more than a
    // uint16_t capacity can hold, so the call is refused before any memory is requested.
    EXPECT_EQ(ADDSTRINGTOLIST(list, &capacity, &used, more.c_str()), nullptr);
    EXPECT_EQ(capacity, 60416);
    EXPECT_EQ(used, 60001);
    EXPECT_TRUE(host.CallsTo({"MemAlloc", "MemRealloc"}).empty());
    // What still fits is taken, up to the largest whole-step block.
    std::string last(64512 - 60001 - 2, 'l');
    list = ADDSTRINGTOLIST(list, &capacity, &used, last.c_str());
    ASSERT_NE(list, nullptr);
    // 63 steps, the most the counter can hold; 60001 + 4509 characters + 1 terminator leaves used
    // at 64511.
    EXPECT_EQ(capacity, 64512);
    EXPECT_EQ(used, 64511);  // the closing zero takes the block's last byte
}

}  // namespace
}  // namespace vxfrpcs::test
