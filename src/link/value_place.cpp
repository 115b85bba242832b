// The text of a value's place.
#include "link/value_place.h"

namespace vxfrpcs {

std::string PlaceText(const ValuePlace& place, std::string_view field) {
    std::string text;
    if (place.number != 0) text = std::string(place.unit) + " " + std::to_string(place.number);
    if (!field.empty()) {
        if (!text.empty()) text += ", ";
        text += "field ";
        text += field;
    }
    return text;
}

}  // namespace vxfrpcs
