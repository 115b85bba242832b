// The exports that run a transfer or a listing on a client: each brings the link up first;
// PCSTRANSFERFILE then prepares the transfer (names, snapshot, PC file object), hands it to the
// receive or send driver and always tears down what the transfer left.
#include <exception>

#include "client/client_registry.h"
#include "client/settings_snapshot.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "fields/pc_encoding.h"
#include "link/host_file_listing.h"
#include "link/host_names.h"
#include "link/link_start.h"
#include "link/pc_file_types.h"
#include "link/report.h"
#include "platform/platform.h"
#include "receive/receive_driver.h"
#include "sample/sample_host.h"
#include "send/send_driver.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs {
namespace {

constexpr uint16_t kStateTransferItem = 15;
constexpr int32_t kTransferStarting = 2;
constexpr uint16_t kCommandTransfer = 24;
constexpr uint16_t kCommandKind = 3;
constexpr int32_t kCommandRecordKind = 32;
constexpr uint16_t kSettingPcFileName = 147;
constexpr uint16_t kSettingHostFileName = 148;
constexpr uint16_t kSettingSendFileType = 119;
constexpr uint16_t kSettingReceiveFileType = 120;
constexpr uint16_t kFileModeTransfer = 11;

// With link mode 3 the sample host answers the listing.
bool SampleHostAnswers(TransferClient& client) {
    return Host().StateGetNumber(client.hState, kSettingLinkMode) == kLinkModeSample;
}

// The client of a handle, when it is a live client and the host's services are installed.
TransferClient* ClientOf(VxfrClient handle) {
    return InstalledHost() ? RegisteredClient(handle) : nullptr;
}

// Creates, names and sets up the PC file object; 0 after reporting 4001.
uint16_t CreatePcFile(TransferClient& client, bool send) {
    HostServices& host = Host();
    client.hPcFile = host.FileCreate(client.hConnection);
    if (client.hPcFile == 0) {
        ReportMessage(client, kMessageNoMemory, FramePopup(client));
        return 0;
    }
    host.FileSetName(client.hPcFile, client.pcFileName);
    const int32_t fileType = host.StateGetNumber(
        client.hState, send ? kSettingSendFileType : kSettingReceiveFileType);
    // The record types are written and read untranslated by the file service.
    const PcFileType* type = fileType >= 0 && fileType <= 0xFFFF ? FindPcFileType(static_cast<uint16_t>(fileType)) : nullptr;
    host.FileSetTranslate(client.hPcFile, type != nullptr && !type->IsText() ? 1 : 0);
    host.FileSetMode(client.hPcFile, kFileModeTransfer);
    return 1;
}

void CleanUpTransfer(TransferClient& client) {
    HostServices& host = Host();
    if (client.hPcFile != 0) {
        host.FileClose(client.hPcFile);
        host.FileDestroy(client.hPcFile);
        client.hPcFile = 0;
    }
    if (client.hProgress != 0) {
        host.ProgressDestroy(client.hProgress);
        client.hProgress = 0;
    }
}

void RunTransfer(TransferClient& client, const char* commandText, bool send,
                 uint16_t showProgress, Handle ownerWindow) {
    HostServices& host = Host();
    host.StateSetValue(client.hState, kStateTransferItem, kTransferStarting);
    if (commandText && commandText[0] != '\0') {
        Handle queue = host.CmdQueueOpen(0, client.hConnection);
        CommandRecord record{kCommandRecordKind, commandText};
        host.CmdQueuePost(queue, kCommandTransfer, kCommandKind, &record);
    }
    client.hwndOwner = CurrentPlatform().IsWindow(ownerWindow) ? ownerWindow : FramePopup(client);
    host.StateGetString(client.hState, kSettingPcFileName, client.pcFileName,
                        sizeof client.pcFileName);
    host.StateGetString(client.hState, kSettingHostFileName, client.hostFileName,
                        sizeof client.hostFileName);
    client.cancelRequested = 0;
    client.transferCompleted = 0;
    client.movedRecords = 0;
    TakeSettingsSnapshot(client);
    if (client.receiveToFile == 0) client.receiveFileType = 0;
    // Names go into the request texts as given: one that is not a host name stops the transfer
    // before a request is built or a PC file is made.
    if (!CheckTransferNames(client, send)) return;
    bool created = ChoosePcEncoding(client, send) != 0;
    if (created && (client.receiveToFile == 1 || send)) created = CreatePcFile(client, send) != 0;
    if (created) {
        if (send) {
            SendFile(client, showProgress);
        } else {
            ReceiveFile(client, showProgress);
        }
        ReportSubstitutions(client, send);
    }
    CleanUpTransfer(client);
}

}  // namespace
}  // namespace vxfrpcs

using namespace vxfrpcs;

extern "C" uint16_t PCSTRANSFERFILE(VxfrClient handle, const char* commandText,
                                    uint16_t direction, uint16_t showProgress,
                                    uint16_t ownerWindow) {
    TransferClient* client = ClientOf(handle);
    if (!client) return VXFR_TRANSFER_NOT_STARTED;
    try {
        if (StartLink(*client) == 0) return VXFR_TRANSFER_NOT_STARTED;
        RunTransfer(*client, commandText, direction != 0, showProgress, ownerWindow);
    } catch (const std::exception&) {
        client->transferCompleted = 0;
        CleanUpTransfer(*client);
    }
    if (client->cancelRequested != 0) return VXFR_TRANSFER_CANCELLED;
    return client->transferCompleted != 0 ? VXFR_TRANSFER_DONE : VXFR_TRANSFER_FAILED;
}

extern "C" uint16_t PCSGETFIRSTHOSTFILENAME(VxfrClient handle, const char* pattern,
                                            HostFileNameRecord* record) {
    TransferClient* client = ClientOf(handle);
    if (!client || !record) return kListingFailed;
    try {
        if (StartLink(*client) == 0) return kListingFailed;
        if (!CheckSystemName(*client)) return kListingFailed;
        if (SampleHostAnswers(*client)) {
            return SampleFirstHostFileName(*client, *record, pattern ? pattern : "");
        }
        return FirstHostFileName(*client, pattern ? pattern : "", *record);
    } catch (const std::exception&) {
        return kListingFailed;
    }
}

extern "C" uint16_t PCSGETNEXTHOSTFILENAME(VxfrClient handle, HostFileNameRecord* record) {
    TransferClient* client = ClientOf(handle);
    if (!client || !record) return kListingFailed;
    try {
        if (StartLink(*client) == 0) return kListingFailed;
        if (SampleHostAnswers(*client)) return SampleNextHostFileName(*client, *record);
        return NextHostFileName(*client, *record);
    } catch (const std::exception&) {
        return kListingFailed;
    }
}
