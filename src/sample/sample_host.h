// The built-in sample host of link mode 3: fixed listings, the sample rows on the text display
// and simulated progress, so that the whole request path runs without a host or PC Support.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs {

inline constexpr uint16_t kSampleSend = 0;
inline constexpr uint16_t kSampleReceive = 1;

// Listing results as the real listing has them: 0 a name was stored, 2 the end of the list.
uint16_t SampleFirstHostFileName(TransferClient& client, HostFileNameRecord& record,
                                 const char* pattern);
uint16_t SampleNextHostFileName(TransferClient& client, HostFileNameRecord& record);

// A receive to the text display shows the sample rows; any other transfer simulates progress in
// the transfer dialog. Direction: kSampleReceive or kSampleSend.
void SampleTransfer(TransferClient& client, uint16_t direction);

}  // namespace vxfrpcs
