// The values a PC text line holds, field by field, as the documented syntax of the text types
// reads them, written so that two lines holding the same values compare equal. The fuzz targets
// compare a line that a send accepted with the line a receive writes from its host record.
//
// The only differences allowed between two such lines (the normalisations of the README):
//   character: trailing blanks (a host field is padded with them), and the quotes around a
//              delimited field with every "" inside it one quote (or, when that does not close
//              it or leaves a quote neither doubled nor closing, every quote data up to the
//              first one before the separator or the line end);
//   fields:    a delimited line's trailing fields left out are empty (hexadecimal: zeros);
//   numbers:   blanks around, a + sign, the sign before or after, leading zeros of the whole part
//              and trailing zeros of the places, a decimal character without places; a blank
//              field is zero; a fixed-column binary without a decimal character has its places
//              implied;
//   hex:       the letter case of the digits, the quotes of quoted comma-separated text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/field_description.h"

namespace vxfrpcs::fuzz {

// One normalised text per field; a field the oracle cannot read gives "<unreadable ...>", which
// no other text equals.
std::vector<std::string> LineValues(const std::string& line, uint16_t fileType, char decimalChar,
                                    const FieldDescription* fields);

// A decimal number text (sign, digits, one decimal character) as "[-]whole[.places]" without
// redundant zeros, `impliedPlaces` moved behind the point when it has none; "" when the text is
// no number.
std::string CanonicalNumber(const std::string& text, char decimalChar, int impliedPlaces = 0);

}  // namespace vxfrpcs::fuzz
