// The settings a transfer works with, read once at its start into the client.
#pragma once

#include "core/transfer_client.h"

namespace vxfrpcs {

void TakeSettingsSnapshot(TransferClient& client);

}  // namespace vxfrpcs
