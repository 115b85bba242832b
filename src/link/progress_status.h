// The status values a transfer shows in the host's progress dialog.
#pragma once

#include <cstdint>

#include "link/pc_file_types.h"
#include "vxfrpcs/host_services.h"

namespace vxfrpcs {

enum ProgressStatus : uint16_t {
    kStatusTransferBegins = 0,
    kStatusFinished = 1,
    kStatusCancelled = 2,
    kStatusAllTransferred = 4,
    kStatusWorking = 16,
    kStatusStarting = 23,
    kStatusCounting = 24,
    kStatusFieldDescriptions = 25,
    kStatusOptions = 26,
    kStatusRequest = 27,
    kStatusSendFieldDescriptions = 28,
};

// Shows the status that names the PC file type; nothing for a number no type has.
void ShowFileTypeStatus(Handle dialog, uint16_t fileType);

}  // namespace vxfrpcs
