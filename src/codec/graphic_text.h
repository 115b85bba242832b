// Graphic fields: UTF-16 text in CCSID 13488 (two bytes a character, big-endian, blank U+0020
// as padding), the form IBM i gives GRAPHIC columns. 13488 holds the Basic Multilingual Plane
// only, so a character past U+FFFF is refused rather than written as a surrogate pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/host_charset.h"

namespace vxfrpcs::codec {

inline constexpr uint16_t kGraphicCcsid = 13488;

enum class GraphicStatus { Ok, TooLong, OutsideBmp, Malformed };

// UTF-8 into `characters` UTF-16BE units at `out`, blank-padded. Trailing blanks are padding
// and may be dropped to fit; anything else fits whole or the value is refused, with the
// character at fault in `fault` (its offset in the text) for OutsideBmp and Malformed.
GraphicStatus EncodeGraphic(std::string_view utf8, uint8_t* out, size_t characters, TextFault* fault);

// UTF-16BE units to UTF-8 without the trailing blanks, appended to `utf8`. False at a unit that
// is a surrogate (not a character of 13488), named in `fault` (its character position, 0-based).
bool DecodeGraphic(const uint8_t* in, size_t characters, std::string& utf8, TextFault* fault);

}  // namespace vxfrpcs::codec
