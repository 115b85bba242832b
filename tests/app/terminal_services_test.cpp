// The other services of the terminal host: settings with watches, the report record behind the
// exit status, questions, the display without a terminal, the progress line, memory, windows.
#include <gmock/gmock.h>

#include "app_test_support.h"
#include "core/transfer_client.h"
#include "session.h"
#include "terminal_host.h"

namespace vxfr::test {
namespace {

using ::testing::ElementsAre;

// Calls the terminal host's services directly and checks their results, the text they print and
// the callbacks they make. The Record functions append to this shared list, which the fixture
// empties before each test. The fixture's host writes to captured streams and has no terminal to
// ask; tests that need other options build a second host with its own Settings over the same
// streams. Display callbacks are not made at once: they show up in the list after the test pumps
// the command queue or yields through a progress call.
std::vector<std::string> events;

// The new value arrives before the previous one but is written after it, so a change from 1 to 4
// reads "1->4".
uint16_t RecordChange(uint16_t connection, uint16_t setting, int32_t value, int32_t previous) {
    events.push_back(std::to_string(connection) + " " + std::to_string(setting) + " " +
                     std::to_string(previous) + "->" + std::to_string(value));
    return 1;
}
uint16_t RecordMore(uint16_t, VxfrClient) {
    events.push_back("more");
    return 1;
}
uint16_t RecordClose(uint16_t, VxfrClient) {
    events.push_back("close");
    return 1;
}

// The order of the members matters. They are initialized as declared, and the host's initializer
// calls Options, which reads err and out, and passes settings; all three have to be constructed
// before host.
class TerminalServicesTest : public ::testing::Test {
protected:
    TerminalServicesTest() : host(settings, Options(false)) { events.clear(); }
    // The streams belong to the fixture, so a second host built from these options adds to the
    // same captured text.
    TerminalOptions Options(bool yes) {
        TerminalOptions options;
        options.assumeYes = yes;
        options.err = err.get();
        options.out = out.get();
        return options;
    }
    CapturedStream err;
    CapturedStream out;
    Settings settings;
    TerminalHost host;
};

TEST_F(TerminalServicesTest, SettingsAndWatchedChanges) {
    settings.SetText(135, "QTY > 5", SettingSource::Option);
    char text[5];
    host.StateGetString(TerminalHost::kState, 135, text, sizeof text);
    EXPECT_STREQ(text, "QTY ");  // at most size-1 characters
    EXPECT_EQ(host.StateGetNumber(TerminalHost::kState, 120), 2);

    // Of the three changes below only the first is recorded: 120 has no watch, and the last change
    // of 39 comes after its watch was removed.
    host.StateAddWatch(TerminalHost::kState, 39, &RecordChange);
    host.ChangeSetting(39, 4);
    host.ChangeSetting(120, 5);  // not watched
    host.StateRemoveWatch(TerminalHost::kState, 39, &RecordChange);
    host.ChangeSetting(39, 2);
    EXPECT_THAT(events, ElementsAre("1 39 1->4"));
    // Removing the watch stops the notice, not the change itself.
    EXPECT_EQ(settings.Number(39), 2);
}

TEST_F(TerminalServicesTest, LinkModeChangeReachesTheLibrary) {
    // Through the real entry point: a client watches setting 39 as soon as it exists.
    Session session(settings, Options(false));
    std::string error;
    ScratchFolder folder;
    ASSERT_TRUE(session.Start(Profile{}, folder.File("host.db"), error)) << error;
    const vxfrpcs::TransferClient* client = vxfrpcs::FromHandle(session.Client());
    // The buffer has to be absent at first, or the later check for a new one would prove nothing.
    ASSERT_EQ(client->transferBuffer, nullptr);
    session.Host().ChangeSetting(39, 3);  // to the sample host: nothing to replace
    EXPECT_EQ(client->transferBuffer, nullptr);
    session.Host().ChangeSetting(39, 4);  // to the NS Router: the library makes a new buffer
    EXPECT_NE(client->transferBuffer, nullptr);
    EXPECT_EQ(settings.Number(39), 4);
    EXPECT_EQ(session.ExitStatus(), kExitOk);
}

// A cancel and a failure are separate outcomes: the cancel message returns 0 and sets only
// cancelled, while 4408 returns 1 and makes the transfer failed. BeginTransfer clears both, so one
// transfer's outcome does not leak into the next.
TEST_F(TerminalServicesTest, ReportsDecideTheOutcome) {
    host.BeginTransfer();
    EXPECT_EQ(host.StateReportError(TerminalHost::kState, kMessageCancelled), 0);
    EXPECT_TRUE(host.Outcome().cancelled);
    EXPECT_FALSE(host.Outcome().Failed());
    EXPECT_EQ(host.StateReportError(TerminalHost::kState, 4408), 1);
    EXPECT_TRUE(host.Outcome().Failed());
    host.BeginTransfer();
    EXPECT_FALSE(host.Outcome().Failed());
    EXPECT_FALSE(host.Outcome().cancelled);
    // The text is printed as a warning, yet it still counts as a failure in the outcome.
    host.MessageBox(0, "Untranslatable characters found", "caption", 0);
    EXPECT_TRUE(host.Outcome().Failed());
    EXPECT_EQ(err.Text(), "vxfr: warning: Untranslatable characters found\n");
}

TEST_F(TerminalServicesTest, QuestionsAreNoWithoutATerminalAndYesWithYes) {
    // With nobody to ask, the question is answered no: the call returns 0 and the refusal is
    // counted in declined.
    EXPECT_EQ(host.MessageByIdText(1, 1, 2002, 40, 1, "DEMO/INBOX"), 0);
    EXPECT_EQ(host.Outcome().declined, 1u);
    Settings own;
    TerminalHost yes(own, Options(true));
    // The same question with assumeYes returns 10 and leaves declined at 0.
    EXPECT_EQ(yes.MessageByIdText(1, 1, 2002, 40, 1, "DEMO/INBOX"), 10);
    EXPECT_EQ(yes.Outcome().declined, 0u);
    // Both hosts write to the one captured stream, so the two answers appear in the order of the
    // calls.
    EXPECT_EQ(err.Text(),
              "vxfr: the host file DEMO/INBOX already holds data; replace it? [2002] no (no terminal "
              "to ask; --yes answers yes)\n"
              "vxfr: the host file DEMO/INBOX already holds data; replace it? [2002] yes (--yes)\n");
    EXPECT_EQ(host.MessageById(1, 1, 4001, 48, 1), 1);
}

TEST_F(TerminalServicesTest, DisplayWithoutATerminalGoesOnAndClosesAtItsEnd) {
    vxfrpcs::TextDisplayCreateRecord record{};
    // The braces zero the fields that are not set below.
    record.title = "title";
    record.moreNotification = &RecordMore;
    record.closeNotification = &RecordClose;
    Handle display = host.TextDisplayCreate(&record);
    ASSERT_NE(display, 0);
    // The length limits what is shown: 5 characters of "row 1xx" give "row 1".
    host.TextDisplayAppend(display, "row 1xx", 5);
    host.TextDisplayPause(display, "-- more --");
    host.CmdQueuePump(TerminalHost::kQueue, 1);
    // A pause whose text is the display's own title is not a wait for the user, so the pump after
    // it makes no second "more" call.
    host.TextDisplayPause(display, "title");
    host.CmdQueuePump(TerminalHost::kQueue, 1);  // not waiting: nothing to do
    host.TextDisplayAppend(display, "row 2", 5);
    // Ending only schedules the close; the callback runs at the yield on the next line.
    host.TextDisplayEnd(display);
    host.ProgressSetStatus(0, 16);  // a yield through a 0 dialog runs the pending work too
    host.TextDisplayAppend(display, "late", 4);  // closed: nothing more is shown
    host.TextDisplayDestroy(display);
    EXPECT_THAT(events, ElementsAre("more", "close"));
    // The pause texts do not reach the output, only the appended rows do.
    EXPECT_EQ(out.Text(), "row 1\nrow 2\n");
}

TEST_F(TerminalServicesTest, ProgressLine) {
    ProgressDialog dialog;
    dialog.direction = 1;
    dialog.hostName = "DEMO/ITEMS";
    dialog.pcName = "items.csv";
    dialog.status = 0;
    dialog.total = 2000;
    dialog.unit = 1;
    dialog.done = 500;
    // 500 of 2000 is 25%; 500 in 2.0 seconds is 250/s; the remaining 1500 at that rate take 6
    // seconds.
    EXPECT_EQ(FormatProgressLine(dialog, 2.0, 200),
              "DEMO/ITEMS -> items.csv  transferring  25% 500/2000 records  250/s  0:06 left");
    dialog.direction = 0;
    dialog.unit = 2;
    dialog.total = 0;
    dialog.done = 12345;
    // Direction 0 swaps the two names. A total of 0 leaves out the percentage and the time left,
    // and after only 0.1 seconds no rate is shown either.
    EXPECT_EQ(FormatProgressLine(dialog, 0.1, 200), "items.csv -> DEMO/ITEMS  transferring 12.3k bytes");
    // The last argument is the width, and a longer line is cut to it.
    EXPECT_EQ(FormatProgressLine(dialog, 0.1, 10).size(), 10u);
    // Once cancelled or finished there is no time left to show.
    dialog.unit = 1;
    dialog.total = 2000;
    dialog.done = 1200;
    dialog.status = 2;
    // 1200 of 2000 is 60%, and over 2.0 seconds 600/s. The 800 records left would give a time, but
    // status 2 drops it.
    EXPECT_EQ(FormatProgressLine(dialog, 2.0, 200), "items.csv -> DEMO/ITEMS  cancelled  60% 1200/2000 records  600/s");
    dialog.status = 1;
    EXPECT_EQ(FormatProgressLine(dialog, 2.0, 200), "items.csv -> DEMO/ITEMS  finished  60% 1200/2000 records  600/s");
}

// The captured stream is no terminal, so a complete run of progress calls prints nothing unless
// forceProgress is set. The calls with dialog 0 must be harmless.
TEST_F(TerminalServicesTest, ProgressIsSilentWithoutATerminalAndIgnoresDialogZero) {
    Handle dialog = host.ProgressCreate(1, 1, 1, 0);
    ASSERT_NE(dialog, 0);
    host.ProgressSetTotal(dialog, 10, 1);
    host.ProgressSetDone(dialog, 5);
    host.ProgressSetStatus(dialog, 1);
    host.ProgressSetDone(0, 5);
    host.ProgressHide(0);
    host.ProgressDestroy(dialog);
    EXPECT_EQ(err.Text(), "");

    Settings own;
    TerminalOptions forced = Options(false);
    forced.forceProgress = true;
    TerminalHost progress(own, forced);
    Handle shown = progress.ProgressCreate(1, 1, 1, 0);
    progress.ProgressSetStatus(shown, 23);
    progress.ProgressSetStatus(shown, 1);
    progress.ProgressDestroy(shown);
    // With progress forced, each of the two status changes leaves a line of its own: 23 reads
    // "starting" and 1 "finished".
    EXPECT_EQ(err.Text(), "vxfr: starting\nvxfr: finished\n");
}

TEST_F(TerminalServicesTest, MemoryAndWindows) {
    auto* zeroed = static_cast<unsigned char*>(host.MemAlloc(64, 1));
    // The second argument asks for zeroed memory, which the count below confirms for all 64 bytes.
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(std::count(zeroed, zeroed + 64, 0), 64);
    // The result replaces the old pointer, because the block may move; only the new one is freed.
    zeroed = static_cast<unsigned char*>(host.MemRealloc(zeroed, 128));
    ASSERT_NE(zeroed, nullptr);
    host.MemFree(zeroed);
    EXPECT_TRUE(host.IsWindow(TerminalHost::kFrameWindow));
    EXPECT_FALSE(host.IsWindow(0));
    EXPECT_EQ(host.GetLastActivePopup(TerminalHost::kFrameWindow), TerminalHost::kFrameWindow);
    // The window is reached through the state handle opened for the connection, as the library
    // does when it creates a client.
    EXPECT_EQ(host.StateGetWindow(host.StateOpen(0, TerminalHost::kConnection)), TerminalHost::kFrameWindow);
}

}  // namespace
}  // namespace vxfr::test
