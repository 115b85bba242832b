// The receive driver against a scripted transfer function and a recording host: the requests on
// the wire in order, the statuses, the messages, what reaches the PC file or the display, and
// where a cancel, a closed display or a failure stops the receive.
#include <gmock/gmock.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "fields/field_description.h"
#include "link/procedure_table.h"
#include "link/stf_requests.h"
#include "codec/code_pages.h"
#include "pcsupport/numeric_conversions.h"
#include "pcsupport/pc_encodings.h"
#include "receive/receive_driver.h"
#include "support/library_fixture.h"
#include "support/real_pcsupport.h"

namespace vxfrpcs::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr Handle kDialog = 0xD1;
constexpr const char* kSystem = "SYSTEM(SYS1    )";
constexpr const char* kOptions =
    "OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(DFT) DATSEP(DFT) ";

// One 40-byte field description as the transfer function returns it.
std::string Field(uint8_t type, uint16_t length, uint8_t decimals, const std::string& name) {
    std::string record(kFieldDescriptionSize, '\0');
    record[0] = static_cast<char>(type);
    if (type == 1 || type == 3 || type == 4) {
        record[1] = static_cast<char>(length);
        record[2] = static_cast<char>(decimals);
    } else {
        record[1] = static_cast<char>(length & 0xFF);
        record[2] = static_cast<char>(length >> 8);
    }
    std::string padded = name + std::string(kFieldNameSize - name.size(), ' ');
    record.replace(kFieldNameOffset, kFieldNameSize, padded);
    return record;
}

StfScriptReply Ok() { return {}; }
StfScriptReply End() { return {kReturnEndOfData, {}, {}, {}, {}}; }
StfScriptReply Description(const std::string& field) { return {0, {}, field, {}, {}}; }
StfScriptReply Data(const std::string& record) { return {0, record, {}, {}, {}}; }

std::string Text(const std::string& text) { return "1 " + text + " | " + kSystem + " | 0"; }
const std::string kFieldRequest = std::string("2 | ") + kSystem + " | 0";
const std::string kDataRequest = "3 | <none> | 0";
const std::string kEndRequest = "4 | <none> | 0";
const std::string kSelect = "select *  from SALES/ORDERS ";

class ReceiveDriverTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        host.Set(40, std::string("sys1"));
        if (realPcSupport) AddRealPcSupport(platform);
        client = ClientWithLink();
        ASSERT_NE(client, nullptr);
        stf.whenEmpty = End();  // a receive that runs past its script ends instead of looping
        std::strcpy(client->hostFileName, "SALES/ORDERS");
        std::strcpy(client->pcFileName, "/DATA/Orders.CSV");
        client->timeFormat = 1;
        client->dateFormat = 1;
        client->timeSeparator = 3;
        client->dateSeparator = 1;
        client->decimalSeparator = 1;
    }

    // A receive into a PC file object, created and named as the transfer set-up does it.
    void ToFile(uint16_t fileType) {
        client->receiveToFile = 1;
        client->receiveFileType = fileType;
        client->hPcFile = host.FileCreate(kConnection);
        host.FileSetName(client->hPcFile, client->pcFileName);
        host.ClearCalls();
    }
    void ToDisplay() {
        client->receiveToFile = 0;
        client->receiveFileType = 0;
        client->hPcFile = 0;
    }
    // Options and select accepted, then the field descriptions and their end.
    void ScriptHead(const std::vector<std::string>& fields) {
        stf.Then(Ok()).Then(Ok());
        for (const std::string& field : fields) stf.Then(Description(field));
        stf.Then(End());
    }
    std::vector<std::string> Head(size_t fieldCount) {
        std::vector<std::string> requests{Text(kOptions), Text(kSelect)};
        for (size_t i = 0; i <= fieldCount; ++i) requests.push_back(kFieldRequest);
        return requests;
    }
    std::vector<std::string> Statuses() const { return host.CallsTo({"ProgressSetStatus"}); }
    std::string PcFile() const { return host.files.at("/DATA/Orders.CSV"); }

    TransferClient* client = nullptr;
    bool realPcSupport = false;
};

// Host records in EBCDIC through our real PC Support translations and numeric transforms.
class ReceiveHostBytesTest : public ReceiveDriverTest {
protected:
    void SetUp() override {
        realPcSupport = true;
        ReceiveDriverTest::SetUp();
    }
};

// PC text in the host's default code page (CCSID 37, seen from the ANSI code page 1252).
std::string Ebcdic(const std::string& text) {
    const codec::CodePageTables* tables = codec::TablesFor(37, 1252);
    std::string host(text.size(), '\0');
    codec::TranslateToHost(*tables, reinterpret_cast<const uint8_t*>(text.data()),
                           reinterpret_cast<uint8_t*>(host.data()), text.size());
    return host;
}

std::vector<std::string> operator+(std::vector<std::string> left,
                                   const std::vector<std::string>& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The main path to a PC file: count, options, select, field list, description file, two
// records, the end of the data; no end request follows data read to its end.
TEST_F(ReceiveHostBytesTest, CountedTextReceiveWithDescriptionFile) {
    ToFile(2);
    client->countRecords = 1;
    client->receiveWritesDescription = 1;
    std::strcpy(client->receiveDescriptionName, "*.FDF");
    stf.Then(Ok()).Then(Data(std::string("\0\0\0\2", 4)));
    ScriptHead({Field(2, 4, 0, "NAME"), Field(3, 5, 2, "AMOUNT")});
    stf.Then(Data(Ebcdic("ANNA") + "\xF0\xF1\xF2\xF5\xD0"))  // -12.50
        .Then(Data(Ebcdic("BO, ") + "\xF0\xF0\xF3\xF1\xF0"))  // 3.10
        .Then(End());

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(),
                ElementsAreArray(std::vector<std::string>{
                                     Text("select count(*) from SALES/ORDERS "), kDataRequest} +
                                 Head(2) +
                                 std::vector<std::string>{kDataRequest, kDataRequest,
                                                          kDataRequest}));
    EXPECT_EQ(PcFile(), "ANNA,-12.5\r\n\"BO,\",3.1\r\n\x1A");
    EXPECT_THAT(host.files.at("/DATA/Orders.FDF"),
                HasSubstr("PCFL NAME 1 4\r\nPCFL AMOUNT 2 7/2\r\n"));
    EXPECT_THAT(host.CallsTo({"ProgressCreate", "ProgressSetTotal", "ProgressSetDone"}),
                ElementsAre("ProgressCreate(7, 1, 1, 0)", "ProgressSetTotal(209, 2, 1)",
                            "ProgressSetDone(209, 1)", "ProgressSetDone(209, 2)"));
    EXPECT_THAT(Statuses(),
                ElementsAre("ProgressSetStatus(209, 23)", "ProgressSetStatus(209, 24)",
                            "ProgressSetStatus(209, 16)", "ProgressSetStatus(209, 26)",
                            "ProgressSetStatus(209, 27)", "ProgressSetStatus(209, 25)",
                            "ProgressSetStatus(209, 32)", "ProgressSetStatus(209, 0)",
                            "ProgressSetStatus(209, 16)", "ProgressSetStatus(209, 16)",
                            "ProgressSetStatus(209, 4)", "ProgressSetStatus(209, 1)"));
    EXPECT_STREQ(client->pcFileName, "/data/orders.csv");
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(client->hProgress, kDialog);  // the transfer set-up destroys it
}

// A planned text file is written a block of lines at a time, not a call a record: thousands of
// records (more than one block), one of them handed to the record-by-record conversion (a
// character that is not ASCII under UTF-8), give the file the record-by-record path writes.
TEST_F(ReceiveHostBytesTest, GatheredLinesGiveTheFileOfTheRecordByRecordPath) {
    // Our PC Support's fused procedures, which the plan needs, as its link start binds them.
    const DecimalToEditedTextProc edited = pcsupport::DecimalToEditedText;
    procedureTable.ebcdicToPc = pcsupport::EbcdicToPc;
    auto receive = [&](bool planned) {
        ToFile(2);
        client->pcEncoding = pcsupport::kEncodingUtf8;
        client->pcEncodingMaxBytes = 4;
        procedureTable.decimalToEditedText = planned ? edited : nullptr;  // none: no plan
        ScriptHead({Field(2, 12, 0, "NAME"), Field(3, 9, 2, "PRICE")});
        for (int row = 1; row <= 8000; ++row) {
            std::string name = row == 4001 ? "Jos\xE9" : "row " + std::to_string(row);
            std::string price = std::to_string(1000000000 + row * 7919).substr(1);
            for (char& digit : price) digit = static_cast<char>(0xF0 | (digit - '0'));
            if (row % 3 == 0) price.back() = static_cast<char>(0xD0 | (price.back() & 0x0F));
            stf.Then(Data(Ebcdic(name + std::string(12 - name.size(), ' ')) + price));
        }
        stf.Then(End());
        ReceiveFile(*client, 1);
        procedureTable.decimalToEditedText = nullptr;
        EXPECT_THAT(host.Messages(), IsEmpty());
        return std::pair{PcFile(), host.CallsTo({"FileWrite"}).size()};
    };
    const auto [plannedFile, plannedWrites] = receive(true);
    const auto [recordByRecordFile, recordWrites] = receive(false);
    procedureTable.ebcdicToPc = nullptr;
    EXPECT_EQ(plannedFile, recordByRecordFile);
    EXPECT_THAT(plannedFile, HasSubstr("Jos\xC3\xA9,"));
    EXPECT_GT(plannedFile.size(), 2u << 16);  // more than two blocks
    EXPECT_LT(plannedWrites, 10u);
    EXPECT_GT(recordWrites, 8000u);
}

// Every work allocation of a clean receive refused in turn: each is reported with 4001, the
// receive stops without the end mark that marks a complete file, and nothing leaks.
TEST_F(ReceiveHostBytesTest, EachRefusedAllocationIsReportedAndLeaksNothing) {
    auto script = [&] {
        stf.script.clear();
        stf.log.clear();
        ScriptHead({Field(2, 4, 0, "NAME"), Field(3, 5, 2, "AMOUNT")});
        stf.Then(Data(Ebcdic("ANNA") + "\xF0\xF1\xF2\xF5\xD0")).Then(End());
    };
    ToFile(2);
    script();
    faults.count = 0;
    ReceiveFile(*client, 1);
    ASSERT_EQ(PcFile(), "ANNA,-12.5\r\n\x1A");
    const int allocations = faults.count;
    ASSERT_GT(allocations, 0);

    for (int failAt = 1; failAt <= allocations; ++failAt) {
        SCOPED_TRACE(failAt);
        host.ClearCalls();
        host.files.clear();
        script();
        faults.count = 0;
        faults.failAt = failAt;
        ReceiveFile(*client, 1);
        EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr(", 4001, 48, 1)")));
        EXPECT_THAT(host.files["/DATA/Orders.CSV"], Not(HasSubstr("\x1A")));
        // Nothing asked yet, or the host is told that the request ends here.
        const std::vector<std::string> requests = stf.Requests();
        if (!requests.empty()) {
            EXPECT_EQ(requests.back(), kEndRequest);
        }
        EXPECT_THAT(host.liveBlocks, IsEmpty());
    }
}

// The main path to the display: the display replaces the dialog before the first record, the
// heading and underline come first, and the receive waits for the user to close the window.
TEST_F(ReceiveDriverTest, DisplayReceiveShowsHeadingRowsAndWaitsForClose) {
    ToDisplay();
    ScriptHead({Field(2, 4, 0, "NAME")});
    stf.Then(Data("ANNA")).Then(Data("BO  ")).Then(End());
    host.onYield = [&] { client->displayClosed = 1; };

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAreArray(Head(1) + std::vector<std::string>{
                                                               kDataRequest, kDataRequest,
                                                               kDataRequest}));
    const std::vector<std::string> display = host.CallsTo(
        {"TextDisplayCreate", "ProgressCreate", "ProgressDestroy", "TextDisplayAppend",
         "TextDisplayEnd", "TextDisplayDestroy"});
    ASSERT_EQ(display.size(), 9u);
    EXPECT_THAT(display[0], HasSubstr("TextDisplayCreate("));
    EXPECT_EQ(display[1], "ProgressCreate(7, 1, 0, 0)");
    EXPECT_EQ(display[2], "ProgressDestroy(209)");
    EXPECT_THAT(std::vector<std::string>(display.begin() + 3, display.end()),
                ElementsAre(HasSubstr("\"NAME \""), HasSubstr("\"-----\""),
                            HasSubstr("\"ANNA\\x0D\\x0A\""), HasSubstr("\"BO\\x0D\\x0A\""),
                            HasSubstr("TextDisplayEnd("), HasSubstr("TextDisplayDestroy(")));
    EXPECT_EQ(client->hTextDisplay, 0);
    EXPECT_EQ(client->hProgress, 0);
    EXPECT_THAT(host.calls, Not(Contains(HasSubstr("\\x1A"))));
    // After the dialog gave way, status 1 has no dialog to go to.
    EXPECT_THAT(Statuses(), Not(Contains("ProgressSetStatus(209, 1)")));
}

// The paging handshake: the first page holds the heading, its underline and 18 rows, every later
// page 20 rows; the receive waits at each page end until the user asks for more.
TEST_F(ReceiveDriverTest, DisplayPausesAfterRows18And38UntilTheUserAsksForMore) {
    ToDisplay();
    ScriptHead({Field(2, 2, 0, "N")});
    for (int row = 0; row < 40; ++row) stf.Then(Data("R" + std::string(1, char('A' + row % 26))));
    stf.Then(End());
    std::vector<size_t> pausedAfterRow;
    host.onYield = [&] {
        if (client->moreAcknowledged == 0) {
            pausedAfterRow.push_back(stf.log.size() - Head(1).size());
            client->moreAcknowledged = 1;
        } else {
            client->displayClosed = 1;  // the final wait
        }
    };

    ReceiveFile(*client, 0);

    EXPECT_THAT(pausedAfterRow, ElementsAre(18u, 38u));
    EXPECT_THAT(host.CallsTo({"TextDisplayPause"}),
                Contains("TextDisplayPause(512, \"text 384\")").Times(2));
    EXPECT_EQ(stf.Requests().back(), kDataRequest);  // the data ran to its end: no end request
    EXPECT_EQ(host.CallsTo({"TextDisplayEnd"}).size(), 1u);
}

// Closing the display while the receive waits at a page end ends it after that row; the data
// did not run to its end, so the end request follows.
TEST_F(ReceiveDriverTest, ClosingTheDisplayAtAPauseEndsTheReceive) {
    ToDisplay();
    ScriptHead({Field(2, 2, 0, "N")});
    for (int row = 0; row < 30; ++row) stf.Then(Data("RR"));
    stf.Then(End());
    host.onYield = [&] { client->displayClosed = 1; };

    ReceiveFile(*client, 0);

    std::vector<std::string> expected = Head(1);
    expected.insert(expected.end(), 18, kDataRequest);
    expected.push_back(kEndRequest);
    EXPECT_THAT(stf.Requests(), ElementsAreArray(expected));
    EXPECT_THAT(host.CallsTo({"TextDisplayAppend"}), Contains(HasSubstr("\"RR\\x0D\\x0A\"")).Times(18));
    EXPECT_THAT(host.CallsTo({"TextDisplayEnd"}), IsEmpty());
    EXPECT_THAT(host.CallsTo({"TextDisplayDestroy"}), ElementsAre("TextDisplayDestroy(512)"));
}

// Every point where a cancel is seen, and whether the end request follows: it does exactly when
// the last exchange did not end with the end-of-data code. The user cancels at a yield of the
// dialog (status 16: after the count step, after each record) or, where the driver does not
// yield between two polls, while a request is with the host.
struct CancelCase {
    const char* name;
    uint16_t countRecords;
    uint16_t receiveToFile;
    size_t cancelAtYield;    // the nth yield, from 1; 0 = none
    size_t cancelAtRequest;  // during the nth request, from 1; 0 = none
    std::vector<std::string> requests;
};

class ReceiveCancelTest : public ReceiveDriverTest,
                          public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ReceiveCancelTest, StopsAtTheCancelPoint) {
    const CancelCase& c = GetParam();
    if (c.receiveToFile) {
        ToFile(2);
    } else {
        ToDisplay();
    }
    client->countRecords = c.countRecords;
    if (c.countRecords) stf.Then(Ok()).Then(Data(std::string("\0\0\0\2", 4)));
    ScriptHead({Field(2, 2, 0, "N")});
    stf.Then(Data("R1")).Then(Data("R2")).Then(End());
    size_t yields = 0;
    host.onYield = [&] {
        if (++yields == c.cancelAtYield) client->cancelRequested = 1;
        if (client->hProgress == 0) client->displayClosed = 1;  // the display's final wait
    };
    stf.onRequest = [&](const StfRequestLog&) {
        if (stf.log.size() == c.cancelAtRequest) client->cancelRequested = 1;
    };

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAreArray(c.requests)) << c.name;
    EXPECT_THAT(host.Messages(), IsEmpty());
}

const std::string kCount = Text("select count(*) from SALES/ORDERS ");

INSTANTIATE_TEST_SUITE_P(
    Points, ReceiveCancelTest,
    ::testing::Values(
        CancelCase{"after the count step, nothing asked yet", 0, 1, 1, 0, {}},
        CancelCase{"after the count step", 1, 1, 1, 0, {kCount, kDataRequest, kEndRequest}},
        CancelCase{"after the options", 0, 1, 0, 1, {Text(kOptions), kEndRequest}},
        CancelCase{"after the select", 0, 1, 0, 2, {Text(kOptions), Text(kSelect), kEndRequest}},
        CancelCase{"after the field descriptions read to their end",
                   0, 1, 0, 3, {Text(kOptions), Text(kSelect), kFieldRequest, kFieldRequest}},
        CancelCase{"after a record written to the file",
                   0, 1, 0, 5,
                   {Text(kOptions), Text(kSelect), kFieldRequest, kFieldRequest, kDataRequest,
                    kEndRequest}},
        CancelCase{"at the yield after the first record",
                   0, 1, 2, 0,
                   {Text(kOptions), Text(kSelect), kFieldRequest, kFieldRequest, kDataRequest,
                    kDataRequest, kEndRequest}},
        CancelCase{"not polled while the display shows the rows",
                   0, 0, 0, 5,
                   {Text(kOptions), Text(kSelect), kFieldRequest, kFieldRequest, kDataRequest,
                    kDataRequest, kDataRequest}}),
    [](const ::testing::TestParamInfo<CancelCase>& param) {
        std::string name;
        for (const char* c = param.param.name; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

TEST_F(ReceiveDriverTest, CancelAfterARecordLeavesTheFileWithoutTheEndMark) {
    ToFile(2);
    ScriptHead({Field(2, 2, 0, "N")});
    stf.Then(Data("R1")).Then(Data("R2")).Then(End());
    stf.onRequest = [&](const StfRequestLog& request) {
        if (request.code == kRequestData) client->cancelRequested = 1;
    };

    ReceiveFile(*client, 1);

    EXPECT_EQ(PcFile(), "R1\r\n");
    EXPECT_THAT(Statuses(), Not(Contains("ProgressSetStatus(209, 4)")));
}

// Comma-separated text with a comma as the decimal separator cannot be read back: refused before
// anything is made or asked.
TEST_F(ReceiveDriverTest, CommaSeparatedWithDecimalCommaIsRefusedAtOnce) {
    ToFile(2);
    client->decimalSeparator = 2;

    ReceiveFile(*client, 1);

    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 257, 4433, 48, 1)"));
    EXPECT_THAT(stf.log, IsEmpty());
    EXPECT_THAT(host.CallsTo({"ProgressCreate", "ProgressSetStatus", "FileOpen"}), IsEmpty());
}

TEST_F(ReceiveDriverTest, EmptyCountEndsWithMessage3368AndTheEndRequest) {
    ToFile(2);
    client->countRecords = 1;
    stf.Then(Ok()).Then(Data(std::string(4, '\0')));

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAre(kCount, kDataRequest, kEndRequest));
    EXPECT_THAT(host.CallsTo({"ProgressHide", "StateReportError", "MessageById"}),
                ElementsAre("ProgressHide(209)", "MessageById(7, 256, 3368, 48, 1)"));
    EXPECT_THAT(host.CallsTo({"FileOpen"}), IsEmpty());
    EXPECT_THAT(Statuses(), ElementsAre("ProgressSetStatus(209, 23)", "ProgressSetStatus(209, 24)",
                                        "ProgressSetStatus(209, 1)"));
}

// The failure's own message says why; 3368 ("selects no records") after it would mislead.
TEST_F(ReceiveDriverTest, FailedCountIsReportedAndNotTakenAsEmpty) {
    ToFile(2);
    client->countRecords = 1;
    stf.Then({0x2001, {}, "NO FILE", {}, {}});

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAre(kCount, kEndRequest));
    EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr("MessageByIdCodeText(7, 256, 4408")));
    // The data request of the count can fail as well.
    host.ClearCalls();
    stf.Then(Ok()).Then({0x2020, {}, "DB DOWN", {}, {}});
    ReceiveFile(*client, 1);
    EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr("MessageByIdCodeText(7, 256, 4408")));
}

// Only the text types end with the end-of-file mark. Type 3 takes its layout from the field
// list, so it fetches the list even without a description file; type 4 is written as received.
struct TypeCase {
    uint16_t fileType;
    uint16_t typeStatus;
    size_t fieldRequests;
    std::string file;
};

class ReceiveTypeTest : public ReceiveDriverTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ReceiveTypeTest, WritesTheTypesFormAndTheEndMarkForTextTypesOnly) {
    const TypeCase& c = GetParam();
    ToFile(c.fileType);
    stf.Then(Ok()).Then(Ok());
    if (c.fieldRequests) stf.Then(Description(Field(2, 3, 0, "N")));
    if (c.fieldRequests) stf.Then(End());
    stf.Then(Data("ABC")).Then(End());

    ReceiveFile(*client, 1);

    EXPECT_EQ(PcFile(), c.file);
    size_t fieldRequests = 0;
    for (const StfRequestLog& request : stf.log) fieldRequests += request.code == 2;
    EXPECT_EQ(fieldRequests, c.fieldRequests);
    EXPECT_THAT(Statuses(), Contains("ProgressSetStatus(209, " + std::to_string(c.typeStatus) + ")"));
    EXPECT_THAT(host.Messages(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Types, ReceiveTypeTest,
                         ::testing::Values(TypeCase{0, 29, 2, "ABC\r\n\x1A"},
                                           TypeCase{1, 34, 2, "\"ABC\"\r\n\x1A"},
                                           TypeCase{2, 32, 2, "ABC\r\n\x1A"},
                                           TypeCase{3, 30, 2, "ABC"},
                                           TypeCase{4, 31, 0, "ABC"},
                                           TypeCase{5, 33, 2, "ABC\r\n\x1A"}));

// A write that fails is reported by the file service and stops the receive: never the end of
// the data, no end mark, and the host is told with the end request.
TEST_F(ReceiveDriverTest, PcFileWriteFailureStopsWithTheEndRequest) {
    ToFile(2);
    host.unwritable.insert("/DATA/Orders.CSV");
    ScriptHead({Field(2, 2, 0, "N")});
    stf.Then(Data("R1")).Then(Data("R2")).Then(End());

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAreArray(Head(1) + std::vector<std::string>{
                                                               kDataRequest, kEndRequest}));
    EXPECT_THAT(host.CallsTo({"FileWrite", "FileReportError"}),
                ElementsAre("FileWrite(512, \"R1\\x0D\\x0A\")", "FileReportError(512)"));
    EXPECT_THAT(Statuses(), Not(Contains("ProgressSetStatus(209, 4)")));
}

TEST_F(ReceiveDriverTest, PcFileThatCannotBeOpenedEndsWithoutAMessageOfItsOwn) {
    ToFile(2);
    host.unopenable.insert("/DATA/Orders.CSV");
    ScriptHead({Field(2, 2, 0, "N")});

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAreArray(Head(1)));  // the fetch read to its end
    EXPECT_THAT(host.CallsTo({"FileSetOption", "FileOpen", "FileGetName", "FileWrite"}),
                ElementsAre("FileSetOption(512, 0)", "FileOpen(512)"));
    EXPECT_THAT(host.Messages(), IsEmpty());
}

// A field list that a reported failure cut short would lay every record out wrongly: the
// receive stops there and ends the request.
TEST_F(ReceiveDriverTest, FieldFetchFailureStopsBeforeAnyRecord) {
    ToFile(2);
    stf.Then(Ok()).Then(Ok()).Then(Description(Field(2, 2, 0, "N"))).Then({0x2001, {}, "GONE", {}, {}});
    stf.Then(Data("R1M1")).Then(End());

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAre(Text(kOptions), Text(kSelect), kFieldRequest,
                                            kFieldRequest, kEndRequest));
    EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr("MessageByIdCodeText(7, 256, 4408")));
    EXPECT_THAT(host.CallsTo({"FileOpen", "FileWrite"}), IsEmpty());
}

TEST_F(ReceiveDriverTest, FieldNodeAllocationFailureStopsBeforeAnyRecord) {
    ToFile(2);
    ScriptHead({Field(2, 2, 0, "N"), Field(2, 2, 0, "M")});
    stf.Then(Data("R1M1")).Then(End());
    stf.onRequest = [&](const StfRequestLog& request) {
        if (request.code == kRequestFieldDescriptions && faults.failAt == 0) {
            faults.failAt = faults.count + 2;  // the second node
        }
    };

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAre(Text(kOptions), Text(kSelect), kFieldRequest,
                                            kFieldRequest, kEndRequest));
    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4001, 48, 1)"));
    EXPECT_THAT(host.CallsTo({"FileOpen", "FileWrite"}), IsEmpty());
    EXPECT_THAT(host.liveBlocks, IsEmpty());
}

TEST_F(ReceiveDriverTest, DataRequestFailureStopsWithTheEndRequest) {
    ToFile(2);
    ScriptHead({Field(2, 2, 0, "N")});
    stf.Then(Data("R1")).Then({0x2001, {}, "BROKEN", {}, {}});

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAreArray(Head(1) + std::vector<std::string>{
                                                               kDataRequest, kDataRequest,
                                                               kEndRequest}));
    EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr("MessageByIdCodeText(7, 256, 4408")));
    EXPECT_EQ(PcFile(), "R1\r\n");
    EXPECT_THAT(Statuses(), Not(Contains("ProgressSetStatus(209, 4)")));
}

// A record shorter than its fields is never converted past the received bytes.
TEST_F(ReceiveDriverTest, RecordShorterThanItsFieldsIsRefused) {
    ToFile(2);
    ScriptHead({Field(2, 2, 0, "N"), Field(2, 4, 0, "NAME")});
    stf.Then(Data("R1AB")).Then(End());

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests().back(), kEndRequest);
    EXPECT_THAT(host.CallsTo({"FileWrite"}), IsEmpty());
    EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr("4418")));
}

TEST_F(ReceiveDriverTest, ReplyLongerThanTheTransferBufferIsRefused) {
    ToFile(4);
    stf.Then(Ok()).Then(Ok()).Then({0, "R1", {}, uint16_t{kTransferBufferSize + 1}, {}}).Then(End());

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.Requests(), ElementsAre(Text(kOptions), Text(kSelect), kDataRequest,
                                            kEndRequest));
    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4410, 48, 1)"));
    EXPECT_THAT(host.CallsTo({"FileWrite"}), IsEmpty());
}

// Without a dialog every status goes to handle 0 and the clean-up sends no status 1; without a
// count, status 23 is followed directly by 16.
TEST_F(ReceiveDriverTest, WithoutDialogStatusesGoToHandleZero) {
    ToFile(4);
    stf.Then(Ok()).Then(Ok()).Then(Data("R1")).Then(End());

    ReceiveFile(*client, 0);

    EXPECT_THAT(host.CallsTo({"ProgressCreate"}), IsEmpty());
    EXPECT_THAT(Statuses(),
                ElementsAre("ProgressSetStatus(0, 23)", "ProgressSetStatus(0, 16)",
                            "ProgressSetStatus(0, 26)", "ProgressSetStatus(0, 27)",
                            "ProgressSetStatus(0, 25)", "ProgressSetStatus(0, 31)",
                            "ProgressSetStatus(0, 0)", "ProgressSetStatus(0, 16)",
                            "ProgressSetStatus(0, 4)"));
    EXPECT_EQ(PcFile(), "R1");
}

TEST_F(ReceiveDriverTest, MissingDialogIsReportedBeforeAnyRequest) {
    ToFile(2);
    host.progressCreateFails = true;

    ReceiveFile(*client, 1);

    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 257, 4001, 48, 1)"));
    EXPECT_THAT(stf.log, IsEmpty());
    EXPECT_THAT(Statuses(), IsEmpty());
}

TEST_F(ReceiveDriverTest, LinkModeThreeHandsOverToTheSampleHostWithoutRequests) {
    ToFile(2);
    host.Set(39, 3);
    platform.tickStep = 600;

    ReceiveFile(*client, 1);

    EXPECT_THAT(stf.log, IsEmpty());
    const std::vector<std::string> statuses = Statuses();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], "ProgressSetStatus(209, 23)");
    EXPECT_EQ(statuses[1], "ProgressSetStatus(209, 32)");  // the sample host's type status
    EXPECT_THAT(host.CallsTo({"FileOpen", "FileWrite"}), IsEmpty());
}

// The done count is 32-bit: it keeps rising past 32767 and 65535 up to the total.
TEST_F(ReceiveDriverTest, DoneCountPassesSixteenBits) {
    ToFile(4);
    client->countRecords = 1;
    constexpr int32_t kRecords = 65537;
    stf.Then(Ok()).Then(Data(std::string("\0\x01\0\x01", 4))).Then(Ok()).Then(Ok());
    for (int32_t i = 0; i < kRecords; ++i) stf.Then(Data("R"));
    stf.Then(End());

    ReceiveFile(*client, 1);

    const std::vector<std::string> done = host.CallsTo({"ProgressSetDone", "ProgressSetTotal"});
    ASSERT_EQ(done.size(), static_cast<size_t>(kRecords) + 1);
    EXPECT_EQ(done.front(), "ProgressSetTotal(209, 65537, 1)");
    EXPECT_EQ(done[32768], "ProgressSetDone(209, 32768)");
    EXPECT_EQ(done.back(), "ProgressSetDone(209, 65537)");
    EXPECT_EQ(PcFile().size(), static_cast<size_t>(kRecords));
}

// A failed write answers 0 after the file service told the user; an output that is neither the
// display nor a PC file takes nothing and answers 1.
TEST_F(ReceiveDriverTest, WriteReceivedDataAnswersByOutput) {
    ToFile(4);
    host.FileOpen(client->hPcFile);
    host.ClearCalls();

    EXPECT_EQ(WriteReceivedData(*client, "AB", 2), 1);
    host.unwritable.insert("/DATA/Orders.CSV");
    EXPECT_EQ(WriteReceivedData(*client, "CD", 2), 0);
    client->receiveToFile = 2;
    EXPECT_EQ(WriteReceivedData(*client, "EF", 2), 1);

    EXPECT_THAT(host.calls, ElementsAre("FileWrite(512, \"AB\")", "FileWrite(512, \"CD\")",
                                        "FileReportError(512)"));
}

}  // namespace
}  // namespace vxfrpcs::test
