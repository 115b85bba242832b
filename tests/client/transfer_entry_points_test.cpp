// PCSTRANSFERFILE's preparation and clean-up around the drivers, the settings snapshot, the
// listing exports' link check, and the handle check of every export. The sample host (link
// mode 3) stands in for the host, so each transfer runs end to end without requests.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "support/library_fixture.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

// Runs transfers and listings through the exported functions and compares the calls they make on a
// recording host with lists of expected texts. SetUp fills in the settings, creates a client and
// clears the recorded calls, so each list holds only what the test itself caused. A transfer
// copies the settings into the client's fields, prepares the command, owner window, PC file and
// progress dialog, runs a driver and releases what it made. Tests therefore change settings before
// the call and look at the client's fields and the recorded calls after it.
constexpr uint16_t kReceive = 0;
constexpr uint16_t kSend = 1;
constexpr Handle kFile = 0x200;  // the first object the recording host makes

// The client is kept both as a record, to read its fields, and as the handle that the exports
// take.
class TransferEntryPointsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        host.Set(39, 3);
        // Received rows go to a PC file; the display test sets this back to 0.
        host.Set(131, 1);
        host.Set(147, std::string("c:\\data\\orders.txt"));
        host.Set(148, std::string("SALES/ORDERS"));
        client = NewClient();
        ASSERT_NE(client, nullptr);
        handle = ToHandle(client);
        platform.tickStep = 250;
        // Creating the client makes host calls of its own, which would otherwise head every list.
        host.ClearCalls();
    }
    // The calls that prepare and tear down the transfer, without the drivers' progress calls.
    std::vector<std::string> SetUpCalls() const {
        // The filter also names calls that a good run does not make, such as FileOpen and
        // MessageById, so an unexpected one breaks the comparison.
        return host.CallsTo({"StateSetValue", "CmdQueueOpen", "CmdQueuePost", "IsWindow",
                             "GetLastActivePopup", "FileCreate", "FileSetName", "FileSetTranslate",
                             "FileSetMode", "FileOpen", "FileOpenRead", "FileClose", "FileDestroy",
                             "ProgressCreate", "ProgressDestroy", "MessageById"});
    }

    TransferClient* client = nullptr;
    VxfrClient handle = nullptr;
};

TEST_F(TransferEntryPointsTest, SendPreparesTheTransferRunsTheDriverAndCleansUp) {
    host.Set(119, 4);
    EXPECT_EQ(PCSTRANSFERFILE(handle, "SEND ORDERS", kSend, 1, RecordingHost::kFrame), 1);
    // The order matters: the file object gets its name, translation and mode before the dialog
    // appears, and it is closed before it is destroyed. In the texts 512 is the file, 256 the
    // frame window and 209 the dialog. Backslashes are doubled twice, once by the recorder and
    // once for the literal.
    EXPECT_THAT(SetUpCalls(),
                ElementsAre("StateSetValue(81, 15, 2)", "CmdQueueOpen(0, 7)",
                            "CmdQueuePost(113, 24, 3, 32, \"SEND ORDERS\")", "IsWindow(256)",
                            "FileCreate(7)", "FileSetName(512, \"c:\\\\data\\\\orders.txt\")",
                            "FileSetTranslate(512, 1)", "FileSetMode(512, 11)",
                            "ProgressCreate(7, 0, 1, 0)", "FileClose(512)", "FileDestroy(512)",
                            "ProgressDestroy(209)"));
    EXPECT_EQ(client->hwndOwner, RecordingHost::kFrame);
    EXPECT_STREQ(client->pcFileName, "c:\\data\\orders.txt");
    EXPECT_STREQ(client->hostFileName, "SALES/ORDERS");
    // Both handles go back to 0 once their objects are destroyed, so nothing later can use them.
    EXPECT_EQ(client->hPcFile, 0);
    EXPECT_EQ(client->hProgress, 0);
    // The sample host simulated the send in the dialog, then the dialog went away.
    EXPECT_THAT(host.CallsTo({"ProgressSetStatus"}).back(), "ProgressSetStatus(209, 1)");
    EXPECT_THAT(stf.log, IsEmpty());
}

TEST_F(TransferEntryPointsTest, EmptyCommandPostsNothingAndANonWindowOwnerGivesThePopup) {
    // A null command has to behave like an empty one.
    for (const char* command : {"", static_cast<const char*>(nullptr)}) {
        host.ClearCalls();
        // 0x999 (2457) is not a window, so the owner becomes the last active popup of the frame
        // window, 256.
        PCSTRANSFERFILE(handle, command, kSend, 0, 0x999);
        EXPECT_THAT(host.CallsTo({"CmdQueueOpen", "CmdQueuePost"}), IsEmpty());
        EXPECT_EQ(client->hwndOwner, RecordingHost::kPopup);
        EXPECT_THAT(host.CallsTo({"IsWindow", "GetLastActivePopup"}),
                    ElementsAre("IsWindow(2457)", "GetLastActivePopup(256)"));
    }
}

TEST_F(TransferEntryPointsTest, TranslationOfThePcFileFollowsTheTypeOfItsDirection) {
    // The flag is 1 for types 3 and 4 and 0 for the others, and only the type of the transfer's
    // own direction counts: a receive with send type 3 and receive type 0 gives 0.
    struct Case {
        uint16_t direction;
        int32_t sendType, receiveType;
        uint16_t flag;
    } cases[] = {
        {kReceive, 3, 0, 0}, {kReceive, 3, 1, 0}, {kReceive, 3, 2, 0}, {kReceive, 0, 3, 1},
        {kReceive, 0, 4, 1}, {kReceive, 4, 5, 0}, {kSend, 0, 3, 0},    {kSend, 3, 0, 1},
        {kSend, 4, 0, 1},    {kSend, 5, 4, 0},
    };
    for (const Case& c : cases) {
        host.Set(119, c.sendType);
        host.Set(120, c.receiveType);
        host.ClearCalls();
        PCSTRANSFERFILE(handle, "", c.direction, 0, 0);
        // Each pass makes a new file object, and the recorder numbers objects upwards, so the
        // handle is worked out from the next free number.
        EXPECT_THAT(host.CallsTo({"FileSetTranslate"}),
                    ElementsAre("FileSetTranslate(" + std::to_string(host.nextHandle - 1) + ", " +
                                std::to_string(c.flag) + ")"))
            << c.direction << " " << c.sendType << " " << c.receiveType;
    }
}

TEST_F(TransferEntryPointsTest, ReceiveToTheDisplayMakesNoFileAndForcesTypeZero) {
    host.Set(131, 0);
    host.Set(120, 3);
    // Plays the user who closes the display while the transfer yields.
    host.onYield = [&] { TEXTDISPLAYCLOSENOTIFICATION(0, handle); };
    PCSTRANSFERFILE(handle, "", kReceive, 0, 0);
    EXPECT_THAT(host.CallsTo({"FileCreate"}), IsEmpty());
    // Type 3 was set, but the display takes plain rows, so the client's copy is replaced by 0.
    EXPECT_EQ(client->receiveFileType, 0);
    EXPECT_FALSE(host.CallsTo({"TextDisplayAppend"}).empty());  // the sample rows were shown
    // The display's handle is cleared once the display is gone.
    EXPECT_EQ(client->hTextDisplay, 0);
}

TEST_F(TransferEntryPointsTest, FileCreateFailureShows4001AndRunsNoDriver) {
    host.fileCreateFails = true;
    EXPECT_EQ(PCSTRANSFERFILE(handle, "", kReceive, 1, 0), VXFR_TRANSFER_FAILED);
    // The error is recorded before its message is shown, and the report ends after it.
    // ProgressCreate and FileClose are in the filter to show that neither happens without a file.
    EXPECT_THAT(host.CallsTo({"FileCreate", "StateReportError", "MessageById", "StateEndReport",
                              "ProgressCreate", "FileClose"}),
                ElementsAre("FileCreate(7)", "StateReportError(81, 4001)",
                            "MessageById(7, 257, 4001, 48, 1)", "StateEndReport(81)"));
    EXPECT_EQ(client->hPcFile, 0);
    EXPECT_EQ(client->hProgress, 0);
}

TEST_F(TransferEntryPointsTest, SampleReceiveToAFileWithCancelThroughTheExports) {
    host.Set(120, 1);
    int pumps = 0;
    host.onYield = [&] {
        // Cancels at the second yield, from inside the running transfer, as a user's click would.
        if (++pumps == 2) PCSCANCELTRANSFER(handle);
    };
    PCSTRANSFERFILE(handle, "", kReceive, 1, 0);
    // Two steps of 234 are reported, 468 in all, before the cancel is noticed; then status 2 is
    // shown and the closing status 1 still follows.
    EXPECT_THAT(host.CallsTo({"ProgressSetStatus", "ProgressSetDone", "ProgressDestroy"}),
                ElementsAre("ProgressSetStatus(209, 23)", "ProgressSetStatus(209, 34)",
                            "ProgressSetStatus(209, 0)", "ProgressSetDone(209, 234)",
                            "ProgressSetDone(209, 468)", "ProgressSetStatus(209, 2)",
                            "ProgressSetStatus(209, 1)", "ProgressDestroy(209)"));
    // The sample host only simulates the receive: the PC file object is made but neither opened
    // nor written.
    EXPECT_THAT(host.CallsTo({"FileOpen", "FileWrite"}), IsEmpty());
    EXPECT_EQ(client->cancelRequested, 1);  // kept until the next transfer starts
}

TEST_F(TransferEntryPointsTest, CancelSetsTheFlagAndOnlyRecords4315) {
    // A null handle is ignored without a single host call.
    PCSCANCELTRANSFER(nullptr);
    EXPECT_THAT(host.calls, IsEmpty());
    PCSCANCELTRANSFER(handle);
    EXPECT_EQ(client->cancelRequested, 1);
    // The cancel is recorded for the outcome, but no message is shown to the user.
    EXPECT_THAT(host.calls, ElementsAre("StateReportError(81, 4315)"));
    PCSTRANSFERFILE(handle, "", kSend, 0, 0);
    // The next transfer clears the flag at its start; otherwise the old cancel would stop it too.
    EXPECT_EQ(client->cancelRequested, 0);
}

TEST_F(TransferEntryPointsTest, NotificationsSetTheirFlags) {
    // Both flags are cleared by hand so that each notification can be seen to set its own and
    // leave the other alone.
    client->moreAcknowledged = 0;
    client->displayClosed = 0;
    EXPECT_EQ(TEXTDISPLAYMORENOTIFICATION(0, handle), 1);
    EXPECT_EQ(client->moreAcknowledged, 1);
    EXPECT_EQ(client->displayClosed, 0);
    EXPECT_EQ(TEXTDISPLAYCLOSENOTIFICATION(0, handle), 1);
    EXPECT_EQ(client->displayClosed, 1);
    EXPECT_THAT(host.calls, IsEmpty());
}

TEST_F(TransferEntryPointsTest, TransferCommandsAre0x28_0x29And0x5D) {
    for (uint16_t command = 0; command < 0x100; ++command) {
        bool transfer = command == 0x28 || command == 0x29 || command == 0x5D;
        EXPECT_EQ(PCSAREXFERCMDSENABLED(0, command), transfer ? 1 : 0) << command;
    }
    // The low byte is 0x28, so this catches a comparison that looks at 8 bits only.
    EXPECT_EQ(PCSAREXFERCMDSENABLED(0, 0x128), 0);
}

TEST_F(TransferEntryPointsTest, SnapshotKeepsLow16BitsAndFlagsOnlyForExactlyOne) {
    // The low 16 bits are 1, so a flag tested after cutting the value would come out wrongly as
    // set.
    host.Set(117, 0x10001);  // not exactly 1
    host.Set(118, 1);
    // The low 16 bits are 0, so adding a setting's number leaves just that number after the cut:
    // 0x70000 + 119 is kept as 119. As each setting has a different value, two swapped fields
    // would show as well.
    int32_t value = 0x70000;
    for (int32_t setting : {119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 130, 150, 196, 197}) {
        host.Set(static_cast<uint16_t>(setting), value + setting);
    }
    host.Set(131, 1);
    host.Set(132, std::string(60, 'f'));
    host.Set(133, std::string("member text"));
    host.Set(134, std::string("A, B"));
    host.Set(140, std::string("send.fdf"));
    host.Set(141, std::string("receive.fdf"));
    host.Set(149, std::string("*HEX"));
    host.Set(151, std::string("LIB/REF"));
    PCSTRANSFERFILE(handle, "", kSend, 0, 0);
    EXPECT_EQ(client->sendUsesDescription, 0);
    EXPECT_EQ(client->receiveWritesDescription, 1);
    const std::pair<uint16_t, uint16_t*> numbers[] = {
        {119, &client->sendFileType},     {120, &client->receiveFileType},
        {121, &client->hostFileType},     {122, &client->publicAuthority},
        {123, &client->recordLength},     {124, &client->timeFormat},
        {125, &client->dateFormat},       {126, &client->timeSeparator},
        {127, &client->dateSeparator},    {128, &client->ignoreDecimalErrors},
        {130, &client->decimalSeparator}, {150, &client->createMode},
        {196, &client->countRecords},     {197, &client->asciiTranslation},
    };
    for (const auto& [setting, field] : numbers) EXPECT_EQ(*field, setting) << setting;
    EXPECT_EQ(client->receiveToFile, 1);
    EXPECT_EQ(std::string(client->fileText), std::string(50, 'f'));  // cut to its 51 bytes
    EXPECT_STREQ(client->memberText, "member text");
    EXPECT_STREQ(client->selectColumns, "A, B");
    EXPECT_STREQ(client->sendDescriptionName, "send.fdf");
    EXPECT_STREQ(client->receiveDescriptionName, "receive.fdf");
    EXPECT_STREQ(client->sortSequence, "*HEX");
    EXPECT_STREQ(client->referenceFile, "LIB/REF");
    // 221 is the buffer size passed for setting 134: 220 characters and the terminator.
    EXPECT_THAT(host.CallsTo({"StateGetString"}),
                testing::Contains("StateGetString(81, 134, 221)"));
}

TEST_F(TransferEntryPointsTest, LinkStartFailureStopsEveryExport) {
    // Link mode 1 needs a real link, whose module is removed on the next line. The client already
    // exists, which works because the link is started only when an export needs it.
    host.Set(39, 1);
    platform.modules.erase("EHNAPPC.DLL");
    HostFileNameRecord record{};
    // Failure has a different value in each kind of export: 0 from the transfer, 3 from the
    // listing calls.
    EXPECT_EQ(PCSTRANSFERFILE(handle, "SEND", kSend, 1, 0), 0);
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 3);
    EXPECT_EQ(PCSGETNEXTHOSTFILENAME(handle, &record), 3);
    // One message for each of the three calls: a failed start is not remembered, so every export
    // tries again and reports the missing module.
    std::vector<std::string> missing(3, "MessageByIdText(7, 256, 4400, 48, 1, \"EHNAPPC.DLL\")");
    EXPECT_THAT(host.Messages(), ElementsAreArray(missing));
    // The link is checked before any preparation, so no command was posted and no file made.
    EXPECT_THAT(host.CallsTo({"StateSetValue", "CmdQueuePost", "FileCreate"}), IsEmpty());
}

// A name goes into the request text as given, so one that is not a host name could carry
// clauses of its own: it is refused with 4450 before any request or PC file is made.
TEST_F(TransferEntryPointsTest, NamesThatAreNotHostNamesStopBeforeAnyRequest) {
    // A connection can have only one client, so the one from SetUp has to go before a client with
    // a real link is made.
    DELETEVXFRPCSCLIENT(handle);
    host.Set(39, 1);
    client = ClientWithLink();
    ASSERT_NE(client, nullptr);
    handle = ToHandle(client);
    // Each row spoils one setting: the host file (148), the reference file (151) or the system
    // (40). Besides added clauses there are plain breaches of the naming rules: CUSTOMERSXX and
    // PRODUCTION9 have 11 characters where 10 are allowed, and 1DEMO starts with a digit.
    struct Case {
        uint16_t direction;
        uint16_t setting;
        const char* value;
    } cases[] = {
        {kSend, 148, "DEMO/NEWF CRTFILE(YES) REFFILE(DEMO/CUSTOMERS) CRTMBR(YES)"},
        {kSend, 151, "DEMO/CUSTOMERS) FILETEXT('x'"},
        {kSend, 151, "DEMO/CUSTOMERS(MBR)"},
        {kReceive, 148, "DEMO/CUSTOMERS where 1=1 --"},
        {kReceive, 148, "DEMO/CUSTOMERSXX"},
        {kReceive, 148, "DEMO/CUSTOMERS(A B)"},
        {kReceive, 148, "1DEMO/CUSTOMERS"},
        {kReceive, 148, "DEMO/_ORD"},
        {kReceive, 148, "DEMO/ORD%HIST"},
        {kReceive, 148, "DEMO/ITEMS(*NEXT)"},
        {kReceive, 148, "*ALL/ITEMS"},
        {kSend, 151, "*LIBL/ITEMS(*LAST)"},
        {kReceive, 148, ""},
        {kReceive, 40, "PRODUCTION9"},
        {kReceive, 40, "AS1) X"},
    };
    for (const Case& c : cases) {
        // Puts valid values back first, so that the setting of this row is the only reason for the
        // refusal.
        host.Set(148, std::string("DEMO/CUSTOMERS"));
        host.Set(151, std::string());
        host.Set(40, std::string());
        host.Set(c.setting, std::string(c.value));
        host.ClearCalls();
        stf.log.clear();
        PCSTRANSFERFILE(handle, "", c.direction, 0, 0);
        // The message carries the refused value as it was given, so the user can see which name is
        // meant.
        EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4450, 48, 1, \"" + std::string(c.value) + "\")"))
            << c.value;
        EXPECT_THAT(stf.log, IsEmpty()) << c.value;
        EXPECT_THAT(host.CallsTo({"FileCreate", "ProgressCreate"}), IsEmpty()) << c.value;
    }
    HostFileNameRecord record{};
    host.ClearCalls();
    // The last row left "AS1) X" in setting 40, so the listing has to refuse the system name in
    // the same way.
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 3);
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4450, 48, 1, \"AS1) X\")"));
    EXPECT_THAT(stf.log, IsEmpty());
    // IBM i's names, in either case, with a member or a special value, pass.
    for (const char* name : {"demo/customers", "CUSTOMERS", "DEMO/CUSTOMERS(*first)", "L_1/F2(M_3)", "DEMO/ORD#HIST",
                             "QGPL/$DATA", "LIB/F@1", "LIB/F(M#1)", "*LIBL/ITEMS", "*curlib/ITEMS", "LIB/FILE(*LAST)",
                             "@/#($1_)"}) {
        host.Set(148, std::string(name));
        host.Set(40, std::string("as1"));
        host.ClearCalls();
        stf.log.clear();
        // An error reply is enough here: the test asks only whether the name got as far as a
        // request, not whether the transfer succeeds.
        stf.whenEmpty = {0x2003, {}, "no such file", {}, {}};
        PCSTRANSFERFILE(handle, "", kReceive, 0, 0);
        EXPECT_THAT(stf.log, Not(IsEmpty())) << name;
    }
}

TEST_F(TransferEntryPointsTest, AHandleThatIsNoLiveClientIsRefused) {
    HostFileNameRecord record{};
    // A complete record that was never registered: it has to be refused because it is not in the
    // registry, not because of what it holds.
    TransferClient stranger{};
    for (VxfrClient bad : {static_cast<VxfrClient>(nullptr), ToHandle(&stranger)}) {
        EXPECT_EQ(PCSTRANSFERFILE(bad, "SEND", kSend, 1, 0), 0);
        EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(bad, "", &record), 3);
        EXPECT_EQ(PCSGETNEXTHOSTFILENAME(bad, &record), 3);
        PCSCANCELTRANSFER(bad);
        // The notifications return 1 even for a refused handle; only the missing change to the
        // flags shows the refusal.
        EXPECT_EQ(TEXTDISPLAYMORENOTIFICATION(0, bad), 1);
        EXPECT_EQ(TEXTDISPLAYCLOSENOTIFICATION(0, bad), 1);
    }
    // Here the handle is good and the record is null, which gives the same result, 3, and also
    // makes no host call.
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", nullptr), 3);
    EXPECT_THAT(host.calls, IsEmpty());
    // The refused calls must not have written to the record either.
    EXPECT_EQ(stranger.cancelRequested, 0);
    EXPECT_EQ(stranger.moreAcknowledged, 0);
}

}  // namespace
}  // namespace vxfrpcs::test
