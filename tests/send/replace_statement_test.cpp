// The replace statement of a send: the field list from the description file or "*", the
// creation clause by mode and file type, quoted texts, and the refusals (no memory, no
// description, a statement too long for its field) that leave statementText as it was.
#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "send/replace_statement.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Checks the text BuildReplaceStatement leaves in the client's statementText by comparing it with
// literal strings. Each test loads a Settings value into one shared client through Apply, runs the
// build, then reads the result from the client and the recorded calls from the scripted host. The
// build also writes to the client, so settings have to be applied again before a case that depends
// on them. Refusal tests put a marker text into statementText first, which shows whether a failed
// build touched it.
constexpr const char* kDescriptionName = "/pc/cust.fdf";
// The two PCFL names become the field list "A,B" in the expected statements; PCFT 99 is what later
// gives sendFileType 2.
constexpr const char* kDescriptionAB =
    "PCFDF\r\nPCFT 99\r\nPCFO 2,1,5,2,1\r\nPCFL A 1 20\r\nPCFL B 2 9/2\r\n";

// The snapshot values a case sets; the rest stay 0 or empty.
struct Settings {
    // With 1 the field names come from the description; with 0 a source file gets "*" and a data
    // file is refused. The cases use designated initializers, which must follow the declaration
    // order of these members.
    uint16_t sendUsesDescription = 0;
    // 0 gives FILETYPE(DATA), 1 and 2 give FILETYPE(SOURCE). A description overrides the value and
    // makes it 0.
    uint16_t hostFileType = 0;
    // 0 creates file and member, 1 the member only with CRTFILE(NO), and 2 leaves the whole
    // creation clause out.
    uint16_t createMode = 0;
    // Appears as RCDLEN for type 1 when the file is created, not for type 2 or a data file. It is
    // printed as a signed 16-bit number: 32768 - 65536 gives -32768.
    uint16_t recordLength = 0;
    uint16_t publicAuthority = 0;
    // Gives REFFILE for types 0 and 2 when the file is created; type 1 ignores it, and an empty
    // name leaves the piece out.
    const char* referenceFile = "";
    const char* fileText = "";
    // Used in modes 0 and 1, whereas fileText needs mode 0 because it belongs to the file's own
    // creation.
    const char* memberText = "";
};

class ReplaceStatementTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        client = NewClient();
        ASSERT_NE(client, nullptr);
        std::strcpy(client->hostFileName, "QGPL/CUST(JAN)");
        std::strcpy(client->sendDescriptionName, kDescriptionName);
        host.files[kDescriptionName] = kDescriptionAB;
        // Drops the calls recorded during setup, so that the expectations see only what the build
        // does.
        host.ClearCalls();
    }
    // Sets every member of Settings, including those a case leaves at default, so nothing carries
    // over from the case before. The strcpy calls check no lengths: a text has to fit its client
    // field.
    void Apply(const Settings& s) {
        client->sendUsesDescription = s.sendUsesDescription;
        client->hostFileType = s.hostFileType;
        client->createMode = s.createMode;
        client->recordLength = s.recordLength;
        client->publicAuthority = s.publicAuthority;
        std::strcpy(client->referenceFile, s.referenceFile);
        std::strcpy(client->fileText, s.fileText);
        std::strcpy(client->memberText, s.memberText);
    }
    TransferClient* client = nullptr;
};

TEST_F(ReplaceStatementTest, StatementFollowsModeAndFileType) {
    struct Case {
        const char* name;
        Settings settings;
        const char* statement;
    } cases[] = {
        {"data file from a description, create both",
         {.sendUsesDescription = 1},
         "REPLACE A,B into QGPL/CUST(JAN) CRTFILE(YES) FILETYPE(DATA) PUBAUT(ALL) CRTMBR(YES) "},
        {"source file, create nothing", {.hostFileType = 1, .createMode = 2},
         "REPLACE * into QGPL/CUST(JAN) "},
        {"a description makes a source setting a data file",
         {.sendUsesDescription = 1, .hostFileType = 1, .recordLength = 92},
         "REPLACE A,B into QGPL/CUST(JAN) CRTFILE(YES) FILETYPE(DATA) PUBAUT(ALL) CRTMBR(YES) "},
        {"source file: record length, never a reference file",
         {.hostFileType = 1, .recordLength = 92, .publicAuthority = 2,
          .referenceFile = "QGPL/REF"},
         "REPLACE * into QGPL/CUST(JAN) CRTFILE(YES) FILETYPE(SOURCE) RCDLEN(92) PUBAUT(READ) "
         "CRTMBR(YES) "},
        {"file type 2: source, reference file, no record length",
         {.hostFileType = 2, .recordLength = 92, .publicAuthority = 3,
          .referenceFile = "QGPL/REF"},
         "REPLACE * into QGPL/CUST(JAN) CRTFILE(YES) FILETYPE(SOURCE) REFFILE(QGPL/REF) "
         "PUBAUT(READ/WRITE) CRTMBR(YES) "},
        {"data file with reference file and texts",
         {.sendUsesDescription = 1, .referenceFile = "Lib/Ref", .fileText = " File text ",
          .memberText = "Jan"},
         "REPLACE A,B into QGPL/CUST(JAN) CRTFILE(YES) FILETYPE(DATA) REFFILE(Lib/Ref) "
         "PUBAUT(ALL) FILETEXT(' File text ') CRTMBR(YES) MBRTEXT('Jan') "},
        {"member only: no file pieces",
         {.hostFileType = 1, .createMode = 1, .recordLength = 92, .publicAuthority = 2,
          .referenceFile = "QGPL/REF", .fileText = "f", .memberText = "m"},
         "REPLACE * into QGPL/CUST(JAN) CRTFILE(NO) CRTMBR(YES) MBRTEXT('m') "},
        {"member only without a text", {.hostFileType = 1, .createMode = 1},
         "REPLACE * into QGPL/CUST(JAN) CRTFILE(NO) CRTMBR(YES) "},
        {"record length of 32768 or more is signed",
         {.hostFileType = 1, .recordLength = 32768},
         "REPLACE * into QGPL/CUST(JAN) CRTFILE(YES) FILETYPE(SOURCE) RCDLEN(-32768) PUBAUT(ALL) "
         "CRTMBR(YES) "},
        // An apostrophe inside a text is doubled, so the host reads it as part of the text.
        {"apostrophes in the texts",
         {.hostFileType = 1, .recordLength = 80, .fileText = "Bob's file",
          .memberText = "x') CRTMBR(NO"},
         "REPLACE * into QGPL/CUST(JAN) CRTFILE(YES) FILETYPE(SOURCE) RCDLEN(80) PUBAUT(ALL) "
         "FILETEXT('Bob''s file') CRTMBR(YES) MBRTEXT('x'') CRTMBR(NO') "},
    };
    for (const Case& c : cases) {
        // Needed in each round because a build with a description resets hostFileType to 0, which
        // would otherwise reach the next case.
        Apply(c.settings);
        EXPECT_EQ(BuildReplaceStatement(*client), 1) << c.name;
        EXPECT_EQ(std::string(client->statementText), c.statement) << c.name;
        EXPECT_THAT(host.liveBlocks, IsEmpty()) << c.name;
        // The call log is not cleared between these cases, so a message from one case also fails
        // the ones after it.
        EXPECT_THAT(host.Messages(), IsEmpty()) << c.name;
    }
}

TEST_F(ReplaceStatementTest, AuthorityCodesOtherThanAllReadAndReadWriteGiveNone) {
    struct Case {
        uint16_t code;
        const char* text;
    } cases[] = {{0, "PUBAUT(ALL) "},  {1, "PUBAUT(NONE) "}, {2, "PUBAUT(READ) "},
                 {3, "PUBAUT(READ/WRITE) "}, {4, "PUBAUT(NONE) "}, {0xFFFF, "PUBAUT(NONE) "}};
    for (const Case& c : cases) {
        // Mode stays 0 here, since PUBAUT is written only when the file is created.
        Apply({.hostFileType = 1, .publicAuthority = c.code});
        // Stops at a failed build, as statementText would still hold the previous round's text.
        ASSERT_EQ(BuildReplaceStatement(*client), 1);
        EXPECT_THAT(std::string(client->statementText), HasSubstr(c.text)) << c.code;
    }
}

TEST_F(ReplaceStatementTest, DescriptionFileSetsTheSendsTypeAndOptions) {
    // Starts from type 1 so that the 0 expected below can only come from the build.
    Apply({.sendUsesDescription = 1, .hostFileType = 1});
    ASSERT_EQ(BuildReplaceStatement(*client), 1);
    EXPECT_EQ(client->hostFileType, 0);
    EXPECT_EQ(client->sendFileType, 2);  // PCFT 99
    EXPECT_EQ(client->timeFormat, 4);
    EXPECT_EQ(client->dateSeparator, 3);
    EXPECT_THAT(host.CallsTo({"MemAlloc"}), ::testing::Contains("MemAlloc(2817, 0)"));
}

TEST_F(ReplaceStatementTest, DataFileWithoutDescriptionIsRefusedBeforeAnyRequest) {
    std::strcpy(client->statementText, "EARLIER");
    // All zeros means a data file with no description, so there is no field list to name.
    Apply({});
    EXPECT_EQ(BuildReplaceStatement(*client), 0);
    EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr("4412")));
    EXPECT_STREQ(client->statementText, "EARLIER");
    EXPECT_THAT(host.liveBlocks, IsEmpty());
}

TEST_F(ReplaceStatementTest, NoFieldListBlockReports4001) {
    std::strcpy(client->statementText, "EARLIER");
    Apply({.sendUsesDescription = 1});
    // Setup may already have counted allocations; restarting at 0 makes failAt 1 mean the first
    // one of the build.
    faults.count = 0;
    faults.failAt = 1;
    EXPECT_EQ(BuildReplaceStatement(*client), 0);
    EXPECT_THAT(host.CallsTo({"StateReportError", "MessageById", "StateEndReport"}),
                ElementsAre("StateReportError(81, 4001)", "MessageById(7, 256, 4001, 48, 1)",
                            "StateEndReport(81)"));
    // The refused block is asked for before any FileCreate call.
    EXPECT_THAT(host.CallsTo({"FileCreate"}), IsEmpty());
    EXPECT_STREQ(client->statementText, "EARLIER");
}

// Every allocation of a clean build refused in turn: each ends in a report and no leak.
TEST_F(ReplaceStatementTest, EachRefusedAllocationEndsReportedWithoutLeaks) {
    Apply({.sendUsesDescription = 1, .memberText = "m"});
    faults.count = 0;
    ASSERT_EQ(BuildReplaceStatement(*client), 1);
    // The clean run measures how many allocations there are, so the loop follows the build if that
    // number changes.
    const int allocations = faults.count;
    // Without at least one allocation the loop would run no round and the test would pass without
    // checking anything.
    ASSERT_GE(allocations, 1);
    for (int refused = 1; refused <= allocations; ++refused) {
        host.ClearCalls();
        faults.count = 0;
        faults.failAt = refused;
        EXPECT_EQ(BuildReplaceStatement(*client), 0) << refused;
        EXPECT_EQ(host.CallsTo({"StateReportError"}).size(), 1u) << refused;
        EXPECT_THAT(host.liveBlocks, IsEmpty()) << refused;
    }
}

// statementText holds 1024 characters. A longer statement is refused, never cut: a cut field
// list or member name would put the data somewhere else than the user asked.
TEST_F(ReplaceStatementTest, StatementLongerThanItsFieldIsRefusedWhole) {
    // "REPLACE * into " + name + " " = 1024 with a name of 1008 characters.
    const std::string fits(1024 - 15 - 1, 'N');
    std::string manyFields = "PCFDF\r\nPCFT 99\r\n";
    // 120 names of 8 characters and 119 commas make 1079 characters, already over the limit
    // without the rest of the statement.
    for (int i = 0; i < 120; ++i) manyFields += "PCFL FIELD" + std::to_string(100 + i) + " 1 5\r\n";
    struct Case {
        const char* name;
        std::string hostFile;
        Settings settings;
        std::string description;
        bool refused;
    } cases[] = {
        {"exactly 1024", fits, {.hostFileType = 1, .createMode = 2}, kDescriptionAB, false},
        {"one over", fits + "N", {.hostFileType = 1, .createMode = 2}, kDescriptionAB, true},
        {"over in the creation clause", fits, {.hostFileType = 1, .createMode = 1},
         kDescriptionAB, true},
        {"a long field list", "QGPL/CUST", {.sendUsesDescription = 1, .createMode = 2},
         manyFields, true},
        // 950 + 84 characters; 950 + 68 would fit if the 16 apostrophes were not doubled.
        {"doubled apostrophes count", std::string(950, 'N'),
         {.hostFileType = 1, .createMode = 1, .memberText = "''''''''''''''''"},
         kDescriptionAB, true},
    };
    for (const Case& c : cases) {
        std::strcpy(client->statementText, "EARLIER");
        // string::copy adds no terminator. Without the zeros, "QGPL/CUST" would keep the tail of
        // the 1008-character name used before it.
        std::memset(client->hostFileName, 0, sizeof client->hostFileName);
        c.hostFile.copy(client->hostFileName, sizeof client->hostFileName - 1);
        host.files[kDescriptionName] = c.description;
        Apply(c.settings);
        host.ClearCalls();
        EXPECT_EQ(BuildReplaceStatement(*client), c.refused ? 0 : 1) << c.name;
        if (c.refused) {
            EXPECT_STREQ(client->statementText, "EARLIER") << c.name;
            EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4410, 48, 1)"))
                << c.name;
        } else {
            // Holds for the one accepted case; another accepted case would also have to be exactly
            // 1024 long, or this check would need its own expected length.
            EXPECT_EQ(std::strlen(client->statementText), 1024u) << c.name;
            EXPECT_THAT(host.Messages(), IsEmpty()) << c.name;
        }
        EXPECT_THAT(host.liveBlocks, IsEmpty()) << c.name;
    }
}

}  // namespace
}  // namespace vxfrpcs::test
