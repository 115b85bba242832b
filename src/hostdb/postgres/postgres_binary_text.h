// Character fields of a host record that hold plain ASCII sent as binary COPY's text straight
// from their EBCDIC bytes, one table lookup a byte: no stored text between, no copy of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"

namespace vxfrpcs::hostdb {

// Whether the field's values go to a column of type oid `type` by AppendAsciiFromField.
bool SendsTextDirectly(const HostField& field, uint32_t type);

// The field's `length` bytes at `in` -> a text value (its length, then its characters without
// the trailing blanks) appended to `data`. False, `data` as it was, unless every byte is a
// character of the host's single-byte CCSID that it writes so and that is ASCII, and none is NUL:
// the stored-value path then decodes the field, or refuses it.
bool AppendAsciiFromField(const uint8_t* in, size_t length, const RecordOptions& options, std::string& data);

}  // namespace vxfrpcs::hostdb
