// Translation between host EBCDIC (by CCSID) and a PC code page, by 256-byte lookup tables built
// once from ICU's IBM tables. Shared by our PC Support text translations and the host system, so
// both sides translate every byte the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vxfrpcs::codec {

// What an untranslatable byte becomes: the SUB control of each side. The two map to each other,
// so a substitute that was already in the data stays translatable.
inline constexpr uint8_t kHostSubstitute = 0x3F;
inline constexpr uint8_t kPcSubstitute = 0x1A;

// One host CCSID paired with one PC code page. A byte without an equivalent on the other side
// maps to that side's substitute and is marked untranslatable.
struct CodePageTables {
    uint16_t ccsid = 0;
    uint16_t pcCodePage = 0;
    std::array<uint8_t, 256> toPc{};
    std::array<uint8_t, 256> toHost{};
    std::array<bool, 256> pcUntranslatable{};    // by host byte
    std::array<bool, 256> hostUntranslatable{};  // by PC byte
};

// The single-byte CCSIDs and PC code pages we know.
std::span<const uint16_t> SupportedCcsids();
std::span<const uint16_t> SupportedPcCodePages();
bool IsSupportedCcsid(int ccsid);
bool IsSupportedPcCodePage(int codePage);

// The tables of a pair, built on first use and kept for the life of the process (the address
// stays valid). Null when either number is unknown or ICU lacks it. Thread-safe.
const CodePageTables* TablesFor(int ccsid, int pcCodePage);

// Translate length bytes; source and target may be the same buffer. True when every byte had an
// equivalent; the others were replaced by the target side's substitute.
bool TranslateToPc(const CodePageTables& tables, const uint8_t* source, uint8_t* target,
                   size_t length);
bool TranslateToHost(const CodePageTables& tables, const uint8_t* source, uint8_t* target,
                     size_t length);

}  // namespace vxfrpcs::codec
