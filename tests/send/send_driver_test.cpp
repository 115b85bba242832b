// Whole sends through the send driver against the scripted transfer function: the requests on
// the wire in order, progress statuses, the replace question, cancel points, and how the PC
// file is cut into lines across read windows.
#include <gmock/gmock.h>

#include "pcsupport/text_translation.h"
#include "receive/options_clause.h"
#include "send/send_driver.h"
#include "send/send_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class SendDriverTest : public SendTest {
protected:
    // The options clause of the client's snapshot, as the send puts it on the wire.
    std::string Options() {
        BuildOptionsClause(*client_);
        return std::string("1 ") + client_->transferBuffer + " | " + kClause + " | 0";
    }
    std::string Statement(const std::string& text) {
        return "1 " + text + " | " + kClause + " | 0";
    }
    static std::string FieldsRequest() { return std::string("2 | ") + kClause + " | 0"; }
    static std::string End() { return "4 | <none> | 0"; }
    // The end request of a send that did not finish: the host keeps the member's old records.
    static std::string Abandon() { return "4 | <none> | 1"; }

    // The records sent, back in PC text (host-form records translated), trailing blanks removed.
    std::vector<std::string> SentLines() const {
        std::vector<std::string> lines;
        for (const StfRequestLog& entry : stf.log) {
            if (entry.code != 6) continue;
            std::string text = entry.data;
            if (entry.flag == 0) {
                uint16_t count = static_cast<uint16_t>(text.size());
                pcsupport::EbcdicToAscii(0, entry.data.data(), text.data(), count, &count);
            }
            text.erase(text.find_last_not_of(' ') + 1);
            lines.push_back(text);
        }
        return lines;
    }

    // Two records sent, the second refused with the end request.
    void SourceSendRefusedAtTheEnd(uint16_t linkMode, const std::string& contents) {
        Client(linkMode, contents);
        const bool lines = linkMode == 2;
        if (!lines) client_->sendFileType = 3;
        ScriptFields({FieldRecord(kFieldCharacter, lines ? 10 : 1, 0, "SRCDTA")});
        stf.ThenCode(0).ThenCode(0);
        stf.Then({0x2007, {}, "Record 2: Field SRCDTA: refused.", {}, {}});
        SendFile(*client_, 1);
        ASSERT_EQ(SentLines().size(), 2u);
        EXPECT_EQ(stf.log.back().Describe(), End());
        EXPECT_THAT(host.CallsTo({"MessageByIdCodeText"}),
                    ElementsAre(::testing::AllOf(::testing::HasSubstr("4408"),
                                                 ::testing::HasSubstr("Record 2: Field SRCDTA: refused."))));
    }

    // A source member of one character field long enough for the longest line.
    void SourceSend(const std::string& contents) {
        Client(2, contents);
        ScriptFields({FieldRecord(kFieldCharacter, 4096, 0, "SRCDTA")});
        SendFile(*client_, 1);
    }
};

TEST_F(SendDriverTest, TextSendCreatingFileAndMember) {
    Client(2, "APPLE,12.5\r\nPEAR,3\r\n");
    std::strcpy(client_->hostFileName, "QGPL/ITEMS(ITEMS)");
    client_->hostFileType = 0;
    client_->createMode = 0;
    DescribedBy(99, {"NAME", "QTY"});
    ScriptFields({FieldRecord(kFieldCharacter, 6, 0, "NAME"),
                  FieldRecord(kFieldZoned, 5, 2, "QTY")});
    std::string options = Options();

    SendFile(*client_, 1);

    EXPECT_EQ(client_->sendFileType, 2);
    EXPECT_THAT(stf.Requests(),
                ElementsAre(options,
                            Statement("REPLACE NAME,QTY into QGPL/ITEMS(ITEMS) CRTFILE(YES) "
                                      "FILETYPE(DATA) PUBAUT(ALL) CRTMBR(YES) "),
                            FieldsRequest(), FieldsRequest(), FieldsRequest(),
                            "6 APPLE 01250 | <none> | 1", "6 PEAR  00300 | <none> | 1", End()));
    EXPECT_THAT(Statuses(), ElementsAre("23", "26", "27", "28", "32", "0", "4", "1"));
    EXPECT_THAT(host.CallsTo({"ProgressCreate", "ProgressSetTotal", "ProgressSetDone"}),
                ElementsAre("ProgressCreate(7, 0, 1, 0)", "ProgressSetTotal(209, 20, 2)",
                            "ProgressSetDone(209, 20)"));
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_TRUE(host.liveBlocks.empty());
}

// Lines that left trailing fields out are sent filled and counted at the end (4510, a notice),
// only when the host took the records: after a refused end request the count would tell of
// records that are not there.
TEST_F(SendDriverTest, FilledLinesAreCountedOnceTheHostTookTheRecords) {
    const std::string notice = "MessageByIdText(7, 256, 4510, 48, 1, \"2 lines had fewer fields than the file: "
                               "the rest filled with blanks and zeros\")";
    for (bool refusedAtTheEnd : {false, true}) {
        SCOPED_TRACE(refusedAtTheEnd);
        Client(2, "APPLE,12.5\r\nPEAR\r\nFIG,\r\nKIWI\r\n");
        client_->hostFileType = 0;
        client_->filledLines = 0;
        DescribedBy(99, {"NAME", "QTY"});
        ScriptFields({FieldRecord(kFieldCharacter, 6, 0, "NAME"), FieldRecord(kFieldZoned, 5, 2, "QTY")});
        if (refusedAtTheEnd) {
            stf.ThenCode(0).ThenCode(0).ThenCode(0).ThenCode(0);
            stf.Then({0x2007, {}, "Record 4: Field QTY: refused.", {}, {}});
        }
        SendFile(*client_, 1);
        EXPECT_THAT(SentLines(), ElementsAre("APPLE 01250", "PEAR  00000", "FIG   00000", "KIWI  00000"));
        EXPECT_EQ(stf.log.back().Describe(), End());
        if (refusedAtTheEnd) {
            EXPECT_THAT(host.Messages(), ElementsAre(::testing::HasSubstr("4408")));
        } else {
            EXPECT_THAT(host.Messages(), ElementsAre(notice));
        }
    }
}

// The record of the fixed binary tests: NAME character 6, QTY zoned 5,2, in DOS form.
const std::vector<std::string> kRecordFields = {FieldRecord(kFieldCharacter, 6, 0, "NAME"),
                                                FieldRecord(kFieldZoned, 5, 2, "QTY")};

TEST_F(SendDriverTest, FixedBinaryRecordsWithTheNsRouterGoInHostForm) {
    Client(4, "APPLE 01250PEAR  0030\xB5");
    client_->hostFileType = 0;
    DescribedBy(2, {"NAME", "QTY"});
    ScriptFields(kRecordFields);
    std::string options = Options();

    SendFile(*client_, 1);

    EXPECT_THAT(stf.Requests(),
                ElementsAre(options, Statement(client_->statementText), FieldsRequest(),
                            FieldsRequest(), FieldsRequest(),
                            "6 \\xC1\\xD7\\xD7\\xD3\\xC5@\\xF0\\xF1\\xF2\\xF5\\xF0 | <none> | 0",
                            "6 \\xD7\\xC5\\xC1\\xD9@@\\xF0\\xF0\\xF3\\xF0\\xD5 | <none> | 0",
                            End()));
    EXPECT_THAT(Statuses(), ElementsAre("23", "26", "27", "28", "30", "0", "16", "16", "4", "1"));
    EXPECT_THAT(host.CallsTo({"FileRead"}),
                ElementsAre("FileRead(512, 11)", "FileRead(512, 11)", "FileRead(512, 11)"));
}

TEST_F(SendDriverTest, FixedBinaryRecordsWithThePcSupportRouterGoAsTheyAre) {
    Client(2, "APPLE 01250PEAR  0030\xB5");
    client_->hostFileType = 0;
    DescribedBy(2, {"NAME", "QTY"});
    ScriptFields(kRecordFields);
    std::string options = Options();

    SendFile(*client_, 1);

    EXPECT_THAT(stf.Requests(),
                ElementsAre(options, Statement(client_->statementText), FieldsRequest(),
                            FieldsRequest(), FieldsRequest(), "6 APPLE 01250 | <none> | 1",
                            "6 PEAR  0030\\xB5 | <none> | 1", End()));
}

TEST_F(SendDriverTest, ShortLastRecordIsFilledWithBlanksOnlyInCharacterFields) {
    // Type 4 is in host form: the missing tail of NAME becomes EBCDIC blanks.
    Client(2, "\xF1\xF2\xF3\xC1\xC2");
    client_->hostFileType = 0;
    DescribedBy(6, {"QTY", "NAME"});
    ScriptFields({FieldRecord(kFieldZoned, 3, 0, "QTY"), FieldRecord(kFieldCharacter, 4, 0, "NAME")});
    SendFile(*client_, 0);
    EXPECT_EQ(stf.log.at(5).Describe(), "6 \\xF1\\xF2\\xF3\\xC1\\xC2@@ | <none> | 0");

    // A number cut short has no value: the record is refused.
    stf.log.clear();
    host.ClearCalls();
    host.files[client_->pcFileName] = "\xF1\xF2";
    host.fileObjects[client_->hPcFile].position = 0;
    ScriptFields({FieldRecord(kFieldZoned, 3, 0, "QTY"), FieldRecord(kFieldCharacter, 4, 0, "NAME")});
    SendFile(*client_, 0);
    EXPECT_EQ(stf.log.back().Describe(), Abandon());
    EXPECT_EQ(stf.log.size(), 6u);  // options, statement, fields, end
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4418, 48, 1, \"record 1, field QTY: "
                                             "is cut short by the end of the file\")"));
}

// A pipe may give a record in pieces: they are joined into the whole record, never taken for a
// short last record (which would be filled, or refused where a number is cut).
TEST_F(SendDriverTest, ARecordReadInPiecesIsJoinedNotTakenForAShortLastRecord) {
    struct Case {
        int32_t linkMode;
        int pcftCode;  // 2: fixed binary records, 6: host records
        std::string contents;
    } cases[] = {
        {4, 2, "APPLE 01250PEAR  0030\xB5"},
        {2, 2, "APPLE 01250PEAR  0030\xB5"},
        {2, 6, "\xC1\xD7\xD7\xD3\xC5\x40\xF0\xF1\xF2\xF5\xF0\xD7\xC5\xC1\xD9\x40\x40\xF0\xF0\xF3\xF0\xD5"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> whole;
        for (size_t piece : {size_t{0}, size_t{1}, size_t{4}, size_t{10}}) {
            SCOPED_TRACE(std::to_string(c.linkMode) + "/" + std::to_string(c.pcftCode) + ", pieces of " +
                         std::to_string(piece));
            host.readPiece = piece;
            Client(c.linkMode, c.contents);
            client_->hostFileType = 0;
            DescribedBy(c.pcftCode, {"NAME", "QTY"});
            ScriptFields(kRecordFields);
            SendFile(*client_, 1);
            EXPECT_THAT(host.Messages(), IsEmpty());
            EXPECT_EQ(stf.log.back().Describe(), End());
            if (piece == 0) {
                whole = stf.Requests();
                EXPECT_EQ(whole.size(), 8u);  // options, statement, three field replies, two records, end
            } else {
                EXPECT_THAT(stf.Requests(), ElementsAreArray(whole));
            }
        }
    }
    host.readPiece = 0;
}

TEST_F(SendDriverTest, CancelPoints) {
    struct Case {
        const char* name;
        int cancelAtRequest;  // the request during which the user cancels; 0 = before the send
        std::vector<uint16_t> codes;
        std::vector<std::string> statuses;
    };
    const Case cases[] = {
        // Before the options request: nothing goes on the wire, no end, no status 1.
        {"before options", 0, {}, {"23", "26"}},
        {"during options", 1, {1, 4}, {"23", "26", "1"}},
        {"during statement", 2, {1, 1, 4}, {"23", "26", "27", "1"}},
        // Lines: the lines of the whole read buffer are sent first.
        {"during first line", 5, {1, 1, 2, 2, 6, 4}, {"23", "26", "27", "28", "29", "0", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client(2, std::string(3000, 'A') + "\r\n" + std::string(3000, 'B') + "\r\n");
        ScriptFields({FieldRecord(kFieldCharacter, 3000, 0, "SRCDTA")});
        client_->cancelRequested = c.cancelAtRequest == 0 ? 1 : 0;
        int count = 0;
        stf.onRequest = [&](const StfRequestLog&) {
            if (++count == c.cancelAtRequest) client_->cancelRequested = 1;
        };
        SendFile(*client_, 1);
        std::vector<uint16_t> codes;
        for (const StfRequestLog& entry : stf.log) codes.push_back(entry.code);
        EXPECT_THAT(codes, ElementsAreArray(c.codes));
        EXPECT_THAT(Statuses(), ElementsAreArray(c.statuses));
    }
}

TEST_F(SendDriverTest, CancelAfterARecordAbandonsTheRecordsSent) {
    Client(2, "APPLE 01250PEAR  00300");
    client_->hostFileType = 0;
    DescribedBy(2, {"NAME", "QTY"});
    ScriptFields(kRecordFields);
    stf.onRequest = [&](const StfRequestLog& entry) {
        if (entry.code == 6) client_->cancelRequested = 1;
    };
    SendFile(*client_, 1);
    EXPECT_THAT(SentLines(), ElementsAre("APPLE 01250"));
    EXPECT_EQ(stf.log.back().Describe(), Abandon());
    EXPECT_THAT(Statuses(), ElementsAre("23", "26", "27", "28", "30", "0", "1"));
}

TEST_F(SendDriverTest, ReadWindows) {
    const std::string a2042(2042, 'a');
    const std::string a2045(2045, 'a');
    const std::string a2046(2046, 'a');
    const std::string a4096(4096, 'a');
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF split between windows", "AB\r\n" + a2042 + "\r\nCD\r\n", {"AB", a2042, "CD"}},
        {"lines longer than the seed's window", a2045 + "\r\nZ", {a2045, "Z"}},
        {"last line of a window's size less one", a2046, {a2046}},
        // A line is as long as the transfer buffer holds.
        {"longest accepted line", a4096 + "\r\nZ\r\n" + a4096 + "\r\n", {a4096, "Z", a4096}},
        {"longest last line without line end", "Z\r\n" + a4096, {"Z", a4096}},
        {"CR LF split at the end of the read buffer", "AB\r\n" + std::string(4093, 'a') + "\r\nCD\r\n",
         {"AB", std::string(4093, 'a'), "CD"}},
        {"LF LF is one line end", "A\n\nB\n", {"A", "B"}},
        {"CR CR gives an empty line", "A\r\rB\r", {"A", "", "B"}},
        {"26 ends a line and reading goes on", "A\x1a" "B\r\n", {"A", "B"}},
        {"26 at the end of a source member", "A\r\n\x1a", {"A", ""}},
        {"last line without line end", "A\r\nB", {"A", "B"}},
        {"last line ending in LF", "A\r\nB\n", {"A", "B"}},
        {"empty file", "", {}},
    };
    // A pipe gives what it has: in pieces of any size, the same lines.
    for (size_t piece : {size_t{0}, size_t{1}, size_t{7}, size_t{2047}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            host.readPiece = piece;
            SourceSend(c.contents);
            EXPECT_THAT(SentLines(), ElementsAreArray(c.lines));
            EXPECT_EQ(stf.log.back().Describe(), End());
            EXPECT_THAT(host.Messages(), IsEmpty());
            EXPECT_THAT(host.CallsTo({"FileSeek"}), IsEmpty());
            std::vector<std::string> statuses = Statuses();
            ASSERT_GE(statuses.size(), 2u);
            EXPECT_EQ(statuses[statuses.size() - 2], "4");
        }
    }
    host.readPiece = 0;
}

TEST_F(SendDriverTest, TheUnfinishedLineStaysInMemory) {
    // The CR of the a-line's end is the read buffer's last byte: it waits there for its LF.
    SourceSend("AB\r\n" + std::string(4093, 'a') + "\r\nCD\r\n");
    EXPECT_THAT(host.CallsTo({"FileRead", "FileSeek", "ProgressSetDone"}),
                ElementsAre("FileRead(512, 4098)", "ProgressSetDone(209, 4098)",
                            // 4094 bytes kept: the a-line and its CR.
                            "FileRead(512, 4)", "ProgressSetDone(209, 4102)",
                            "FileRead(512, 4095)", "FileRead(512, 4098)",
                            "ProgressSetDone(209, 4103)"));
}

TEST_F(SendDriverTest, LineLongerThanTheTransferBufferStopsWith4410) {
    for (const std::string& contents : {std::string(4097, 'a') + "\r\nB\r\n", std::string(4097, 'a')}) {
        SourceSend(contents);
        EXPECT_THAT(SentLines(), IsEmpty());
        EXPECT_EQ(stf.log.back().Describe(), Abandon());
        EXPECT_THAT(host.CallsTo({"ProgressHide", "MessageById"}),
                    ElementsAre("ProgressHide(209)", "MessageById(7, 256, 4410, 48, 1)"));
        EXPECT_THAT(Statuses(), ElementsAre("23", "26", "27", "28", "29", "0", "1"));
    }
}

TEST_F(SendDriverTest, ReplaceConfirmationByCreateMode) {
    struct Case {
        uint16_t createMode;
        const char* warning;
        std::deque<uint16_t> answers;
        bool asked;
        bool goesOn;
        int32_t askAlways = 0;  // setting 198: an embedder that wants the question also here
    };
    const Case cases[] = {
        {0, "IWS2036 member exists", {}, false, true},
        {1, "IWS2023 member exists", {}, false, true},
        {2, "IWS2036 member exists", {10}, true, true},
        {2, "IWS2023 member exists", {6}, true, false},
        {0, "IWS2023 member exists", {6}, true, false, 1},
        {1, "IWS2023 member exists", {10}, true, true, 1},
        {0, "IWS2023 member exists", {}, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.createMode) + " ask " + std::to_string(c.askAlways));
        Client(2, "A\r\n");
        client_->createMode = c.createMode;
        host.Set(150, c.createMode);
        host.Set(198, c.askAlways);
        host.questionAnswers = c.answers;
        ScriptFields({FieldRecord(kFieldCharacter, 10, 0, "SRCDTA")}, 0x0400, c.warning);
        SendFile(*client_, 1);
        std::vector<std::string> questions = host.CallsTo({"MessageByIdText"});
        if (c.asked) {
            EXPECT_THAT(questions,
                        ElementsAre("MessageByIdText(7, 256, 2002, 40, 1, \"QGPL/QCLSRC(HELLO)\")"));
        } else {
            EXPECT_THAT(questions, IsEmpty());
        }
        std::vector<uint16_t> codes;
        for (const StfRequestLog& entry : stf.log) codes.push_back(entry.code);
        if (c.goesOn) {
            EXPECT_THAT(codes, ElementsAre(1, 1, 2, 2, 6, 4));
        } else {
            EXPECT_THAT(codes, ElementsAre(1, 1, 4));
            EXPECT_EQ(stf.log.back().Describe(), Abandon());
            EXPECT_EQ(Statuses().back(), "1");
        }
    }
}

TEST_F(SendDriverTest, OtherWarningIsReportedAndEndsTheSend) {
    Client(2, "A\r\n");
    ScriptFields({}, 0x0400, "IWS2037 something else");
    SendFile(*client_, 0);
    std::vector<uint16_t> codes;
    for (const StfRequestLog& entry : stf.log) codes.push_back(entry.code);
    EXPECT_THAT(codes, ElementsAre(1, 1, 4));
    EXPECT_THAT(host.CallsTo({"MessageByIdCodeText"}), ElementsAre(::testing::HasSubstr("4408")));
}

// The host may take records ahead of inserting them: a refusal that comes with the end request
// of a whole file is reported like one that comes with a record.
TEST_F(SendDriverTest, ARefusalWithTheEndRequestOfLinesIsReported) {
    SourceSendRefusedAtTheEnd(2, "A\r\nB\r\n");
}

TEST_F(SendDriverTest, ARefusalWithTheEndRequestOfRecordsIsReported) {
    SourceSendRefusedAtTheEnd(4, "AB");
}

TEST_F(SendDriverTest, FieldListCutShortSendsNoRecord) {
    Client(2, "A\r\n");
    stf.ThenCode(0).ThenCode(0);
    stf.Then({0, {}, FieldRecord(kFieldCharacter, 10, 0, "SRCDTA"), {}, {}});
    stf.Then({0x2001, {}, "host down", {}, {}});
    SendFile(*client_, 1);
    EXPECT_THAT(SentLines(), IsEmpty());
    EXPECT_EQ(stf.log.back().Describe(), Abandon());
    EXPECT_EQ(Statuses().back(), "1");
}

TEST_F(SendDriverTest, RecordsThatDoNotFitTheBuffersAreRefused) {
    // No field descriptions at all leave nothing to put a text line into.
    Client(2, "A\r\n");
    ScriptFields({});
    SendFile(*client_, 0);
    EXPECT_THAT(SentLines(), IsEmpty());
    EXPECT_EQ(stf.log.back().Describe(), Abandon());
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4418, 48, 1, \"the host file describes "
                                             "no field to take a line\")"));

    // A record longer than the transfer buffer.
    Client(2, std::string(5000, 'x'));
    client_->hostFileType = 0;
    DescribedBy(6, {"DATA"});
    ScriptFields({FieldRecord(kFieldCharacter, 4097, 0, "DATA")});
    SendFile(*client_, 0);
    EXPECT_THAT(SentLines(), IsEmpty());
    EXPECT_EQ(stf.log.back().Describe(), Abandon());
    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4410, 48, 1)"));
}

TEST_F(SendDriverTest, EarlyEndingsSendNothing) {
    // The PC file cannot be opened.
    Client(2, "A\r\n");
    host.unopenable.insert(client_->pcFileName);
    SendFile(*client_, 1);
    EXPECT_TRUE(stf.log.empty());
    EXPECT_THAT(Statuses(), IsEmpty());
    EXPECT_TRUE(host.liveBlocks.empty());

    // The read buffer cannot be had.
    host.unopenable.clear();
    host.ClearCalls();
    faults.count = 0;
    faults.failAt = 1;
    SendFile(*client_, 1);
    faults.failAt = 0;
    EXPECT_TRUE(stf.log.empty());
    EXPECT_THAT(host.CallsTo({"ProgressHide", "MessageById"}),
                ElementsAre("ProgressHide(209)", "MessageById(7, 256, 4001, 48, 1)"));

    // The dialog cannot be made: 4001 owned by the frame's last pop-up.
    host.ClearCalls();
    host.progressCreateFails = true;
    SendFile(*client_, 1);
    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 257, 4001, 48, 1)"));
    EXPECT_TRUE(stf.log.empty());
}

TEST_F(SendDriverTest, ReadErrorIsReportedAndNeverTakenForTheEnd) {
    Client(2, "A\r\n");
    // The file fails between the field descriptions and the first read.
    stf.onRequest = [&](const StfRequestLog& entry) {
        if (entry.code == 2) host.fileObjects[client_->hPcFile].open = false;
    };
    ScriptFields({FieldRecord(kFieldCharacter, 10, 0, "SRCDTA")});
    SendFile(*client_, 1);
    EXPECT_THAT(SentLines(), IsEmpty());
    EXPECT_THAT(host.CallsTo({"FileReportError"}), ElementsAre("FileReportError(512)"));
    EXPECT_EQ(stf.log.back().Describe(), Abandon());
    EXPECT_THAT(Statuses(), ElementsAre("23", "26", "27", "28", "29", "0", "1"));  // no 4
}

TEST_F(SendDriverTest, SampleHostTakesOverInLinkMode3) {
    Client(2, "A\r\n");
    host.Set(39, 3);
    SendFile(*client_, 0);
    EXPECT_TRUE(stf.log.empty());
    EXPECT_THAT(host.CallsTo({"FileOpenRead", "MemAlloc"}), IsEmpty());
}

TEST_F(SendDriverTest, EveryAllocationFailureEndsCleanly) {
    Client(2, "A\r\nB\r\n");
    ScriptFields({FieldRecord(kFieldCharacter, 10, 0, "SRCDTA")});
    SendFile(*client_, 1);
    int allocations = faults.count;
    ASSERT_GT(allocations, 0);
    for (int failAt = 1; failAt <= allocations; ++failAt) {
        SCOPED_TRACE(failAt);
        Client(2, "A\r\nB\r\n");
        ScriptFields({FieldRecord(kFieldCharacter, 10, 0, "SRCDTA")});
        faults.count = 0;
        faults.failAt = failAt;
        SendFile(*client_, 1);
        faults.failAt = 0;
        EXPECT_THAT(host.Messages(), ElementsAre(::testing::HasSubstr("4001")));
        EXPECT_TRUE(host.liveBlocks.empty());
    }
}

}  // namespace
}  // namespace vxfrpcs::test
