// Builds the code-page tables of a CCSID and a PC code page from iconv: each side's bytes are
// decoded to Unicode one by one, and a byte translates to the byte of the other side with the
// same character. Built tables are kept for the life of the process.
#include "pcsupport/code_pages.h"

#include <iconv.h>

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

constexpr uint16_t kCcsids[] = {37,   273,  277,  278,  280,  284,  285,  297,  500,  871,
                                1047, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148,
                                1149};
constexpr uint16_t kPcCodePages[] = {437, 850, 852, 858, 1250, 1252};

// glibc's names: "IBM037", "IBM273", ..., "IBM437", "CP1252".
std::string IconvName(int number, bool windows) {
    if (windows) return "CP" + std::to_string(number);
    std::string digits = std::to_string(number);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return "IBM" + digits;
}

// Unicode code point of every byte of a code page; nullopt for a byte it does not define.
using ByteCharacters = std::array<std::optional<char32_t>, 256>;

std::optional<ByteCharacters> DecodeEveryByte(const std::string& name) {
    iconv_t converter = iconv_open("UTF-32LE", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    ByteCharacters characters;
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);  // reset shift state
        if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
            inLeft == 0 && sizeof out - outLeft == 4) {
            characters[static_cast<size_t>(byte)] =
                static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        }
    }
    iconv_close(converter);
    return characters;
}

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
    auto host = DecodeEveryByte(IconvName(ccsid, false));
    auto pc = DecodeEveryByte(IconvName(pcCodePage, pcCodePage >= 1250));
    if (!host || !pc) return nullptr;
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
