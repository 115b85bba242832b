// Creating, finding and destroying transfer clients, and the library's load and exit work.
#include <cstring>
#include <exception>

#include "client/client_registry.h"
#include "client/state_change.h"
#include "core/host.h"
#include "link/link_start.h"
#include "link/procedure_table.h"
#include "link/stf_requests.h"
#include "link/transfer_buffer.h"
#include "platform/platform.h"
#include "vxfrpcs/vxfrpcs.h"
#include "vxfrpcs/settings.h"

namespace vxfrpcs {
namespace {

constexpr Handle kLibraryInstance = 1;

// Runs while the library is being loaded, so the registry normally has its first array before an
// entry point can be called.
[[gnu::constructor]] void OnLibraryLoad() { LibraryStart(kLibraryInstance); }

void ReleaseModule(Handle& module) {
    if (module == 0) return;
    CurrentPlatform().FreeLibrary(module);
    module = 0;
}

TransferClient* CreateClient(Handle connection) {
    if (!InstalledHost()) return nullptr;
    auto* client = static_cast<TransferClient*>(CurrentPlatform().LocalAlloc(sizeof(TransferClient)));
    if (!client) return nullptr;
    // A zeroed record is what lets DestroyClient tell what was never acquired: module handles,
    // conversation handle, callback and link flag all read as nothing to release.
    std::memset(client, 0, sizeof *client);
    // Registration comes before any host service is opened, so a refusal, such as a second client
    // for the same connection, has only the block to give back.
    if (RegisterClient(client, connection) == 0) {
        CurrentPlatform().LocalFree(client);
        return nullptr;
    }
    HostServices& host = Host();
    client->hConnection = connection;
    client->hState = host.StateOpen(0, connection);
    client->hCmdQueue = host.CmdQueueOpen(0, connection);
    client->hwndFrame = host.StateGetWindow(client->hState);
    host.StateAddWatch(client->hState, VXFR_SETTING_LINK_MODE, &STATECHANGEPROC);
    return client;
}

void DestroyClient(TransferClient* client) {
    // The closing request is handed the transfer buffer, so it has to go out before the buffer is
    // freed and the modules are released.
    if (client->linkMode == kLinkModeNsRouter && client->conversationHandle != 0) {
        SendStfRequest(*client, kRequestEndConversation, 0, client->transferBuffer, 0, stfReply,
                       nullptr);
        client->conversationHandle = 0;
    }
    FreeTransferBuffer(*client);
    // Only a client whose link came up gives back a binding. The count is shared by the clients,
    // hence the lock, and it stops at 0.
    if (client->linkUp == 1) {
        std::lock_guard<std::mutex> hold(BindingLock());
        if (bindingCount > 0) --bindingCount;
    }
    ReleaseModule(client->hRouterDll);
    ReleaseModule(client->hTransferDll);
    ReleaseModule(client->hTransformDll);
    if (client->stfCallback) CurrentPlatform().FreeProcInstance(client->stfCallback);
    Host().StateRemoveWatch(client->hState, VXFR_SETTING_LINK_MODE, &STATECHANGEPROC);
    // The entry leaves the registry before the block is freed, so lookups cannot hand out a
    // dangling pointer.
    UnregisterClient(client);
    CurrentPlatform().LocalFree(client);
}

}  // namespace
}  // namespace vxfrpcs

using namespace vxfrpcs;

extern "C" VxfrClient NEWVXFRPCSCLIENT(uint16_t connection) {
    try {
        return ToHandle(CreateClient(connection));
    } catch (const std::exception&) {
        return nullptr;
    }
}

extern "C" uint16_t DELETEVXFRPCSCLIENT(VxfrClient client) {
    // The handle is looked up, not dereferenced, so null or an already deleted client ends here.
    // The result is 0 on every path and tells the caller nothing about success.
    TransferClient* registered = RegisteredClient(client);
    if (!registered || !InstalledHost()) return 0;
    try {
        DestroyClient(registered);
    } catch (const std::exception&) {
    }
    return 0;
}

extern "C" VxfrClient GETVXFRPCSCLIENT(uint16_t connection) {
    return ToHandle(FindClient(connection));
}

extern "C" int16_t WEP(int16_t) {
    LibraryExit();
    return 1;
}
