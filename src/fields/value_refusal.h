// Message 4418 with where it failed: the line (send) or record (receive), the field, the value as
// the PC file has it or would have it, and why it cannot go as it is. One text, so that any
// host application shows it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/transfer_client.h"
#include "fields/field_description.h"
#include "link/value_place.h"

namespace vxfrpcs {

// The field's name without its padding blanks (a view into the description).
std::string_view FieldName(const FieldDescription& field);

// The field's host form as a user writes it: char(8), zoned(5,2), packed(7,2), binary(9,2),
// hex(2).
std::string FieldTypeText(const FieldDescription& field);

// `line 3, field QTY: "12x" cannot be converted to binary(9,0)`: the value quoted with its
// control characters escaped, then `reason` (when null: "cannot be converted to TYPE"). A null
// field leaves the field out; a null value leaves the value out.
std::string ValueRefusalText(const ValuePlace& place, const FieldDescription* field,
                             const char* value, size_t valueLength, const char* reason);

// Reports 4418 with that text, owned by the connection's frame window.
void ReportValueRefused(TransferClient& client, const ValuePlace& place,
                        const FieldDescription* field, const char* value, size_t valueLength,
                        const char* reason = nullptr);

}  // namespace vxfrpcs
