// Field descriptions for the tests of this folder: the 40-byte wire record built from type,
// length, decimal places and name, and a list linked from a vector of them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fields/field_description.h"

namespace vxfrpcs::test {

// Types 1, 3 and 4 keep an 8-bit length and the decimal places; the others a 16-bit length.
inline FieldDescription Field(uint8_t type, uint16_t length, uint8_t decimals = 0,
                              const char* name = "FIELD") {
    FieldDescription field{};
    field.description[0] = type;
    if (type == kFieldBinary || type == kFieldZoned || type == kFieldPacked) {
        field.description[1] = static_cast<uint8_t>(length);
        field.description[2] = decimals;
    } else {
        field.description[1] = static_cast<uint8_t>(length & 0xFF);
        field.description[2] = static_cast<uint8_t>(length >> 8);
    }
    std::memset(field.description + kFieldNameOffset, ' ', kFieldNameSize);
    std::memcpy(field.description + kFieldNameOffset, name,
                std::min<size_t>(std::strlen(name), kFieldNameSize));
    return field;
}

// Links the fields in order; the vector must outlive the list.
inline FieldDescription* Linked(std::vector<FieldDescription>& fields) {
    for (size_t i = 0; i + 1 < fields.size(); ++i) fields[i].next = &fields[i + 1];
    if (!fields.empty()) fields.back().next = nullptr;
    return fields.empty() ? nullptr : &fields[0];
}

inline std::string WireBytes(const FieldDescription& field) {
    return std::string(reinterpret_cast<const char*>(field.description), kFieldDescriptionSize);
}

}  // namespace vxfrpcs::test
