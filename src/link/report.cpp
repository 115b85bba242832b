// Failure reporting in the one pattern every subsystem uses.
#include "link/report.h"

#include "core/host.h"
#include "platform/platform.h"

namespace vxfrpcs {

// Both report functions run the same three steps on the client's state handle, and the report is
// ended only after StateReportError has answered nonzero, so the two calls stay paired. The
// message's owner window comes from the caller; FramePopup finds one above the client's frame.
Handle FramePopup(const TransferClient& client) {
    return CurrentPlatform().GetLastActivePopup(client.hwndFrame);
}

void ReportMessage(TransferClient& client, uint16_t messageId, Handle owner) {
    if (Host().StateReportError(client.hState, messageId) == 0) return;
    Host().MessageById(client.hConnection, owner, messageId, kMessageStyle, 1);
    Host().StateEndReport(client.hState);
}

void ReportMessageText(TransferClient& client, uint16_t messageId, Handle owner,
                       const char* text) {
    if (Host().StateReportError(client.hState, messageId) == 0) return;
    Host().MessageByIdText(client.hConnection, owner, messageId, kMessageStyle, 1, text);
    Host().StateEndReport(client.hState);
}

}  // namespace vxfrpcs
