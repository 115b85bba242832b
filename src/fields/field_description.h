// One host field description as the transfer function returns it (40 bytes, PC byte order), the
// list node that keeps it, and the host field types.
#pragma once

#include <cstdint>

namespace vxfrpcs {

inline constexpr uint16_t kFieldDescriptionSize = 40;
inline constexpr uint16_t kFieldNameOffset = 3;
inline constexpr uint16_t kFieldNameSize = 30;

enum HostFieldType : uint8_t {
    kFieldHex = 0,
    kFieldBinary = 1,
    kFieldCharacter = 2,
    kFieldZoned = 3,
    kFieldPacked = 4,
    kFieldDate = 11,
    kFieldTime = 12,
    kFieldTimestamp = 13,
};

// Wire record: [0] type; types 0, 2, 5..255: [1..2] length, little-endian; types 1, 3, 4: [1]
// length, [2] decimal places; [3..32] name padded with blanks; [33..39] unused.
struct FieldDescription {
    uint8_t description[kFieldDescriptionSize];
    FieldDescription* next;
    uint16_t columnWidth;  // display column width, set by the column heading
};

inline uint8_t FieldType(const FieldDescription& field) { return field.description[0]; }

// A graphic field of the host: a hex field of its UTF-16 bytes whose description carries CCSID
// 13488 in bytes 33-34, little-endian.
inline constexpr uint16_t kGraphicFieldCcsid = 13488;
inline bool IsGraphicField(const FieldDescription& field) {
    return FieldType(field) == kFieldHex &&
           (field.description[33] | field.description[34] << 8) == kGraphicFieldCcsid;
}

}  // namespace vxfrpcs
