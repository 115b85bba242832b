// Stored values in binary COPY's form for the column types of a table the host created, so that
// the server takes a send's values without parsing text: NUMERIC as base-10000 groups with
// weight, sign and display scale (exact), integers big-endian, dates and times as the server's
// counts from 2000-01-01.
#pragma once

#include <cstdint>
#include <string>

#include "hostdb/record_codec.h"

namespace vxfrpcs::hostdb {

// The start of binary COPY's data (signature, flags, no header extension) and its end mark.
void AppendBinaryCopyHeader(std::string& data);
void AppendBinaryCopyTrailer(std::string& data);
// A row's start: its count of values.
void AppendBinaryFieldCount(uint16_t count, std::string& data);
// A value (its length, then its bytes) for a column of type oid `type`; false, and `data` as it
// was, when the value is not one of the type's stored forms.
bool AppendBinaryValue(const StoredValue& value, uint32_t type, std::string& data);

}  // namespace vxfrpcs::hostdb
