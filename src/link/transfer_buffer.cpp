// Allocation and release of the transfer buffer, by the kind of memory the link mode asks for.
#include "link/transfer_buffer.h"

#include "core/link_modes.h"
#include "link/report.h"
#include "platform/platform.h"
#include "core/message_ids.h"

namespace vxfrpcs {

namespace {
}  // namespace

// The link mode picks the kind of memory on allocation, and bufferIsDosMemory records the choice
// so that the release follows what was really obtained. Failure is judged by the client's
// transferBuffer field, which a failed branch does not set, so it must be null on entry.
char* AllocTransferBuffer(TransferClient& client, uint16_t size) {
    Platform& platform = CurrentPlatform();
    if (client.linkMode == kLinkModeNsRouter) {
        client.hBufferMemory =
            platform.GlobalAlloc(kGmemMoveable | kGmemZeroInit | kGmemNotBanked, size);
        if (client.hBufferMemory != 0) {
            client.transferBuffer = static_cast<char*>(platform.GlobalLock(client.hBufferMemory));
            if (!client.transferBuffer) {  // a block that cannot be locked is no buffer
                platform.GlobalFree(client.hBufferMemory);
                client.hBufferMemory = 0;
            }
            client.bufferIsDosMemory = 0;
        }
    } else {
        DosBlock block = platform.GlobalDosAlloc(size);
        // Both parts are needed: the selector to free the block later, the address to use it.
        if (block.selector != 0 && block.address) {
            client.dosSelector = block.selector;
            client.transferBuffer = static_cast<char*>(block.address);
            client.bufferIsDosMemory = 1;
        }
    }
    if (!client.transferBuffer) {
        ReportMessage(client, kMessageNoBuffer, client.hwndFrame);
        return nullptr;
    }
    return client.transferBuffer;
}

void FreeTransferBuffer(TransferClient& client) {
    Platform& platform = CurrentPlatform();
    if (client.bufferIsDosMemory == 1) {
        // Zero means the block was freed. On any other answer the fields stay as they are, so a
        // later call can try again.
        if (platform.GlobalDosFree(client.dosSelector) == 0) {
            client.transferBuffer = nullptr;
            client.dosSelector = 0;
            client.bufferIsDosMemory = 0;
        }
    } else if (client.hBufferMemory != 0) {
        // The lock taken at allocation is undone before the block is freed. Clearing the handle
        // then makes a repeated call do nothing.
        platform.GlobalUnlock(client.hBufferMemory);
        platform.GlobalFree(client.hBufferMemory);
        client.transferBuffer = nullptr;
        client.hBufferMemory = 0;
    }
}

}  // namespace vxfrpcs
