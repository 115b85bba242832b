// What ICU's converters (IBM's own tables) say each byte of a code page is: the single bytes of
// an EBCDIC CCSID or a PC code page, and the double-byte codes of a mixed EBCDIC CCSID, read once
// and kept as lookup tables by their users. The only place that opens an ICU converter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vxfrpcs::codec {

// Unicode of every byte of a single-byte page; nullopt for a byte it does not define.
using ByteCharacters = std::array<std::optional<char32_t>, 256>;

// EBCDIC shift-out and shift-in around the double-byte runs of a mixed CCSID.
inline constexpr uint8_t kShiftOut = 0x0E;
inline constexpr uint8_t kShiftIn = 0x0F;

// Mixed single- and double-byte CCSIDs (SO/SI): Japanese 930 and 939, Simplified Chinese 935,
// Traditional Chinese 937, Korean 933.
bool IsMixedCcsid(int ccsid);

// The single bytes of a host CCSID (of a mixed one: its single-byte part). Nullopt when ICU
// lacks the CCSID.
std::optional<ByteCharacters> HostByteCharacters(int ccsid);
// The bytes of a PC code page (437, 850, 852, 858, 1250..1258, 28591 = ISO 8859-1, 28605 =
// ISO 8859-15). The control bytes 0x00-0x1F and 0x7F are the ASCII controls, as PC files use
// them (IBM's PC tables swap some of them for display glyphs), and the bytes a Windows page
// leaves undefined stay undefined.
std::optional<ByteCharacters> PcByteCharacters(int codePage);

// The byte a PC code page gives a character only by IBM's fallback mapping (MICRO SIGN to 437's
// GREEK SMALL MU), nullopt when none.
std::optional<uint8_t> PcFallbackByte(int codePage, char32_t character);

// The double-byte codes of a mixed CCSID (first byte high); empty when it is not mixed.
std::unordered_map<uint16_t, char32_t> DoubleByteCharacters(int ccsid);

// How the CCSID writes a character by its round-trip mapping: one byte, or a double-byte code
// between shift-out and shift-in. Where several codes read as one character, this is the one
// that IBM's table writes it with.
struct HostWriting {
    uint16_t code = 0;
    bool doubleByte = false;
};
// The writings of the characters that have one; a character written only by a fallback has none.
std::unordered_map<char32_t, HostWriting> HostWritings(int ccsid, const std::vector<char32_t>& characters);

}  // namespace vxfrpcs::codec
