// The sample host: listings from fixed names, a receive to the display from the library's own
// sample rows, and every other transfer as ten half-second steps of simulated progress.
#include "sample/sample_host.h"

#include <cstdio>
#include <cstring>

#include "core/host.h"
#include "core/library_instance.h"
#include "link/display_pager.h"
#include "link/host_file_listing.h"
#include "link/host_names.h"
#include "link/progress_status.h"
#include "link/report.h"
#include "platform/platform.h"

namespace vxfrpcs {

namespace {

constexpr const char* kFieldNames[] = {"LAST", "FIRST", "STREET", "CITY", "STATE", "ZIPCODE"};
constexpr const char* kFiles[] = {"ORCHARDS", "CANALS", "MEADOWS"};
constexpr const char* kLibraryFiles[] = {"NAME", "RANK", "SERIALNUM"};
constexpr const char* kMembers[] = {"(FIRST)", "(SECOND)", "(THIRD)"};
constexpr uint16_t kFieldCount = 6;
constexpr uint16_t kNameCount = 3;

constexpr uint16_t kFirstRowId = 1;
constexpr uint16_t kLastRowId = 25;
constexpr uint16_t kRowBufferSize = 100;
constexpr int32_t kSampleRecordCount = 2340;
constexpr uint32_t kStepMilliseconds = 500;
constexpr int32_t kSteps = 10;

enum class PatternKind { kEmpty, kLibrary, kFile, kNoSlash };

PatternKind KindOf(const char* pattern) {
    if (pattern[0] == '\0') return PatternKind::kEmpty;
    const char* slash = std::strchr(pattern, '/');
    if (!slash) return PatternKind::kNoSlash;
    return slash[1] == '\0' ? PatternKind::kLibrary : PatternKind::kFile;
}

// The name at `position` of the running listing, or null when the list has ended. A pattern
// without a slash names neither a library nor a file, so it lists nothing.
const char* NameSuffix(const TransferClient& client, const HostFileNameRecord& record,
                       uint16_t position) {
    if (record.kind == kListingKindFields) return position < kFieldCount ? kFieldNames[position] : nullptr;
    if (position >= kNameCount) return nullptr;
    switch (KindOf(client.sampleNamePattern)) {
        case PatternKind::kEmpty: return kFiles[position];
        case PatternKind::kLibrary: return kLibraryFiles[position];
        case PatternKind::kFile: return kMembers[position];
        case PatternKind::kNoSlash: return nullptr;
    }
    return nullptr;
}

uint16_t StoreSampleName(TransferClient& client, HostFileNameRecord& record, uint16_t position) {
    const char* suffix = NameSuffix(client, record, position);
    if (!suffix) return kListingEnd;  // the record is left as it was
    record.returnCode = 0;
    record.flags |= 1;
    const char* prefix = record.kind == kListingKindFields ? "" : client.sampleNamePattern;
    std::snprintf(record.name, sizeof record.name, "%s%s", prefix, suffix);
    return kListingName;
}

void ShowSampleRows(TransferClient& client) {
    HostServices& host = Host();
    if (client.hTextDisplay == 0) return;
    client.displayClosed = 0;
    client.moreAcknowledged = 1;
    if (client.hProgress != 0) {
        host.ProgressDestroy(client.hProgress);
        client.hProgress = 0;
    }
    uint16_t lineCount = 0;
    char row[kRowBufferSize];
    for (uint16_t id = kFirstRowId; id <= kLastRowId; ++id) {
        int16_t length = CurrentPlatform().LoadString(LibraryInstance(), id, row, sizeof row);
        if (length < 0) length = 0;
        if (id == kFirstRowId) host.TextDisplaySetWidth(client.hTextDisplay, 20, static_cast<uint16_t>(length));
        host.TextDisplayAppend(client.hTextDisplay, row, length);
        if (PageDisplay(client, lineCount) != 0) return;
    }
    FinishDisplay(client);
}

// Busy-waits without yielding, as the simulation has it. The elapsed time is taken as an
// unsigned difference so that a tick count wrapping past 2^32 does not cut a step short.
void WaitStep() {
    Platform& platform = CurrentPlatform();
    uint32_t start = platform.GetTickCount();
    while (platform.GetTickCount() - start < kStepMilliseconds) {
    }
}

void SimulateProgress(TransferClient& client, uint16_t direction) {
    HostServices& host = Host();
    Handle dialog = client.hProgress;
    if (dialog == 0) return;
    ShowFileTypeStatus(dialog, direction == kSampleReceive ? client.receiveFileType
                                                           : client.sendFileType);
    int32_t total = kSampleRecordCount;
    uint16_t unit = 1;
    if (direction != kSampleReceive) {
        total = host.FileGetSize(client.hPcFile);
        unit = 2;
    }
    host.ProgressSetTotal(dialog, total, unit);
    host.ProgressSetStatus(dialog, 0);
    for (int32_t step = 0; step < kSteps; ++step) {
        WaitStep();
        host.ProgressSetDone(dialog, (total / kSteps) * (step + 1));
        host.CmdQueuePump(client.hCmdQueue, 1);
        if (client.cancelRequested) {
            host.ProgressSetStatus(dialog, 2);
            return;
        }
    }
    host.ProgressSetStatus(dialog, 1);
}

}  // namespace

uint16_t SampleFirstHostFileName(TransferClient& client, HostFileNameRecord& record,
                                 const char* pattern) {
    client.sampleListPosition = 0;
    // A cut pattern would list names other than those asked for.
    if (pattern && std::strlen(pattern) >= sizeof client.sampleNamePattern) {
        ReportMessageText(client, kMessageNotHostName, client.hwndFrame, pattern);
        return kListingFailed;
    }
    std::snprintf(client.sampleNamePattern, sizeof client.sampleNamePattern, "%s",
                  pattern ? pattern : "");
    return StoreSampleName(client, record, 0);
}

uint16_t SampleNextHostFileName(TransferClient& client, HostFileNameRecord& record) {
    client.sampleListPosition = static_cast<uint16_t>(client.sampleListPosition + 1);
    return StoreSampleName(client, record, client.sampleListPosition);
}

void SampleTransfer(TransferClient& client, uint16_t direction) {
    if (direction == kSampleReceive && client.receiveToFile == 0) {
        ShowSampleRows(client);
    } else {
        SimulateProgress(client, direction);
    }
    // The sample host moves nothing, so there is nothing that could fail.
    client.transferCompleted = 1;
}

}  // namespace vxfrpcs
