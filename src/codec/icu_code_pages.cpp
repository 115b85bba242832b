// Byte-by-byte decoding with ICU: each byte (or shift-out, code, shift-in) converted alone with
// the stop callback, so a byte ICU does not map is left undefined instead of substituted.
#include "codec/icu_code_pages.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

namespace vxfrpcs::codec {
namespace {

// Asks ICU converters, one byte or one character at a time, how a code page reads and writes, and
// returns the answers as plain arrays and maps. The decoding functions go through DecodeOne, which
// accepts a result only if it is exactly one code point; PcFallbackByte and HostWritings go the
// other way, from Unicode to bytes. Each call opens its own converter through Open and closes it
// on return, so no converter state is shared between calls. A converter that cannot be opened
// shows up as nullopt or an empty map.
constexpr int kMixedCcsids[] = {930, 933, 935, 937, 939};

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

Converter Open(const std::string& name) {
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &error));
    if (U_FAILURE(error)) return nullptr;
    // This covers decoding only; a function that encodes has to set the from-Unicode callback
    // itself.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error)) return nullptr;
    return converter;
}

// The one character `bytes` decode to; nullopt when they are not exactly one defined character.
std::optional<char32_t> DecodeOne(UConverter* converter, const char* bytes, int32_t length) {
    UErrorCode error = U_ZERO_ERROR;
    UChar units[4];
    ucnv_reset(converter);
    int32_t count = ucnv_toUChars(converter, units, 4, bytes, length, &error);
    if (U_FAILURE(error) || count < 1 || count > 2) return std::nullopt;
    // A single surrogate unit is half a character, so it counts as undefined.
    if (count == 1) return units[0] >= 0xD800 && units[0] < 0xE000 ? std::nullopt : std::optional<char32_t>(units[0]);
    // Two units pass only as a surrogate pair; a code that decodes to two separate characters is
    // rejected.
    if (units[0] < 0xD800 || units[0] >= 0xDC00) return std::nullopt;
    // For example 0xD840 0xDC0B gives 0x10000 + (0x40 << 10) + 0x0B = U+2000B.
    return static_cast<char32_t>(0x10000 + ((units[0] - 0xD800) << 10) + (units[1] - 0xDC00));
}

std::optional<ByteCharacters> DecodeEveryByte(const std::string& name, bool mixed) {
    Converter converter = Open(name);
    if (!converter) return std::nullopt;
    ByteCharacters characters;
    for (int byte = 0; byte < 256; ++byte) {
        // The slots of the two shifts stay nullopt. For a single-byte page they are decoded like
        // other bytes.
        if (mixed && (byte == kShiftOut || byte == kShiftIn)) continue;  // never characters
        char in = static_cast<char>(byte);
        characters[static_cast<size_t>(byte)] = DecodeOne(converter.get(), &in, 1);
    }
    return characters;
}

std::string PcConverterName(int codePage) {
    if (codePage == 28591) return "ISO-8859-1";
    if (codePage == 28605) return "ISO-8859-15";
    if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
    return "ibm-" + std::to_string(codePage);
}

}  // namespace

bool IsMixedCcsid(int ccsid) { return std::ranges::find(kMixedCcsids, ccsid) != std::end(kMixedCcsids); }

std::optional<ByteCharacters> HostByteCharacters(int ccsid) {
    return DecodeEveryByte("ibm-" + std::to_string(ccsid), IsMixedCcsid(ccsid));
}

std::optional<ByteCharacters> PcByteCharacters(int codePage) {
    auto characters = DecodeEveryByte(PcConverterName(codePage), false);
    if (!characters) return std::nullopt;
    // Runs after decoding so that it overrides what ICU's table gave; the index is also the
    // character.
    for (char32_t control = 0; control < 0x20; ++control) (*characters)[control] = control;
    (*characters)[0x7F] = U'\x7F';
    // ICU reads a byte that a Windows page leaves undefined as the C1 control of the same value,
    // such as 0x81 in 1252 as U+0081. The test is on the character, not the byte, so 0x80 in 1252
    // stays as U+20AC.
    if (codePage >= 1250 && codePage <= 1258) {
        for (auto& character : *characters) {
            if (character && *character >= 0x80 && *character < 0xA0) character.reset();
        }
    }
    return characters;
}

std::optional<uint8_t> PcFallbackByte(int codePage, char32_t character) {
    Converter converter = Open(PcConverterName(codePage));
    // Only one UTF-16 unit is passed below, so characters above U+FFFF are turned away here.
    if (!converter || character > 0xFFFF) return std::nullopt;
    UErrorCode error = U_ZERO_ERROR;
    // Fallbacks are added to the round-trip mappings, so a character that has a round-trip byte
    // yields that byte here too.
    ucnv_setFallback(converter.get(), true);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    UChar unit = static_cast<UChar>(character);
    char out[4];
    int32_t length = ucnv_fromUChars(converter.get(), out, sizeof out, &unit, 1, &error);
    if (U_FAILURE(error) || length != 1) return std::nullopt;
    return static_cast<uint8_t>(out[0]);
}

std::unordered_map<uint16_t, char32_t> DoubleByteCharacters(int ccsid) {
    std::unordered_map<uint16_t, char32_t> characters;
    if (!IsMixedCcsid(ccsid)) return characters;
    Converter converter = Open("ibm-" + std::to_string(ccsid));
    if (!converter) return characters;
    // IBM's double-byte codes have both bytes in 0x41..0xFE; 0x4040 is the double-byte blank.
    for (int first = 0x40; first <= 0xFE; ++first) {
        for (int second = 0x40; second <= 0xFE; ++second) {
            // The converter starts in single-byte state, so the pair needs its own shifts to be
            // read as one code.
            char bytes[4] = {static_cast<char>(kShiftOut), static_cast<char>(first), static_cast<char>(second),
                             static_cast<char>(kShiftIn)};
            if (auto character = DecodeOne(converter.get(), bytes, 4)) {
                // The first byte goes high: 0x42 and 0xC1 become key 0x42C1.
                characters.emplace(static_cast<uint16_t>(first << 8 | second), *character);
            }
        }
    }
    return characters;
}

std::unordered_map<char32_t, HostWriting> HostWritings(int ccsid, const std::vector<char32_t>& characters) {
    std::unordered_map<char32_t, HostWriting> writings;
    Converter converter = Open("ibm-" + std::to_string(ccsid));
    if (!converter) return writings;
    UErrorCode error = U_ZERO_ERROR;
    // Without the stop callback ICU would write its substitute character, which would be recorded
    // as a real writing.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    for (char32_t character : characters) {
        UChar units[2];
        int32_t count = 1;
        if (character > 0xFFFF) {
            // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step:
            // U+2000B gives 0xD7C0 + 0x80 = 0xD840, then 0xDC0B.
            units[0] = static_cast<UChar>(0xD7C0 + (character >> 10));
            units[1] = static_cast<UChar>(0xDC00 | (character & 0x3FF));
            count = 2;
        } else {
            units[0] = static_cast<UChar>(character);
        }
        // ICU calls do nothing when handed a failed code, so one unmapped character would
        // otherwise drop all that follow.
        error = U_ZERO_ERROR;
        ucnv_resetFromUnicode(converter.get());
        char out[8];
        int32_t length = ucnv_fromUChars(converter.get(), out, sizeof out, units, count, &error);
        const auto byte = [&](int k) { return static_cast<uint8_t>(out[k]); };
        if (U_FAILURE(error)) continue;
        if (length == 1) {
            // A character listed twice keeps its first entry, as emplace does not overwrite.
            writings.emplace(character, HostWriting{byte(0), false});
        } else if (length == 4 && byte(0) == kShiftOut && byte(3) == kShiftIn) {
            writings.emplace(character, HostWriting{static_cast<uint16_t>(byte(1) << 8 | byte(2)), true});
        }
    }
    return writings;
}

}  // namespace vxfrpcs::codec
