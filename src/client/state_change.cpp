// A change of the link mode to 2 or 4 replaces the client's transfer buffer; its kind still
// follows the link mode the last link start read.
#include "client/client_registry.h"
#include "link/link_start.h"
#include "link/transfer_buffer.h"
#include "vxfrpcs/settings.h"

using namespace vxfrpcs;

extern "C" uint16_t STATECHANGEPROC(uint16_t connection, uint16_t setting, int32_t newValue,
                                    int32_t previousValue) {
    TransferClient* client = FindClient(connection);
    if (client && setting == VXFR_SETTING_LINK_MODE && newValue != previousValue &&
        (newValue == 2 || newValue == 4)) {
        FreeTransferBuffer(*client);
        AllocTransferBuffer(*client, kTransferBufferSize);
    }
    return 1;
}
