// The request operation, the SYSTEM clause, and how each failing return code reaches the user.
#include <gmock/gmock.h>

#include <cstring>

#include "link/stf_requests.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Follows a request from a linked client to the scripted transfer function, and its reply on to
// the user. Sending fills an StfReply with the return code and the host's text by pointer and
// length; checking that reply gives 1 for success, or 0 once the failure has been put to the host.
// The checking tests build their replies by hand and need no script. Return code, host text and
// context id together choose the message, and the client's hProgress decides whether a dialog is
// hidden around it.
class StfRequestsTest : public LinkedClientTest {
protected:
    // What CheckStfReply made the host do, without the text loads.
    std::vector<std::string> Reported() const {
        return host.CallsTo({"StateReportError", "StateEndReport", "MessageById",
                             "MessageByIdText", "MessageByIdCodeText", "MessageByIdCodeName",
                             "ProgressHide", "ProgressShow"});
    }
};

TEST_F(StfRequestsTest, RequestPassesItsArgumentsAndFillsTheReply) {
    // No terminator is copied: the length of 9 passed with the request is what ends the data.
    std::memcpy(client->transferBuffer, "OPTIONS X", 9);
    // The script answers with code 0x2005, nothing for the buffer, a text of twelve characters and
    // a new conversation handle.
    stf.Then({0x2005, {}, "host says no", {}, 0xBEEF});
    StfReply reply{};
    EXPECT_EQ(SendStfRequest(*client, kRequestText, 9, client->transferBuffer, 0, reply,
                             "SYSTEM(AS1     )"),
              0x2005);
    EXPECT_THAT(stf.Requests(), ElementsAre("1 OPTIONS X | SYSTEM(AS1     ) | 0"));
    EXPECT_EQ(reply.returnCode, 0x2005);
    EXPECT_EQ(reply.dataLength, 12);
    // The text is taken by its length; a reply gives no promise of a closing zero.
    EXPECT_EQ(std::string(reply.data, reply.dataLength), "host says no");
    EXPECT_EQ(client->conversationHandle, 0xBEEFu);  // the transfer function may write it
}

TEST_F(StfRequestsTest, SystemClauseIsSixteenCharactersInUpperCase) {
    struct Case {
        const char* name;
        const char* clause;  // null: no clause
    } cases[] = {
        {"as", "SYSTEM(AS      )"},
        {"Sys-400.x", "SYSTEM(SYS-400.)"},
        {"abcdefghij", "SYSTEM(ABCDEFGH)"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        host.Set(40, std::string(c.name));
        // The name always fills eight characters: "as" gains six blanks, "Sys-400.x" loses its x
        // and "abcdefghij" its last two letters. With "SYSTEM(" before and ")" after it that makes
        // 7 + 8 + 1 = 16. An empty name gives a null pointer, so the request goes out without a
        // clause.
        const char* clause = BuildSystemClause(*client);
        if (c.clause) {
            ASSERT_NE(clause, nullptr) << c.name;
            EXPECT_STREQ(clause, c.clause);
        } else {
            EXPECT_EQ(clause, nullptr);
        }
    }
}

TEST_F(StfRequestsTest, EndRequestHasNoDataAndNoClause) {
    EXPECT_EQ(EndStfRequests(*client), 0);
    EXPECT_THAT(stf.Requests(), ElementsAre("4 | <none> | 0"));
}

TEST_F(StfRequestsTest, SuccessReportsNothing) {
    // Code 0 settles the matter before the text is looked at, so a length of 5 with a null pointer
    // does no harm and the context id goes unused.
    EXPECT_EQ(CheckStfReply(*client, StfReply{0, 5, nullptr}, 350), 1);
    EXPECT_THAT(host.calls, IsEmpty());
}

const std::string kFrame = std::to_string(RecordingHost::kFrame);

// The message forms, with a progress dialog present: hidden while a message shows.
struct ReplyCase {
    const char* name;
    uint16_t code;
    const char* hostText;  // null: no returned text
    // The id of a text saying what was being attempted, such as 350; 0 means there is none.
    uint16_t context;
    // The complete sequence of calls, because the order matters: the report is accepted before the
    // dialog is hidden, and the dialog returns only after the report has ended.
    std::vector<std::string> expected;
    friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
};

class CheckStfReplyTest : public StfRequestsTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(CheckStfReplyTest, ShowsTheMessageFormOfItsCode) {
    const ReplyCase& c = GetParam();
    // 0xD1 is 209 in decimal, the number seen in the expected ProgressHide and ProgressShow calls.
    client->hProgress = 0xD1;
    // The reply only points into this string, so it has to live until the check is done.
    std::string text = c.hostText ? c.hostText : "";
    // A case without host text passes a null pointer and length 0, which is not the same as a
    // pointer to an empty text.
    StfReply reply{c.code, static_cast<uint16_t>(text.size()), c.hostText ? text.data() : nullptr};
    EXPECT_EQ(CheckStfReply(*client, reply, c.context), 0);
    EXPECT_EQ(Reported(), c.expected);
}

// 0x9999 has its own message 4432, which leaves out the host text and the context, and its report
// is not closed by StateEndReport. 0x3000 and 0x3100 show the host's text alone under 4416. 0x2001
// with a host text uses 4408, which joins the code's own text to it. Without a host text the form
// is 4406, built on the context; a code not in the table adds an empty text, and with context 0
// nothing is shown although the report is opened and closed.
INSTANTIATE_TEST_SUITE_P(
    Forms, CheckStfReplyTest,
    ::testing::Values(
        ReplyCase{"SystemErrorWithoutEndOfReport", 0x9999, "ignored", 350,
                  {"StateReportError(81, 4432)", "ProgressHide(209)",
                   "MessageById(7, " + kFrame + ", 4432, 48, 1)", "ProgressShow(209)"}},
        ReplyCase{"CodeWithItsTextAndTheHostText", 0x2001, "CPF9801 Object not found", 350,
                  {"StateReportError(81, 4406)", "ProgressHide(209)",
                   "MessageByIdCodeText(7, " + kFrame +
                       ", 4408, 48, 1, 0x2001, \"text 506\", \"CPF9801 Object not found\")",
                   "StateEndReport(81)", "ProgressShow(209)"}},
        ReplyCase{"HostMessageAlone", 0x3100, "SQL0104 Token not valid", 350,
                  {"StateReportError(81, 4406)", "ProgressHide(209)",
                   "MessageByIdText(7, " + kFrame + ", 4416, 48, 1, \"SQL0104 Token not valid\")",
                   "StateEndReport(81)", "ProgressShow(209)"}},
        ReplyCase{"HostMessageAlone3000", 0x3000, "message", 0,
                  {"StateReportError(81, 4406)", "ProgressHide(209)",
                   "MessageByIdText(7, " + kFrame + ", 4416, 48, 1, \"message\")",
                   "StateEndReport(81)", "ProgressShow(209)"}},
        ReplyCase{"UnknownCodeWithContext", 0x7777, nullptr, 350,
                  {"StateReportError(81, 4406)", "ProgressHide(209)",
                   "MessageByIdCodeName(7, " + kFrame + ", 4406, 48, 1, \"text 350\", 0x7777, \"\")",
                   "StateEndReport(81)", "ProgressShow(209)"}},
        ReplyCase{"UnknownCodeWithoutContextShowsNothing", 0x7777, nullptr, 0,
                  {"StateReportError(81, 4406)", "ProgressHide(209)", "StateEndReport(81)",
                   "ProgressShow(209)"}}),
    [](const ::testing::TestParamInfo<ReplyCase>& param) { return param.param.name; });

TEST_F(StfRequestsTest, DeclinedReportShowsNothingAndLeavesTheDialogAlone) {
    client->hProgress = 0xD1;
    host.reportAnswer = 0;
    // The two codes take different paths, 4432 without an end of report and 4406 with one; a
    // declined report must stop both before the dialog is hidden.
    for (uint16_t code : {uint16_t{0x9999}, uint16_t{0x2001}}) {
        host.ClearCalls();
        EXPECT_EQ(CheckStfReply(*client, StfReply{code, 0, nullptr}, 350), 0);
        EXPECT_EQ(Reported().size(), 1u) << code;  // only the report itself
    }
}

TEST_F(StfRequestsTest, HostTextEndsAtItsLengthOrFirstZero) {
    // The array has a zero at index 3 and none at its end. A length of 6 therefore stops at the
    // zero and gives "ABC", while a length of 2 stops first and gives "AB".
    char text[] = {'A', 'B', 'C', '\0', 'D', 'E'};
    EXPECT_EQ(CheckStfReply(*client, StfReply{0x3000, 6, text}, 0), 0);
    EXPECT_EQ(CheckStfReply(*client, StfReply{0x3000, 2, text}, 0), 0);
    EXPECT_THAT(host.CallsTo({"MessageByIdText"}),
                ElementsAre("MessageByIdText(7, " + kFrame + ", 4416, 48, 1, \"ABC\")",
                            "MessageByIdText(7, " + kFrame + ", 4416, 48, 1, \"AB\")"));
}

TEST_F(StfRequestsTest, EveryReturnCodeHasItsText) {
    int entries = 0;
    for (const ReturnCodeText* entry = returnCodeTable; entry->code != 0; ++entry) {
        // Text ids run without gaps from 500 in table order, so 0x2001 with text 506 is the
        // seventh entry. An entry inserted in the middle shifts the id of each one after it.
        EXPECT_EQ(entry->textId, 500 + entries) << std::hex << entry->code;
        ++entries;
    }
    // With 49 entries the ids end at 548; the closing entry with code 0 is not counted.
    EXPECT_EQ(entries, 49);
}

// The codes our host answers with are the library's to explain: each has a text.
TEST_F(StfRequestsTest, EveryCodeBothSidesNameHasAText) {
    const uint16_t shared[] = {
        kReturnWarning, kReturnEndOfData, kReturnMalformed, kReturnNoLibrary, kReturnNoFile,
        kReturnNoMember, kReturnNoField, kReturnValueDoesNotFit, kReturnDecimalDataError,
        kReturnNotAuthorized, kReturnNotAllowed, kReturnCannotCreate, kReturnOutOfSequence,
        kReturnUnsupportedOption, kReturnRecordLength, kReturnDatabaseError, kReturnUnknownSystem,
        kReturnTooLong, kReturnInvalidRequest, kReturnAlreadyExists, kReturnHostMessage,
        kReturnHostMessage2, kReturnSystemError,
    };
    for (uint16_t code : shared) {
        // The search walks the table up to its closing zero entry, so ending on code 0 means the
        // code was not found.
        const ReturnCodeText* entry = returnCodeTable;
        while (entry->code != 0 && entry->code != code) ++entry;
        EXPECT_NE(entry->code, 0) << std::hex << code;
    }
}

TEST_F(StfRequestsTest, YieldGoesToTheDialogOrTheCommandQueue) {
    // Without a dialog the yield pumps the command queue. Once hProgress is set, the same call
    // goes to the dialog's status instead and leaves the queue alone.
    YieldToHost(*client);
    client->hProgress = 0xD1;
    YieldToHost(*client);
    EXPECT_THAT(host.calls, ElementsAre("CmdQueuePump(113, 1)", "ProgressSetStatus(209, 16)"));
}

}  // namespace
}  // namespace vxfrpcs::test
