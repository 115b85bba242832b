// The status values a transfer shows in the host's progress dialog, and the PC file types.
#pragma once

#include <cstdint>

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

// Fixed-column, quoted comma-separated, comma-separated and tab-separated text.
inline bool IsTextType(uint16_t fileType) {
    return fileType == 0 || fileType == 1 || fileType == 2 || fileType == 5;
}

// Shows the status that names the PC file type (29 to 34); nothing for a type above 5.
void ShowFileTypeStatus(Handle dialog, uint16_t fileType);

}  // namespace vxfrpcs
