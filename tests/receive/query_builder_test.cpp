// The receive's query text: the tail built from the settings in the driver's two steps, the
// select statement around it, the row count request, and the refusal of a tail that would not
// fit its field.
#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "receive/query_builder.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests build a query tail from host settings 135 to 139 and check the statements made around
// it. BuildQueryText writes the tail into the client's statementText: flags 1, 0 stop after the
// where part, 0, 1 append the rest to it, and 0, 0 do both at once. BuildSelectStatement and
// CountQueryRecords use the tail already there, so a build has to come first. A build that fails
// returns 0 and leaves the earlier tail in place, which several tests check by building a known
// tail beforehand.
class QueryBuilderTest : public LinkedClientTest {
protected:
    void SetUp() override {
        LinkedClientTest::SetUp();
        SetHostFile("QGPL/CUST");
    }
    void SetHostFile(const std::string& name) {
        std::memset(client->hostFileName, 0, sizeof client->hostFileName);
        // string::copy writes no terminator. The cleared field supplies it, which is why at most
        // size - 1 characters are copied.
        name.copy(client->hostFileName, sizeof client->hostFileName - 1);
    }
    // The driver's two calls; the tail after each.
    std::pair<std::string, std::string> BuildInTwoSteps() {
        EXPECT_EQ(BuildQueryText(*client, 1, 0), 1);
        // Copied out now, because the second call extends the same buffer.
        std::string first = client->statementText;
        EXPECT_EQ(BuildQueryText(*client, 0, 1), 1);
        return {first, client->statementText};
    }
};

TEST(TrimBlanks, OnlyBlanksAreTrimmedAndCaseStays) {
    struct Case {
        const char* text;
        const char* leading;
        const char* trailing;
    } cases[] = {
        {"  Ab c  ", "Ab c  ", "  Ab c"},
        {"     ", "", ""},
        {"", "", ""},
        {"\tx \t", "\tx \t", "\tx \t"},
        {" \tx", "\tx", " \tx"},
    };
    for (const Case& c : cases) {
        // Trimming works in place, so each function gets its own writable copy of the text.
        char leading[16];
        char trailing[16];
        std::strcpy(leading, c.text);
        std::strcpy(trailing, c.text);
        TrimLeadingBlanks(leading);
        TrimTrailingBlanks(trailing);
        EXPECT_STREQ(leading, c.leading) << '"' << c.text << '"';
        EXPECT_STREQ(trailing, c.trailing) << '"' << c.text << '"';
    }
}

TEST_F(QueryBuilderTest, TailFollowsTheConditionSettings) {
    struct Case {
        const char* name;
        // By key: 135 is the condition, 136 group by, 137 order by, 138 the leading condition and
        // 139 having. The clauses don't follow key order: 138 comes before 135, and 139 before
        // 137.
        std::map<uint16_t, std::string> settings;  // 135 to 139
        const char* afterWhere;                    // after the first call
        const char* tail;                          // after the second
    } cases[] = {
        {"nothing set", {}, " from QGPL/CUST ", " from QGPL/CUST "},
        {"blank condition", {{135, "    "}}, " from QGPL/CUST ", " from QGPL/CUST "},
        {"condition trimmed, inner blanks kept",
         {{135, "  Name = 'A  B'  and  x=1  "}},
         " from QGPL/CUST  where Name = 'A  B'  and  x=1",
         " from QGPL/CUST  where Name = 'A  B'  and  x=1"},
        {"leading condition alone", {{138, "a>1"}, {135, " "}},
         " from QGPL/CUST  where a>1", " from QGPL/CUST  where a>1"},
        {"leading condition of blanks is still present", {{138, "  "}},
         " from QGPL/CUST  where   ", " from QGPL/CUST  where   "},
        {"leading condition untrimmed, then the condition in parentheses",
         {{138, " a>1 "}, {135, " b<2 "}},
         " from QGPL/CUST  where  a>1  and (b<2)", " from QGPL/CUST  where  a>1  and (b<2)"},
        {"group by without having", {{136, " dept "}},
         " from QGPL/CUST ", " from QGPL/CUST  group by dept"},
        {"having without group by", {{139, "count(*)>2"}},
         " from QGPL/CUST ", " from QGPL/CUST  having count(*)>2"},
        {"every part, case unchanged",
         {{138, "Cty='x'"}, {135, "Zip>1"}, {136, "Cty"}, {139, "Sum(Bal)>0"}, {137, "cty DESC"}},
         " from QGPL/CUST  where Cty='x' and (Zip>1)",
         " from QGPL/CUST  where Cty='x' and (Zip>1) group by Cty having Sum(Bal)>0 order by "
         "cty DESC"},
    };
    for (const Case& c : cases) {
        // Without this, settings of the previous case would leak into one that leaves them unset.
        host.ClearStrings();
        for (const auto& [setting, text] : c.settings) host.Set(setting, text);
        auto [afterWhere, tail] = BuildInTwoSteps();
        EXPECT_EQ(afterWhere, c.afterWhere) << c.name;
        EXPECT_EQ(tail, c.tail) << c.name;
        // One call with both flags off builds the same tail.
        EXPECT_EQ(BuildQueryText(*client, 0, 0), 1);
        // The tail from the two steps was still in the buffer, so a call with both flags off must
        // start over rather than append.
        EXPECT_EQ(std::string(client->statementText), c.tail) << c.name;
    }
}

// The group, having and order settings must not be read yet. Both where settings pass through one
// block of 221 bytes, one more than the limit of 220 given to each read.
TEST_F(QueryBuilderTest, FirstCallReadsOnlyTheWhereSettingsIntoOneWorkBlock) {
    host.Set(138, "a=1");
    ASSERT_EQ(BuildQueryText(*client, 1, 0), 1);
    EXPECT_THAT(host.CallsTo({"MemAlloc", "MemFree", "StateGetString"}),
                ElementsAre("MemAlloc(221, 0)", "StateGetString(81, 138, 220)",
                            "StateGetString(81, 135, 220)", "MemFree()"));
    EXPECT_THAT(host.liveBlocks, IsEmpty());
}

TEST_F(QueryBuilderTest, SelectStatementTrimsTheColumnListInTheSnapshot) {
    struct Case {
        const char* columns;
        const char* statement;
    } cases[] = {
        {"", "select *  from QGPL/CUST "},
        {"   ", "select *  from QGPL/CUST "},
        {"  Name, city  ", "select Name, city from QGPL/CUST "},
    };
    ASSERT_EQ(BuildQueryText(*client, 0, 0), 1);
    for (const Case& c : cases) {
        std::strcpy(client->selectColumns, c.columns);
        BuildSelectStatement(*client);
        EXPECT_STREQ(client->transferBuffer, c.statement) << '"' << c.columns << '"';
    }
    // The trimming changes the client's own column list, not a copy, so later readers see it
    // without the outer blanks.
    EXPECT_STREQ(client->selectColumns, "Name, city");
}

TEST_F(QueryBuilderTest, CountSendsTheCountQueryAndReadsTheFirstFourBytes) {
    struct Case {
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end. The count is read high byte first: 00 00 01 2C is 1 * 256 + 44 = 300, and FF 00 00
        // 01 must stay a large unsigned number.
        std::string data;
        uint32_t count;
    } cases[] = {
        {std::string("\x00\x00\x01\x2C", 4), 300},
        {std::string("\x00\x00\x00\x00", 4), 0},
        {std::string("\x01\x02\x03\x04", 4), 0x01020304},
        {std::string("\xFF\x00\x00\x01", 4), 0xFF000001},
    };
    // The system name is sent in upper case and padded to eight characters, as the expected SYSTEM
    // clause shows.
    host.Set(40, "as1");
    host.Set(135, "x=1");
    ASSERT_EQ(BuildQueryText(*client, 1, 0), 1);
    for (const Case& c : cases) {
        stf.log.clear();
        // Two replies are queued because a count takes two requests: the first answers the query
        // text, the second carries the data.
        stf.ThenCode(0).Then({0, c.data, {}, {}, {}});
        EXPECT_EQ(CountQueryRecords(*client), c.count);
        EXPECT_THAT(stf.Requests(),
                    ElementsAre("1 select count(*) from QGPL/CUST  where x=1 | SYSTEM(AS1     ) | 0",
                                "3 | <none> | 0"));
    }
    EXPECT_THAT(host.Messages(), IsEmpty());
}

TEST_F(QueryBuilderTest, FailedCountRequestIsReportedWithItsContextAndCountsZero) {
    struct Case {
        const char* name;
        std::vector<uint16_t> codes;
        size_t requests;
    } cases[] = {
        {"text rejected", {0x2001}, 1},
        {"data failed", {0, 0x2001}, 2},
    };
    ASSERT_EQ(BuildQueryText(*client, 1, 0), 1);
    for (const Case& c : cases) {
        stf.log.clear();
        host.ClearCalls();
        for (uint16_t code : c.codes) stf.ThenCode(code);
        // Zero is also a valid count, so only the message tells a failure from an empty result.
        EXPECT_EQ(CountQueryRecords(*client), 0u) << c.name;
        // A rejected text ends the exchange after one request; the data is asked for only once the
        // text is accepted.
        EXPECT_EQ(stf.log.size(), c.requests) << c.name;
        EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdCodeName(7, 256, 4406, 48, 1, "
                                                 "\"text 355\", 0x2001, \"text 506\")"))
            << c.name;
    }
}

TEST_F(QueryBuilderTest, NoWorkBlockReports4001AndLeavesTheTail) {
    ASSERT_EQ(BuildQueryText(*client, 0, 0), 1);
    host.ClearCalls();
    faults.count = 0;
    // Makes the first allocation after the counter reset fail, which is the work block.
    faults.failAt = 1;
    EXPECT_EQ(BuildQueryText(*client, 0, 0), 0);
    EXPECT_STREQ(client->statementText, " from QGPL/CUST ");
    // StateGetString is in the filter but not in the expected calls: no setting may be read once
    // the block is missing.
    EXPECT_THAT(host.CallsTo({"StateReportError", "MessageById", "StateEndReport", "StateGetString"}),
                ElementsAre("StateReportError(81, 4001)", "MessageById(7, 257, 4001, 48, 1)",
                            "StateEndReport(81)"));
}

// The tail holds 1024 characters. One that would be longer is refused, never cut: a cut
// condition would select other rows than the user asked for.
TEST_F(QueryBuilderTest, TailLongerThanItsFieldIsRefusedWhole) {
    const std::string condition(219, 'c');
    // " from " + name + " " + " where " + 219 = 1024 exactly with a name of 791 characters.
    const std::string fits(1024 - 6 - 1 - 7 - 219, 'N');
    struct Case {
        const char* name;
        std::string hostFile;
        uint16_t stopAfterWhere, whereDone;
        std::map<uint16_t, std::string> settings;
        bool refused;
    } cases[] = {
        {"exactly 1024", fits, 1, 0, {{135, condition}}, false},
        {"one over", fits + "N", 1, 0, {{135, condition}}, true},
        {"over in the appended part", fits, 0, 0, {{135, condition}, {137, "x"}}, true},
        {"every setting at its longest", "F", 0, 0,
         {{138, condition}, {135, condition}, {136, condition}, {139, condition},
          {137, condition}},
         true},
    };
    // Each case first builds a short tail for BEFORE, then switches to its own file name. A
    // refused build can then be recognised by the old tail still standing. In the last case the
    // five settings alone take 5 * 219 = 1095 characters, more than the field holds.
    for (const Case& c : cases) {
        host.ClearStrings();
        for (const auto& [setting, text] : c.settings) host.Set(setting, text);
        SetHostFile("BEFORE");
        ASSERT_EQ(BuildQueryText(*client, 1, 0), 1);
        SetHostFile(c.hostFile);
        host.ClearCalls();
        EXPECT_EQ(BuildQueryText(*client, c.stopAfterWhere, c.whereDone), c.refused ? 0 : 1)
            << c.name;
        EXPECT_EQ(std::strlen(client->statementText) <= 1024, true) << c.name;
        if (c.refused) {
            // The 13 characters are " from " (6), BEFORE (6) and the closing blank.
            EXPECT_EQ(std::string(client->statementText).substr(0, 13), " from BEFORE ") << c.name;
            EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 257, 4410, 48, 1)")) << c.name;
        } else {
            EXPECT_EQ(std::strlen(client->statementText), 1024u) << c.name;
            EXPECT_THAT(host.Messages(), IsEmpty()) << c.name;
        }
        // The work block has to be freed on the refusal path as well.
        EXPECT_THAT(host.liveBlocks, IsEmpty()) << c.name;
    }
}

TEST_F(QueryBuilderTest, AppendingToAFullTailIsRefusedAndKeepsTheWherePart) {
    const std::string condition(219, 'c');
    SetHostFile(std::string(1024 - 6 - 1 - 7 - 219, 'N'));
    host.Set(135, condition);
    ASSERT_EQ(BuildQueryText(*client, 1, 0), 1);
    const std::string whereOnly = client->statementText;
    host.Set(136, "g");
    // The where part already fills all 1024 characters, so even a one-letter group by cannot be
    // added. The append must be refused before any of it is written, or the tail kept from the
    // first call would be damaged.
    EXPECT_EQ(BuildQueryText(*client, 0, 1), 0);
    EXPECT_EQ(std::string(client->statementText), whereOnly);
}

}  // namespace
}  // namespace vxfrpcs::test
