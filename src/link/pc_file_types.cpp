// The lookups of the PC file type table by its description-file codes.
#include "link/pc_file_types.h"

namespace vxfrpcs {

int16_t DescriptionCodeOfType(uint16_t code) {
    const PcFileType* type = FindPcFileType(code);
    return type != nullptr ? type->descriptionCodes[0] : int16_t{-1};
}

int16_t TypeOfDescriptionCode(uint8_t descriptionCode) {
    if (descriptionCode == 0) return -1;
    for (const PcFileType& type : kPcFileTypes) {
        for (uint8_t listed : type.descriptionCodes) {
            if (listed == descriptionCode) return static_cast<int16_t>(type.code);
        }
    }
    return -1;
}

}  // namespace vxfrpcs
