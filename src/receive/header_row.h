// The header row of a received delimited file: the field names as the host has them, joined by
// the file's separator, in the file's line end.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "fields/field_description.h"

namespace vxfrpcs {

// Writes the header row when the client asks for one and the receive type is delimited; 1 when
// written or not asked for, 0 when the write failed (reported).
uint16_t WriteHeaderRow(TransferClient& client, const FieldDescription* fieldList);

}  // namespace vxfrpcs
