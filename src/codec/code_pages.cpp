// Builds the code-page tables of a CCSID and a PC code page from ICU's IBM tables: each side's
// bytes are decoded to Unicode one by one, and a byte translates to the byte of the other side
// with the same character. Built tables are kept for the life of the process.
#include "codec/code_pages.h"

#include "codec/icu_code_pages.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace vxfrpcs::codec {
namespace {

// The single-byte EBCDIC CCSIDs: Latin-1 and its euro variants, Latin-2 (870, 1153), Greek
// (875), Cyrillic (1025), Turkish (1026).
constexpr uint16_t kCcsids[] = {37,   273,  277,  278,  280,  284,  285,  297,  500,  870,
                                871,  875,  1025, 1026, 1047, 1140, 1141, 1142, 1143, 1144,
                                1145, 1146, 1147, 1148, 1149, 1153};
// 28591 and 28605 are ISO 8859-1 and ISO 8859-15 by their Windows numbers.
constexpr uint16_t kPcCodePages[] = {437,  850,  852,  858,  1250, 1251, 1252, 1253,
                                     1254, 1255, 1256, 1257, 1258, 28591, 28605};

// One direction: from bytes with `from` characters to bytes with `to` characters.
void FillDirection(const ByteCharacters& from, const ByteCharacters& to, uint8_t substitute,
                   std::array<uint8_t, 256>& table, std::array<bool, 256>& untranslatable) {
    std::unordered_map<char32_t, uint8_t> byteOf;
    for (size_t byte = 256; byte-- > 0;) {  // the lowest byte wins a shared character
        if (to[byte]) byteOf[*to[byte]] = static_cast<uint8_t>(byte);
    }
    for (size_t byte = 0; byte < 256; ++byte) {
        auto found = from[byte] ? byteOf.find(*from[byte]) : byteOf.end();
        untranslatable[byte] = found == byteOf.end();
        table[byte] = untranslatable[byte] ? substitute : found->second;
    }
}

std::unique_ptr<CodePageTables> BuildTables(int ccsid, int pcCodePage) {
    auto host = HostByteCharacters(ccsid);
    auto pc = PcByteCharacters(pcCodePage);
    if (!host || !pc) return nullptr;
    // A host character that the PC page reaches only by IBM's fallback pairs with that byte both
    // ways when the byte has no host character of its own, so the round trip holds.
    std::unordered_map<char32_t, bool> onPc;
    for (const auto& character : *pc) {
        if (character) onPc[*character] = true;
    }
    std::unordered_map<char32_t, bool> onHost;
    for (const auto& character : *host) {
        if (character) onHost[*character] = true;
    }
    for (const auto& character : *host) {
        if (!character || onPc.count(*character)) continue;
        auto byte = PcFallbackByte(pcCodePage, *character);
        if (byte && (*pc)[*byte] && !onHost.count(*(*pc)[*byte])) (*pc)[*byte] = *character;
    }
    auto tables = std::make_unique<CodePageTables>();
    tables->ccsid = static_cast<uint16_t>(ccsid);
    tables->pcCodePage = static_cast<uint16_t>(pcCodePage);
    FillDirection(*host, *pc, kPcSubstitute, tables->toPc, tables->pcUntranslatable);
    FillDirection(*pc, *host, kHostSubstitute, tables->toHost, tables->hostUntranslatable);
    return tables;
}

bool Translate(const std::array<uint8_t, 256>& table, const std::array<bool, 256>& untranslatable,
               const uint8_t* source, uint8_t* target, size_t length) {
    // No branch in the loop: the untranslatable bytes are gathered, not tested one by one.
    bool missing = false;
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = source[i];
        missing |= untranslatable[byte];
        target[i] = table[byte];
    }
    return !missing;
}

}  // namespace

std::span<const uint16_t> SupportedCcsids() { return kCcsids; }
std::span<const uint16_t> SupportedPcCodePages() { return kPcCodePages; }

bool IsSupportedCcsid(int ccsid) {
    return std::ranges::find(kCcsids, ccsid) != std::end(kCcsids);
}
bool IsSupportedPcCodePage(int codePage) {
    return std::ranges::find(kPcCodePages, codePage) != std::end(kPcCodePages);
}

const CodePageTables* TablesFor(int ccsid, int pcCodePage) {
    if (!IsSupportedCcsid(ccsid) || !IsSupportedPcCodePage(pcCodePage)) return nullptr;
    static std::mutex guard;
    static std::map<std::pair<int, int>, std::unique_ptr<CodePageTables>> built;
    std::lock_guard lock(guard);
    auto& slot = built[{ccsid, pcCodePage}];
    if (!slot) slot = BuildTables(ccsid, pcCodePage);  // retried next time if iconv failed
    return slot.get();
}

bool TranslateToPc(const CodePageTables& tables, const uint8_t* source, uint8_t* target,
                   size_t length) {
    return Translate(tables.toPc, tables.pcUntranslatable, source, target, length);
}

bool TranslateToHost(const CodePageTables& tables, const uint8_t* source, uint8_t* target,
                     size_t length) {
    return Translate(tables.toHost, tables.hostUntranslatable, source, target, length);
}

}  // namespace vxfrpcs::codec
