// Listing the host's physical files, or the fields of one file, one name per call: an extract
// request opens the listing, each data request brings one name into the caller's record.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "link/stf_requests.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs {

inline constexpr uint16_t kListingName = 0;    // a name was stored
inline constexpr uint16_t kListingEnd = 2;     // no more names
inline constexpr uint16_t kListingFailed = 3;  // failed, already reported
inline constexpr uint16_t kListingKindFields = 2;

// The first step: extract request with the optional pattern, then the first name.
uint16_t FirstHostFileName(TransferClient& client, const char* pattern,
                           HostFileNameRecord& record);
// Every further step: the next name.
uint16_t NextHostFileName(TransferClient& client, HostFileNameRecord& record);
// Moves the name of one data reply from the transfer buffer into the record. The translation
// may update the reply's dataLength.
uint16_t StoreHostFileName(TransferClient& client, StfReply& reply, HostFileNameRecord& record);

}  // namespace vxfrpcs
