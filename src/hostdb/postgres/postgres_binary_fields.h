// The server's binary values of numbers written straight into the fields of a host record, with
// no text between: NUMERIC into zoned and packed digits, integers into binary fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostdb/host_field.h"

namespace vxfrpcs::hostdb {

// Whether values of column type oid `type` may go straight into `field` (WriteFieldFromBinary).
bool TakesBinaryDirectly(uint32_t type, const HostField& field);

// A value's binary form (one IsBinaryForm accepts) -> the field's bytes at `out`, exactly as the
// text path writes them. False, `out` to be written again, for every value that path would not
// write as a plain number of the field (too large, more places, a negative zero, NaN): the text
// path then gives its bytes or its refusal.
bool WriteFieldFromBinary(uint32_t type, const HostField& field, const char* bytes, size_t size, uint8_t* out);

}  // namespace vxfrpcs::hostdb
