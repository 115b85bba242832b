// The receive's text display: the creation record, the column heading with its widths and
// limits, and the paging handshake as the user meets it (more, close) through the host's yields.
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <vector>

#include "receive/receive_display.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A field description as the transfer function sends it.
FieldDescription Field(uint8_t type, uint16_t length, uint8_t decimals, const std::string& name) {
    // Value initialisation leaves next null and columnWidth 0. The last field of a linked list
    // relies on the null, and the forty-first column below is expected to keep its 0.
    FieldDescription field{};
    field.description[0] = type;
    // Types 1, 3 and 4 carry a one-byte length followed by the decimal places. The others use both
    // bytes for a 16-bit length, low byte first: 300 becomes 0x2C, 0x01, and decimals is ignored.
    if (type == 1 || type == 3 || type == 4) {
        field.description[1] = static_cast<uint8_t>(length);
        field.description[2] = decimals;
    } else {
        field.description[1] = static_cast<uint8_t>(length & 0xFF);
        field.description[2] = static_cast<uint8_t>(length >> 8);
    }
    // The name has no terminator, so the unused part must be blank. A name longer than
    // kFieldNameSize is cut by copy.
    std::memset(field.description + kFieldNameOffset, ' ', kFieldNameSize);
    name.copy(reinterpret_cast<char*>(field.description + kFieldNameOffset), kFieldNameSize);
    return field;
}

// Links the fields into a list, in order.
FieldDescription* Linked(std::vector<FieldDescription>& fields) {
    // Writing i + 1 < size() keeps an empty vector out of the loop, where size() - 1 would wrap
    // around. The links point into the vector's own storage, so it must not grow or be copied from
    // once linked.
    for (size_t i = 0; i + 1 < fields.size(); ++i) fields[i].next = &fields[i + 1];
    return fields.empty() ? nullptr : &fields[0];
}

// Fixture for driving the display functions directly, without a transfer function. Tests compare
// the recorded host calls and play the user by setting client flags in host.onYield.
class ReceiveDisplayTest : public LinkedClientTest {
protected:
    void SetUp() override {
        LinkedClientTest::SetUp();
        // 0x120 is the 288 that the expected TextDisplayCreate call shows as its owner.
        client->hwndOwner = 0x120;
    }
    // The display as the user meets it: rows, the more prompt, the end.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const std::string& call : host.calls) {
            if (call.rfind("TextDisplayAppend", 0) == 0) shown.push_back("row");
            // The prompt is set after every row too, with the title. Only text 384, the more
            // prompt, marks a page end, so title prompts are left out of the result.
            if (call.rfind("TextDisplayPause", 0) == 0 && call.find("text 384") != std::string::npos) {
                shown.push_back("PAUSE");
            }
            if (call.rfind("TextDisplayEnd", 0) == 0) shown.push_back("END");
        }
        return shown;
    }
    // A receive of `rows` rows under a one-field heading, as the driver runs it.
    void Receive(int rows) {
        std::vector<FieldDescription> fields{Field(2, 4, 0, "NAME")};
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(CreateReceiveDisplay(*client), 1);
        uint16_t lineCount = 0;
        ShowColumnHeading(*client, Linked(fields), lineCount);
        EXPECT_EQ(lineCount, 2);
        // Drops the calls of the creation and heading, so Shown() sees data rows only. It also
        // removes the previous run's TextDisplayEnd, which UserReadsEverything would otherwise
        // take as the end of this one. lineCount stays at 2, so the heading still counts towards
        // the first page.
        host.ClearCalls();
        for (int row = 0; row < rows; ++row) {
            host.TextDisplayAppend(client->hTextDisplay, "row", 3);
            // Nonzero means the display is closed, and FinishDisplay is then skipped because there
            // is nothing left to wait for.
            if (PageDisplay(*client, lineCount) != 0) return;
        }
        FinishDisplay(*client);
    }
    // Plays the user: "more" at every page end, and closing the window once it has ended.
    void UserReadsEverything() {
        host.onYield = [this] {
            // The call log tells the two waits apart: before TextDisplayEnd the receive is waiting
            // at a page end, after it for the window to close. Setting the wrong flag would leave
            // that wait unsatisfied.
            if (host.CallsTo({"TextDisplayEnd"}).empty()) {
                client->moreAcknowledged = 1;
            } else {
                client->displayClosed = 1;
            }
        };
    }
};

TEST_F(ReceiveDisplayTest, CreationRecordNamesTheNotificationsAndTheClient) {
    host.texts[370] = "Received rows";
    EXPECT_EQ(CreateReceiveDisplay(*client), 1);
    EXPECT_THAT(host.calls, ElementsAre("StringLoad(370, 40)",
                                        "TextDisplayCreate(288, 7, \"Received rows\")",
                                        "StringLoad(386, 1025)"));
    // Must be an ASSERT, since the next line indexes the first record.
    ASSERT_EQ(host.displayRecords.size(), 1u);
    const TextDisplayCreateRecord& record = host.displayRecords[0];
    EXPECT_EQ(record.moreNotification, &TEXTDISPLAYMORENOTIFICATION);
    EXPECT_EQ(record.closeNotification, &TEXTDISPLAYCLOSENOTIFICATION);
    EXPECT_EQ(record.client, ToHandle(client));
    EXPECT_EQ(record.reserved1, 0);
    EXPECT_EQ(record.reserved2, 0);
    EXPECT_STREQ(record.title, "Received rows");  // still readable after the call
    EXPECT_NE(client->hTextDisplay, 0);
    EXPECT_STREQ(client->pcFileName, "text 386");
}

// A display that never existed cannot be closed by the user: nothing waits for it.
TEST_F(ReceiveDisplayTest, NoDisplayWindowReports4001AndNothingWaits) {
    // Logs the creation through the base class but answers handle 0, as a host does when no window
    // could be made.
    struct NoWindowHost : RecordingHost {
        Handle TextDisplayCreate(const TextDisplayCreateRecord* record) override {
            RecordingHost::TextDisplayCreate(record);
            return 0;
        }
    } noWindow;
    // noWindow is a local object, so the fixture's host has to be installed again before the test
    // returns. The checks in between are EXPECTs for that reason: an ASSERT could return early and
    // leave a dangling host.
    InstallHostServices(&noWindow);
    EXPECT_EQ(CreateReceiveDisplay(*client), 0);
    EXPECT_EQ(client->hTextDisplay, 0);
    EXPECT_THAT(noWindow.Messages(), ElementsAre("MessageById(7, 257, 4001, 48, 1)"));
    // One more line makes 20, a page end, where PageDisplay would normally show the more prompt
    // and wait. Without a window it must answer nonzero at once.
    uint16_t lineCount = 19;
    EXPECT_NE(PageDisplay(*client, lineCount), 0);
    FinishDisplay(*client);
    EXPECT_THAT(noWindow.CallsTo({"CmdQueuePump", "ProgressSetStatus", "TextDisplayEnd"}),
                IsEmpty());
    InstallHostServices(&host);
}

TEST_F(ReceiveDisplayTest, HeadingColumnsTakeTheWiderOfFieldAndName) {
    struct Case {
        const char* name;
        std::vector<FieldDescription> fields;
        const char* heading;
        std::vector<uint16_t> widths;
    } cases[] = {
        {"character left, numeric right",
         {Field(2, 10, 0, "NAME"), Field(3, 4, 0, "AMOUNT")},
         "NAME       AMOUNT ", {10, 6}},
        {"decimal places add one column character",
         {Field(4, 3, 2, "P"), Field(3, 5, 1, "Z")},
         "       P        Z ", {8, 8}},
        {"name wider than the field widens the column",
         {Field(2, 2, 0, "LONGNAME"), Field(1, 4, 0, "A_VERY_LONG_BINARY_FIELD_NAME")},
         "LONGNAME A_VERY_LONG_BINARY_FIELD_NAME ", {8, 29}},
        {"name stops at its first blank, at most 30 characters",
         {Field(2, 3, 0, "AB CD"), Field(2, 1, 0, std::string(30, 'N'))},
         "AB  NNNNNNNNNNNNNNNNNNNNNNNNNNNNNN ", {3, 30}},
        {"hex is numeric, date, time and timestamp are character",
         {Field(0, 4, 0, "H"), Field(11, 10, 0, "D"), Field(12, 8, 0, "T"),
          Field(13, 26, 0, "TS")},
         "       H D          T        TS                         ", {8, 10, 8, 26}},
    };
    // Not const, because linking sets next and BuildColumnHeading stores each columnWidth in the
    // fields. Every column is followed by one blank: widths 10 and 6 give a heading of 10 + 1 + 6
    // + 1 = 18 characters.
    for (Case& c : cases) {
        char buffer[kTransferBufferSize];
        uint16_t length = BuildColumnHeading(Linked(c.fields), buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), c.heading) << c.name;
        EXPECT_EQ(length, std::strlen(c.heading)) << c.name;
        std::vector<uint16_t> widths;
        for (const FieldDescription& field : c.fields) widths.push_back(field.columnWidth);
        EXPECT_EQ(widths, c.widths) << c.name;
    }
}

TEST_F(ReceiveDisplayTest, HeadingStopsAtTheFirstFieldWithoutRoom) {
    // Each field needs the larger of its width and 30, plus one, beyond the position.
    std::vector<FieldDescription> fields{Field(2, 10, 0, "A"), Field(2, 10, 0, "B"),
                                         Field(2, 1, 0, "C"), Field(2, 1, 0, "D")};
    // 77 is a marker: if it survives, the field was never laid out, not even with a width of 0.
    fields[2].columnWidth = fields[3].columnWidth = 77;
    char buffer[64];
    std::memset(buffer, 'X', sizeof buffer);
    // A starts at 0 and B at 11, where 11 + 31 = 42 is still below 53. C would start at 22 and is
    // refused although its own width is only 1, and D after it is not tried.
    EXPECT_EQ(BuildColumnHeading(Linked(fields), buffer, 53), 22);  // 22 + 30 + 1 reaches 53
    EXPECT_STREQ(buffer, "A          B          ");
    EXPECT_EQ(fields[2].columnWidth, 77);
    EXPECT_EQ(fields[3].columnWidth, 77);
    // Index 22 holds the terminator, so the blanks run from 23 to 52, the last byte of the given
    // size. The X at 53 proves that nothing is written beyond it.
    EXPECT_EQ(std::string(buffer + 23, 30), std::string(30, ' '));  // blank-filled to size
    EXPECT_EQ(buffer[53], 'X');

    // In the transfer buffer: forty columns of 100 fit, the forty-first does not.
    std::vector<FieldDescription> wide(45, Field(2, 100, 0, "W"));
    // Each column takes 100 characters and a blank, so the fortieth ends at 4040 and the
    // forty-first would need 101 more.
    EXPECT_EQ(BuildColumnHeading(Linked(wide), client->transferBuffer, kTransferBufferSize),
              40 * 101);
    EXPECT_EQ(wide[39].columnWidth, 100);
    EXPECT_EQ(wide[40].columnWidth, 0);
}

TEST_F(ReceiveDisplayTest, ShowColumnHeadingAppendsHeadingAndUnderline) {
    std::vector<FieldDescription> fields{Field(2, 10, 0, "NAME"), Field(3, 4, 0, "AMOUNT")};
    // Set by hand, without CreateReceiveDisplay, so the log holds only the heading's calls; 0x300
    // is 768 there.
    client->hTextDisplay = 0x300;
    // Starts as closed to prove that the heading resets the flag for a new display.
    client->displayClosed = 1;
    uint16_t lineCount = 0;
    ShowColumnHeading(*client, Linked(fields), lineCount);
    EXPECT_THAT(host.calls, ElementsAre("TextDisplaySetWidth(768, 20, 18)",
                                        "TextDisplayAppend(768, \"NAME       AMOUNT \")",
                                        "TextDisplayAppend(768, \"------------------\")",
                                        "StringLoad(384, 80)"));
    EXPECT_EQ(lineCount, 2);
    EXPECT_EQ(client->displayClosed, 0);
    EXPECT_EQ(client->moreAcknowledged, 1);

    host.ClearCalls();
    // Back to 0, so the 2 expected below comes from this call. An empty field list still appends
    // two lines, which keeps the page arithmetic the same.
    lineCount = 0;
    ShowColumnHeading(*client, nullptr, lineCount);
    EXPECT_THAT(host.CallsTo({"TextDisplaySetWidth", "TextDisplayAppend"}),
                ElementsAre("TextDisplaySetWidth(768, 20, 0)", "TextDisplayAppend(768, \"\")",
                            "TextDisplayAppend(768, \"\")"));
    EXPECT_EQ(lineCount, 2);
}

TEST_F(ReceiveDisplayTest, PagesHoldTheHeadingAndEighteenRowsThenTwenty) {
    struct Case {
        int rows;
        // Row numbers followed by the more prompt. The heading's 2 lines and 18 rows fill the
        // first 20, then counting restarts, giving 38 and 58. With exactly 18 rows the pause still
        // comes, although no row follows.
        std::vector<int> pausesAfter;
    } cases[] = {{0, {}}, {17, {}}, {18, {18}}, {37, {18}}, {38, {18, 38}}, {59, {18, 38, 58}}};
    UserReadsEverything();
    for (const Case& c : cases) {
        client->displayClosed = 0;
        Receive(c.rows);
        std::vector<std::string> expected;
        size_t pause = 0;
        for (int row = 1; row <= c.rows; ++row) {
            expected.push_back("row");
            if (pause < c.pausesAfter.size() && c.pausesAfter[pause] == row) {
                expected.push_back("PAUSE");
                ++pause;
            }
        }
        expected.push_back("END");
        EXPECT_THAT(Shown(), ElementsAreArray(expected)) << c.rows << " rows";
        // After every row the prompt is the title again.
        EXPECT_EQ(host.CallsTo({"TextDisplayPause"}).size(), c.rows + c.pausesAfter.size())
            << c.rows;
    }
}

TEST_F(ReceiveDisplayTest, ClosingTheWindowEndsTheReceive) {
    struct Case {
        const char* name;
        int rows;
        int closeAtRow;  // 0: at the first yield
        std::vector<std::string> shown;
    } cases[] = {
        {"closed at the page end", 30, 0,
         {"row", "row", "row", "row", "row", "row", "row", "row", "row", "row", "row", "row",
          "row", "row", "row", "row", "row", "row", "PAUSE"}},
        {"closed while a page is shown", 30, 3, {"row", "row", "row"}},
        {"closed after the last row", 2, 0, {"row", "row", "END"}},
    };
    for (const Case& c : cases) {
        client->displayClosed = 0;
        // This user never asks for more, so only the close can end a wait. With 2 rows no page
        // fills, and the first yield comes in FinishDisplay, after END.
        host.onYield = [this] { client->displayClosed = 1; };
        std::vector<FieldDescription> fields{Field(2, 4, 0, "NAME")};
        ASSERT_EQ(CreateReceiveDisplay(*client), 1);
        uint16_t lineCount = 0;
        ShowColumnHeading(*client, Linked(fields), lineCount);
        host.ClearCalls();
        bool closed = false;
        for (int row = 1; row <= c.rows && !closed; ++row) {
            host.TextDisplayAppend(client->hTextDisplay, "row", 3);
            if (row == c.closeAtRow) client->displayClosed = 1;  // the close came meanwhile
            // With closeAtRow 3 the flag is already set when the third row is paged, so the loop
            // stops there without a prompt or a yield.
            closed = PageDisplay(*client, lineCount) != 0;
        }
        if (!closed) FinishDisplay(*client);
        EXPECT_THAT(Shown(), ElementsAreArray(c.shown)) << c.name;
        // Once closed, the title prompt is not set again.
        EXPECT_NE(host.calls.back(), "TextDisplayPause(" + std::to_string(client->hTextDisplay) +
                                         ", \"text 370\")")
            << c.name;
    }
}

// The sample host pages the display without a heading: the more prompt is loaded when first
// needed, and the title is there from the creation.
TEST_F(ReceiveDisplayTest, PagingWithoutAHeadingStillShowsBothPrompts) {
    ASSERT_EQ(CreateReceiveDisplay(*client), 1);
    host.ClearCalls();
    // ShowColumnHeading normally sets these two flags; without a heading the test has to.
    client->moreAcknowledged = 1;
    client->displayClosed = 0;
    host.onYield = [this] { client->moreAcknowledged = 1; };
    uint16_t lineCount = 0;
    for (int line = 0; line < 21; ++line) ASSERT_EQ(PageDisplay(*client, lineCount), 0);
    std::vector<std::string> expected(19, "TextDisplayPause(512, \"text 370\")");
    expected.push_back("StringLoad(384, 80)");
    expected.push_back("TextDisplayPause(512, \"text 384\")");
    expected.push_back("CmdQueuePump(113, 1)");
    expected.push_back("TextDisplayPause(512, \"text 370\")");
    expected.push_back("TextDisplayPause(512, \"text 370\")");
    EXPECT_THAT(host.calls, ElementsAreArray(expected));
}

}  // namespace
}  // namespace vxfrpcs::test
