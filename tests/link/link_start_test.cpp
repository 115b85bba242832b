// Bringing the link up: buffer kinds, the three bind steps and their messages, the shared
// binding count, resumption after a failed start, and the release at destruction.
#include <gmock/gmock.h>

#include "link/link_start.h"
#include "link/procedure_table.h"
#include "link/transfer_buffer.h"
#include "support/library_fixture.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs StartLink and the client's destruction against a platform double that logs module and
// memory calls. A start obtains the transfer buffer, binds the router, transfer and transform DLLs
// in that order, then sends start request 5 and marks the link up; a bind step that fails is
// reported and ends the attempt. The procedure table and bindingCount are shared between clients,
// while the buffer, the loaded modules and linkUp belong to one client. Tests choose the link mode
// through setting 39 before making the client, and clear logs just before the step they examine.
class LinkStartTest : public LibraryTest {
protected:
    // The module calls of the platform, without memory calls.
    std::vector<std::string> ModuleCalls() const {
        std::vector<std::string> out;
        for (const std::string& call : platform.calls) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // rfind a prefix test. The logged entries carry their arguments, so comparing whole
            // strings would not find them.
            if (call.rfind("ModuleExists", 0) == 0 || call.rfind("LoadLibrary", 0) == 0 ||
                call.rfind("FreeLibrary", 0) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }
};

TEST_F(LinkStartTest, SampleHostModeLoadsNothing) {
    host.Set(39, 3);
    TransferClient* client = NewClient();
    // Mode 3 counts as a successful start although no link comes up: the result is 1 while linkUp
    // stays 0. Callers cannot take the result as proof of a buffer.
    EXPECT_EQ(StartLink(*client), 1);
    EXPECT_EQ(client->transferBuffer, nullptr);
    EXPECT_EQ(client->linkUp, 0);
    EXPECT_THAT(platform.calls, IsEmpty());
    EXPECT_THAT(stf.log, IsEmpty());
}

TEST_F(LinkStartTest, PcSupportRouterBindsAllThreeAndSendsStart) {
    host.Set(39, 1);
    TransferClient* client = NewClient();
    // Drops whatever was recorded while the client was made, so the empty message list below
    // speaks for the start alone.
    host.ClearCalls();
    ASSERT_EQ(StartLink(*client), 1);
    EXPECT_EQ(client->linkUp, 1);
    EXPECT_EQ(client->bufferIsDosMemory, 1);
    EXPECT_NE(client->transferBuffer, nullptr);
    EXPECT_EQ(bindingCount, 1);
    EXPECT_NE(client->stfCallback, nullptr);
    EXPECT_THAT(ModuleCalls(),
                ElementsAre("ModuleExists(EHNAPPC.DLL)", "LoadLibrary(EHNAPPC.DLL)",
                            "ModuleExists(EHNTFW.DLL)", "LoadLibrary(EHNTFW.DLL)",
                            "ModuleExists(EHNDTW.DLL)", "LoadLibrary(EHNDTW.DLL)"));
    // The start request is the first and only one sent, with neither data nor SYSTEM clause.
    EXPECT_THAT(stf.Requests(), ElementsAre("5 | <none> | 0"));
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(StartLink(*client), 1);  // once up, a start does nothing more
    EXPECT_EQ(stf.log.size(), 1u);
}

TEST_F(LinkStartTest, NsRouterUsesItsTransformDllAndALockedGlobalBuffer) {
    host.Set(39, 4);
    TransferClient* client = NewClient();
    ASSERT_EQ(StartLink(*client), 1);
    EXPECT_EQ(client->bufferIsDosMemory, 0);
    // A global block has a handle besides its locked address, and both matter: the address is used
    // for transfers, and release has to unlock the block before freeing it.
    EXPECT_NE(client->hBufferMemory, 0);
    EXPECT_THAT(platform.calls, ::testing::Contains("GlobalAlloc(4162, 4096)"));
    // Of the three DLLs only the transform DLL depends on the mode here: NSDTW.DLL for mode 4
    // where mode 1 takes EHNDTW.DLL.
    EXPECT_THAT(ModuleCalls(), ::testing::Contains("LoadLibrary(NSDTW.DLL)"));
}

// Each failing bind step: the message shown (with its text for 4400) and the steps not run.
struct BindFailure {
    const char* name;
    // Breaks exactly one step on the platform double. It runs before the client is made, so the
    // start meets the fault on its first attempt.
    std::function<void(PlatformDouble&)> arrange;
    std::vector<std::string> messages;
    // Shows how far the start got: had it gone on to a later step, another call would stand at the
    // end of the log.
    const char* lastModuleCall;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name instead
    // of the raw bytes of the structure.
    friend void PrintTo(const BindFailure& f, std::ostream* out) { *out << f.name; }
};

// WithParamInterface adds the parameter to a fixture that already derives from a test class;
// TestWithParam would bring in a second Test base.
class BindFailureTest : public LinkStartTest, public ::testing::WithParamInterface<BindFailure> {};

TEST_P(BindFailureTest, ShowsItsMessageAndStops) {
    const BindFailure& failure = GetParam();
    host.Set(39, 1);
    failure.arrange(platform);
    TransferClient* client = NewClient();
    host.ClearCalls();
    EXPECT_EQ(StartLink(*client), 0);
    EXPECT_EQ(host.Messages(), failure.messages);
    // Calling back needs a list that is not empty. That holds for each case, since even the
    // earliest failure comes after the question whether EHNAPPC.DLL exists.
    EXPECT_EQ(ModuleCalls().back(), failure.lastModuleCall);
    EXPECT_EQ(client->linkUp, 0);
    // A binding counts only once all three steps have succeeded, so a partial one leaves the
    // shared count alone.
    EXPECT_EQ(bindingCount, 0);
    EXPECT_NE(client->transferBuffer, nullptr);  // the buffer stays for the next attempt
    EXPECT_THAT(stf.log, IsEmpty());
    // One StateReportError opens the report and one StateEndReport closes it, with the message
    // shown between them.
    EXPECT_THAT(host.CallsTo({"StateReportError", "StateEndReport"}).size(), 2u);
}

const std::string kFrame = std::to_string(RecordingHost::kFrame);
// Builds the log entry of a message without inserted text. The 4400 cases name a DLL and therefore
// spell out the MessageByIdText form.
std::string Shown(int id) { return "MessageById(7, " + kFrame + ", " + std::to_string(id) + ", 48, 1)"; }

// The cases follow the bind order: router, transfer, transform. A DLL that does not exist gives
// 4400 with its name, and one that fails to load gives 4266, 4402 or 4414 according to the step. A
// missing procedure gives 4407, 4403 or 4415. RouterNotLoaded shares 4407, because there the DLL
// loads but the router behind it is not running.
INSTANTIATE_TEST_SUITE_P(
    Steps, BindFailureTest,
    ::testing::Values(
        BindFailure{"RouterDllMissing", [](PlatformDouble& p) { p.modules.erase("EHNAPPC.DLL"); },
                    {"MessageByIdText(7, " + kFrame + ", 4400, 48, 1, \"EHNAPPC.DLL\")"},
                    "ModuleExists(EHNAPPC.DLL)"},
        BindFailure{"RouterDllDoesNotLoad",
                    [](PlatformDouble& p) { p.failingLoads.insert("EHNAPPC.DLL"); },
                    {Shown(4266)}, "LoadLibrary(EHNAPPC.DLL)"},
        BindFailure{"RouterNotLoaded", [](PlatformDouble&) { fakeRouterLoaded = 0; },
                    {Shown(4407)}, "LoadLibrary(EHNAPPC.DLL)"},
        BindFailure{"TranslationMissing",
                    [](PlatformDouble& p) { p.RemoveProcedure("EHNAPPC.DLL", "EHNDT_EBCDICTOANSI"); },
                    {Shown(4407)}, "LoadLibrary(EHNAPPC.DLL)"},
        BindFailure{"TransferDllMissing", [](PlatformDouble& p) { p.modules.erase("EHNTFW.DLL"); },
                    {"MessageByIdText(7, " + kFrame + ", 4400, 48, 1, \"EHNTFW.DLL\")"},
                    "ModuleExists(EHNTFW.DLL)"},
        BindFailure{"TransferDllDoesNotLoad",
                    [](PlatformDouble& p) { p.failingLoads.insert("EHNTFW.DLL"); },
                    {Shown(4402)}, "LoadLibrary(EHNTFW.DLL)"},
        BindFailure{"TransferFunctionMissing",
                    [](PlatformDouble& p) { p.RemoveProcedure("EHNTFW.DLL", "EHNTF_STF"); },
                    {Shown(4403)}, "LoadLibrary(EHNTFW.DLL)"},
        BindFailure{"TransformDllMissing", [](PlatformDouble& p) { p.modules.erase("EHNDTW.DLL"); },
                    {"MessageByIdText(7, " + kFrame + ", 4400, 48, 1, \"EHNDTW.DLL\")"},
                    "ModuleExists(EHNDTW.DLL)"},
        BindFailure{"TransformDllDoesNotLoad",
                    [](PlatformDouble& p) { p.failingLoads.insert("EHNDTW.DLL"); },
                    {Shown(4414)}, "LoadLibrary(EHNDTW.DLL)"},
        BindFailure{"NumericConversionMissing",
                    [](PlatformDouble& p) { p.RemoveProcedure("EHNDTW.DLL", "EHNDT_PACKEDTODOS"); },
                    {Shown(4415)}, "LoadLibrary(EHNDTW.DLL)"}),
    [](const ::testing::TestParamInfo<BindFailure>& param) { return param.param.name; });

TEST_F(LinkStartTest, DeclinedReportShowsNothingButStillFails) {
    host.Set(39, 1);
    // An answer of 0 means the host declines the report. Then no message is shown and no
    // StateEndReport follows, since that call closes only an accepted report; the start returns 0
    // regardless.
    host.reportAnswer = 0;
    platform.modules.erase("EHNAPPC.DLL");
    TransferClient* client = NewClient();
    host.ClearCalls();
    EXPECT_EQ(StartLink(*client), 0);
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_THAT(host.CallsTo({"StateReportError", "StateEndReport"}),
                ElementsAre("StateReportError(81, 4400)"));
}

TEST_F(LinkStartTest, UnobtainableBufferReports4405AndLoadsNothing) {
    host.Set(39, 1);
    TransferClient* client = NewClient();
    host.ClearCalls();
    faults.failAt = faults.count + 1;  // the buffer is the next allocation
    EXPECT_EQ(StartLink(*client), 0);
    EXPECT_THAT(host.Messages(), ElementsAre(Shown(4405)));
    EXPECT_EQ(client->transferBuffer, nullptr);
    // The buffer is obtained before the first module is looked for, so this failure leaves no
    // module to release.
    EXPECT_THAT(ModuleCalls(), IsEmpty());
}

// A failed start resumes on the next call: the buffer and the modules it loaded are kept.
TEST_F(LinkStartTest, FailedStartResumesKeepingBufferAndLoadedModules) {
    host.Set(39, 1);
    // Without this procedure the transfer DLL still loads but its step fails, so the first attempt
    // ends with two modules loaded and the transform DLL untouched.
    platform.RemoveProcedure("EHNTFW.DLL", "EHNTF_STF");
    TransferClient* client = NewClient();
    ASSERT_EQ(StartLink(*client), 0);
    char* buffer = client->transferBuffer;
    // Gives the DLL its full set of procedures again. The second start must find the missing one
    // through the module it already holds.
    platform.modules["EHNTFW.DLL"] = FakeTransferProcs();
    platform.calls.clear();
    ASSERT_EQ(StartLink(*client), 1);
    EXPECT_EQ(client->transferBuffer, buffer);
    // Only the transform DLL is checked and loaded this time. Repeating the earlier loads would
    // take extra module references that a single release at destruction would not give back.
    EXPECT_THAT(ModuleCalls(),
                ElementsAre("ModuleExists(EHNDTW.DLL)", "LoadLibrary(EHNDTW.DLL)"));
    EXPECT_EQ(platform.loadedModules.size(), 3u);
}

TEST_F(LinkStartTest, SecondClientSharesTheProceduresAndCountsItsBinding) {
    host.Set(39, 1);
    TransferClient* first = NewClient(1);
    TransferClient* second = NewClient(2);
    ASSERT_EQ(StartLink(*first), 1);
    platform.calls.clear();
    ASSERT_EQ(StartLink(*second), 1);
    EXPECT_EQ(bindingCount, 2);
    std::vector<std::string> lookups;
    for (const std::string& call : platform.calls) {
        if (call.rfind("GetProcAddress", 0) == 0) lookups.push_back(call);
    }
    // Only the router's procedures are looked up again: the five of every PC Support and our
    // six optional extensions (five translations and the record CCSID).
    EXPECT_EQ(lookups.size(), 11u);
    EXPECT_THAT(lookups, ::testing::Not(::testing::Contains("GetProcAddress(EHNTF_STF)")));
    // The procedures are shared but the module references are not: two clients with three DLLs
    // each make six loads, and each client frees its own three.
    EXPECT_EQ(platform.loadedModules.size(), 6u);

    DELETEVXFRPCSCLIENT(ToHandle(first));
    DELETEVXFRPCSCLIENT(ToHandle(second));
    // The last client to go brings the count to zero, and the shared procedures no longer count as
    // bound.
    EXPECT_EQ(bindingCount, 0);
    TransferClient* third = NewClient(3);
    platform.calls.clear();
    ASSERT_EQ(StartLink(*third), 1);
    // The earlier modules have been freed, so the transfer function must be looked up afresh; an
    // address kept from the old binding could point into an unloaded DLL.
    EXPECT_THAT(platform.calls, ::testing::Contains("GetProcAddress(EHNTF_STF)"));
}

TEST_F(LinkStartTest, RejectedStartRequestStillLeavesTheLinkUp) {
    host.Set(39, 1);
    // The script refuses the start request itself. All three bindings are in place by then, and
    // the code 0x2001 is neither shown nor turned into a failed start.
    stf.ThenCode(0x2001);
    TransferClient* client = NewClient();
    EXPECT_EQ(StartLink(*client), 1);
    EXPECT_EQ(client->linkUp, 1);
    EXPECT_THAT(host.Messages(), IsEmpty());
}

// Destroying an NS Router client with a conversation ends it before buffer and modules go.
TEST_F(LinkStartTest, DestructionEndsTheConversationBeforeReleasing) {
    host.Set(39, 4);
    TransferClient* client = NewClient();
    ASSERT_EQ(StartLink(*client), 1);
    // Stands in for a conversation opened earlier; the nonzero handle is what destruction goes by
    // when it sends request 7.
    client->conversationHandle = 0x1234;
    stf.log.clear();
    platform.calls.clear();
    size_t callsBefore = 0;
    // Notes how many platform calls had been made at the moment the request arrives. Since
    // callsBefore also starts at 0, the check that request 7 was logged is what proves this ran.
    stf.onRequest = [&](const StfRequestLog&) { callsBefore = platform.calls.size(); };
    DELETEVXFRPCSCLIENT(ToHandle(client));
    EXPECT_THAT(stf.Requests(), ElementsAre("7 | <none> | 0"));
    EXPECT_EQ(callsBefore, 0u);  // nothing was released before the request
    // The buffer is unlocked and then freed, the modules go in the order they were loaded, and the
    // callback's instance is released last.
    EXPECT_THAT(platform.calls,
                ElementsAre("GlobalUnlock", "GlobalFree", "FreeLibrary(EHNAPPC.DLL)",
                            "FreeLibrary(EHNTFW.DLL)", "FreeLibrary(NSDTW.DLL)",
                            "FreeProcInstance"));
    EXPECT_EQ(bindingCount, 0);
    EXPECT_TRUE(platform.LeaksNothing());
}

TEST_F(LinkStartTest, PcSupportRouterClientEndsNoConversation) {
    host.Set(39, 1);
    TransferClient* client = NewClient();
    ASSERT_EQ(StartLink(*client), 1);
    client->conversationHandle = 0x1234;
    stf.log.clear();
    DELETEVXFRPCSCLIENT(ToHandle(client));
    // The handle is nonzero here as well, so it is the link mode that decides: under mode 1
    // destruction sends no request 7.
    EXPECT_THAT(stf.log, IsEmpty());
    EXPECT_TRUE(platform.LeaksNothing());
}

// Every allocation of creation and link start refused in turn: a message or a clean refusal,
// no crash, nothing leaked once the client is destroyed.
TEST_F(LinkStartTest, EveryRefusedAllocationIsReportedOrRefusedWithoutLeak) {
    host.Set(39, 4);
    faults = {};
    TransferClient* clean = NewClient();
    ASSERT_EQ(StartLink(*clean), 1);
    // The faultless run, begun with the counter reset, tells how many allocations creation and
    // start make together; that number bounds the loop below.
    int allocations = faults.count;
    DELETEVXFRPCSCLIENT(ToHandle(clean));
    ASSERT_GE(allocations, 2);
    for (int failAt = 1; failAt <= allocations; ++failAt) {
        // Sets the counter back to zero and makes allocation number failAt the one refused, so
        // each round fails exactly one step further on.
        faults = {0, failAt};
        host.ClearCalls();
        TransferClient* client = NewClient();
        // A refusal during creation yields no client and there is nothing to destroy. A later one
        // reaches StartLink, which returns 0 with message 4405.
        if (client) {
            EXPECT_EQ(StartLink(*client), 0) << "allocation " << failAt;
            EXPECT_THAT(host.Messages(), ElementsAre(Shown(4405)));
            DELETEVXFRPCSCLIENT(ToHandle(client));
        }
        // Neither way out may leave a client registered under the connection, or the next round
        // would not start from an empty state.
        EXPECT_EQ(GETVXFRPCSCLIENT(kConnection), nullptr);
        EXPECT_TRUE(platform.LeaksNothing()) << "allocation " << failAt;
    }
}

TEST_F(LinkStartTest, LinkModeChangeReplacesTheBufferByTheLastReadMode) {
    host.Set(39, 1);
    TransferClient* client = NewClient();
    ASSERT_EQ(StartLink(*client), 1);
    platform.calls.clear();
    // The old buffer is freed before the new one is requested, so the client does not hold two at
    // once.
    EXPECT_EQ(STATECHANGEPROC(kConnection, 39, 4, 1), 1);
    // The kind still follows the link mode read at the start: DOS memory.
    EXPECT_THAT(platform.calls, ElementsAre("GlobalDosFree", "GlobalDosAlloc(4096)"));
    EXPECT_EQ(client->bufferIsDosMemory, 1);
    platform.calls.clear();
    // None of these four calls touches the buffer: a change to mode 3, a change of another
    // setting, a last argument of 2, and a connection for which this test made no client. Each is
    // still answered with 1.
    EXPECT_EQ(STATECHANGEPROC(kConnection, 39, 3, 1), 1);
    EXPECT_EQ(STATECHANGEPROC(kConnection, 40, 4, 1), 1);
    EXPECT_EQ(STATECHANGEPROC(kConnection, 39, 2, 2), 1);
    EXPECT_EQ(STATECHANGEPROC(99, 39, 4, 1), 1);
    EXPECT_THAT(platform.calls, IsEmpty());
}

}  // namespace
}  // namespace vxfrpcs::test
