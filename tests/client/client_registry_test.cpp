// Creating, finding and destroying clients; the registry's growth and order.
#include <gmock/gmock.h>

#include "client/client_registry.h"
#include "link/procedure_table.h"
#include "support/library_fixture.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;

// Drives the exported create, find and destroy calls and checks the registry behind them, one
// process-wide array of connection and client pairs with a count and a capacity. The fixture
// supplies a host that records the calls made to it, a platform that tracks memory blocks, and
// faults that refuse a chosen allocation. Tests about the array's first allocation shut the
// library down or restart it, since otherwise the array already exists.
class ClientRegistryTest : public LibraryTest {};

// The smoke test of the main job: a client is made, found and destroyed.
TEST_F(ClientRegistryTest, SmokeCreateFindDestroy) {
    VxfrClient client = NEWVXFRPCSCLIENT(kConnection);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(GETVXFRPCSCLIENT(kConnection), client);
    EXPECT_EQ(DELETEVXFRPCSCLIENT(client), 0);
    EXPECT_EQ(GETVXFRPCSCLIENT(kConnection), nullptr);
    EXPECT_TRUE(platform.LeaksNothing());
}

TEST_F(ClientRegistryTest, CreationOpensServicesAndWatchesLinkMode) {
    TransferClient* client = NewClient();
    ASSERT_NE(client, nullptr);
    // The order is part of the check: the state has to be open first, because the window lookup
    // and the watch both use its handle, 81.
    EXPECT_THAT(host.calls, ElementsAre("StateOpen(0, 7)", "CmdQueueOpen(0, 7)",
                                        "StateGetWindow(81)", "StateAddWatch(81, 39)"));
    EXPECT_EQ(client->hConnection, kConnection);
    EXPECT_EQ(client->hState, RecordingHost::kState);
    EXPECT_EQ(client->hCmdQueue, RecordingHost::kQueue);
    EXPECT_EQ(client->hwndFrame, RecordingHost::kFrame);
    // Creation starts no link, so there is neither a transfer buffer nor a link flag yet.
    EXPECT_EQ(client->transferBuffer, nullptr);
    EXPECT_EQ(client->linkUp, 0);
}

TEST_F(ClientRegistryTest, RefusesConnectionZeroAndSecondClientOfAConnection) {
    EXPECT_EQ(NEWVXFRPCSCLIENT(0), nullptr);
    VxfrClient first = NEWVXFRPCSCLIENT(kConnection);
    ASSERT_NE(first, nullptr);
    // The connection already has a client, so the second one is refused and the first stays
    // registered.
    EXPECT_EQ(NEWVXFRPCSCLIENT(kConnection), nullptr);
    EXPECT_EQ(GETVXFRPCSCLIENT(kConnection), first);
    EXPECT_EQ(platform.localBlocks.size(), 1u);  // the refused record was freed
    EXPECT_EQ(TheClientRegistry().count, 1);
}

TEST_F(ClientRegistryTest, SeventeenthClientGrowsTheRegistryKeepingLookups) {
    std::vector<VxfrClient> clients;
    for (Handle connection = 1; connection <= 17; ++connection) {
        clients.push_back(NEWVXFRPCSCLIENT(connection));
        ASSERT_NE(clients.back(), nullptr);
        // The array holds 16 entries, so the 17th registration makes it grow to 32.
        EXPECT_EQ(TheClientRegistry().capacity, connection <= 16 ? 16 : 32);
    }
    // Looks everyone up again after the growth, which shows that the first 16 entries survived the
    // move. Connections start at 1 and the vector at 0.
    for (Handle connection = 1; connection <= 17; ++connection) {
        EXPECT_EQ(GETVXFRPCSCLIENT(connection), clients[connection - 1]);
    }
}

// The entries after the removed one move down: connections 1, 2, 3, 4 become 1, 3, 4, and the
// freed last slot is cleared.
TEST_F(ClientRegistryTest, DestroyingInTheMiddleKeepsTheOrder) {
    for (Handle connection = 1; connection <= 4; ++connection) NEWVXFRPCSCLIENT(connection);
    DELETEVXFRPCSCLIENT(GETVXFRPCSCLIENT(2));
    ClientRegistry& registry = TheClientRegistry();
    ASSERT_EQ(registry.count, 3);
    EXPECT_EQ(registry.entries[0].connection, 1u);
    EXPECT_EQ(registry.entries[1].connection, 3u);
    EXPECT_EQ(registry.entries[2].connection, 4u);
    EXPECT_EQ(registry.entries[3].client, nullptr);
    EXPECT_EQ(GETVXFRPCSCLIENT(2), nullptr);
    EXPECT_NE(GETVXFRPCSCLIENT(4), nullptr);
}

TEST_F(ClientRegistryTest, DestroyingAClientWithoutLinkFreesNoModuleAndEndsNothing) {
    // A value other than 0, so that an unwanted decrement on destruction would show.
    bindingCount = 3;
    TransferClient* client = NewClient();
    host.ClearCalls();
    DELETEVXFRPCSCLIENT(ToHandle(client));
    EXPECT_TRUE(stf.log.empty());
    EXPECT_EQ(bindingCount, 3);
    EXPECT_THAT(platform.calls, ElementsAre());
    EXPECT_THAT(host.calls, ElementsAre("StateRemoveWatch(81, 39)"));
}

TEST_F(ClientRegistryTest, NullAndUnknownHandlesChangeNothing) {
    VxfrClient client = NEWVXFRPCSCLIENT(kConnection);
    host.ClearCalls();
    EXPECT_EQ(DELETEVXFRPCSCLIENT(nullptr), 0);
    int notAClient = 0;
    // The address is that of an int, which cannot be read as a client record, so the handle has to
    // be refused by looking it up and not by looking into it.
    EXPECT_EQ(DELETEVXFRPCSCLIENT(reinterpret_cast<VxfrClient>(&notAClient)), 0);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(GETVXFRPCSCLIENT(kConnection), client);
}

// Every allocation of creation refused in turn: nothing registered, nothing leaked.
TEST_F(ClientRegistryTest, RefusedAllocationsLeaveNoHalfRegisteredClient) {
    LibraryExit();  // the registry's first array is then one of the allocations
    // Resets the counter, so that count afterwards gives the allocations of one undisturbed
    // creation.
    faults = {};
    VxfrClient clean = NEWVXFRPCSCLIENT(kConnection);
    ASSERT_NE(clean, nullptr);
    int allocations = faults.count;
    // The registry's array and the client's own record.
    EXPECT_EQ(allocations, 2);
    DELETEVXFRPCSCLIENT(clean);
    LibraryExit();
    for (int failAt = 1; failAt <= allocations; ++failAt) {
        // The count starts again at 0, and the allocation numbered failAt is the one refused.
        faults = {0, failAt};
        EXPECT_EQ(NEWVXFRPCSCLIENT(kConnection), nullptr) << "allocation " << failAt;
        EXPECT_EQ(TheClientRegistry().count, 0);
        EXPECT_TRUE(platform.localBlocks.empty());
        // Frees the registry's array if there is one, so that the next round has to allocate it
        // again and the numbering stays the same.
        LibraryExit();
    }
}

// A start that cannot get its array leaves the capacity at 0, and the first registration makes up
// for it with the usual 16 entries.
TEST_F(ClientRegistryTest, RegistryWithoutFirstArrayGrowsOnFirstRegistration) {
    faults = {0, 1};
    LibraryStart(1);  // its array is refused
    EXPECT_EQ(TheClientRegistry().capacity, 0);
    EXPECT_NE(NEWVXFRPCSCLIENT(kConnection), nullptr);
    EXPECT_EQ(TheClientRegistry().capacity, 16);
}

TEST_F(ClientRegistryTest, WepFreesTheRegistryArray) {
    EXPECT_EQ(WEP(0), 1);
    EXPECT_TRUE(platform.heapBlocks.empty());
    // The pointer is cleared as well as freed, so no later call can reach the old array.
    EXPECT_EQ(TheClientRegistry().entries, nullptr);
}

}  // namespace
}  // namespace vxfrpcs::test
