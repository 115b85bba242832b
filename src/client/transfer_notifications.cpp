// The exports the host application calls while a transfer runs: cancel, the text display's two
// notifications, and the question which commands are transfer commands. They only set flags
// that the drivers poll.
#include "client/client_registry.h"
#include "core/host.h"
#include "vxfrpcs/vxfrpcs.h"
#include "core/message_ids.h"

using namespace vxfrpcs;

namespace {
}

extern "C" void PCSCANCELTRANSFER(VxfrClient handle) {
    TransferClient* client = RegisteredClient(handle);
    if (!client || !InstalledHost()) return;
    client->cancelRequested = 1;
    // Only recorded as the connection's status; the driver that stops shows nothing either.
    Host().StateReportError(client->hState, kMessageCancelled);
}

extern "C" uint16_t PCSAREXFERCMDSENABLED(uint16_t, uint16_t command) {
    return command == 0x28 || command == 0x29 || command == 0x5D ? 1 : 0;
}

extern "C" uint16_t TEXTDISPLAYMORENOTIFICATION(uint16_t, VxfrClient handle) {
    if (TransferClient* client = RegisteredClient(handle)) client->moreAcknowledged = 1;
    return 1;
}

extern "C" uint16_t TEXTDISPLAYCLOSENOTIFICATION(uint16_t, VxfrClient handle) {
    if (TransferClient* client = RegisteredClient(handle)) client->displayClosed = 1;
    return 1;
}
