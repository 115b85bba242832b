// The server's binary values written straight into the fields of a host record, with no stored
// value between: NUMERIC into zoned and packed digits, integers into binary fields, text into
// character fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string_view>

#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"

namespace vxfrpcs::hostdb {

// Whether values of column type oid `type` may go straight into `field` (WriteFieldFromBinary).
bool TakesBinaryDirectly(uint32_t type, const HostField& field);

// A value's binary form (one IsBinaryForm accepts) -> the field's bytes at `out`, exactly as the
// text path writes them. False, `out` to be written again, for every value that path would not
// write as a plain number of the field (too large, more places, a negative zero, NaN): the text
// path then gives its bytes or its refusal.
bool WriteFieldFromBinary(uint32_t type, const HostField& field, const char* bytes, size_t size, uint8_t* out);

// A text column's value (binary COPY gives its very characters) into a character field: its
// characters without the trailing blanks, in the host's CCSID, blank-padded. False, `out` to be
// written again, where that path would not write it so at once (longer than the field, or a
// character without an equivalent): the text path then gives its bytes or its refusal.
bool TakesTextDirectly(uint32_t type, const HostField& field);
bool WriteCharacterField(std::string_view text, const HostField& field, const RecordOptions& options, uint8_t* out);

}  // namespace vxfrpcs::hostdb
