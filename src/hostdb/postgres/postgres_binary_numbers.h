// Zoned and packed fields of a host record written as binary COPY's NUMERIC straight from their
// digits, for a send into a table the host created: no stored text between, no parse of it.
#pragma once

#include <cstdint>
#include <string>

#include "hostdb/host_field.h"

namespace vxfrpcs::hostdb {

// Whether the field's values go to a column of type oid `type` by AppendNumericFromField.
bool SendsNumericDirectly(const HostField& field, uint32_t type);

// The field's bytes at `in` -> a NUMERIC value (its length, then its form) appended to `data`:
// the groups, weight, sign and display scale the stored text of the same digits gives. False,
// `data` as it was, for bytes that are no number of the field (a decimal data error, a digit
// past its whole part), whose refusal or substitute the stored-value path decides.
bool AppendNumericFromField(const uint8_t* in, const HostField& field, std::string& data);

}  // namespace vxfrpcs::hostdb
