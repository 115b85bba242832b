// The one way the library reports a failure: the state service records the message id, and only
// when it asks for it is the message shown; then the report is ended.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"

namespace vxfrpcs {

inline constexpr uint16_t kMessageStyle = 48;

// The last active pop-up of the connection's frame window.
Handle FramePopup(const TransferClient& client);

// Reports `messageId` with MessageById, owned by `owner`.
void ReportMessage(TransferClient& client, uint16_t messageId, Handle owner);
// Reports `messageId` with MessageByIdText and the text argument, owned by `owner`.
void ReportMessageText(TransferClient& client, uint16_t messageId, Handle owner, const char* text);

}  // namespace vxfrpcs
