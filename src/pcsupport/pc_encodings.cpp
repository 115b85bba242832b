// The extended translations: a single-byte page and a single-byte CCSID by their lookup tables;
// UTF-8 or a mixed CCSID through the host charset's character tables; graphic fields' UTF-16
// (CCSID 13488, whatever the record CCSID) by their characters.
#include "pcsupport/pc_encodings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "codec/graphic_text.h"
#include "codec/host_charset.h"
#include "codec/code_pages.h"
#include "codec/icu_code_pages.h"
#include "pcsupport/pcsupport_config.h"

namespace vxfrpcs::pcsupport {
namespace {

// PcToEbcdic takes this character off the end of the text as padding before it measures the text
// against the host field.
constexpr char kPcBlank = ' ';

// A single-byte PC page's characters both ways, built once.
struct PcPage {
    // An empty entry marks a byte the page leaves undefined; PageToUtf8 stops on such a byte.
    std::array<std::optional<char32_t>, 256> characters;
    // The reverse lookup holds only characters the page can write, so a miss means the character
    // has to be refused or substituted.
    std::unordered_map<char32_t, uint8_t> bytes;
};

// The lock covers both the lookup and the building, so two threads cannot build the same page at
// once. Entries are never removed or replaced once built, and each page sits behind its own
// pointer, so the returned address stays valid as the map grows. Null means the codec knows no
// such page.
const PcPage* PageOf(uint16_t encoding) {
    static std::mutex mutex;
    static std::map<uint16_t, std::unique_ptr<PcPage>> built;
    std::lock_guard<std::mutex> lock(mutex);
    // This creates an empty slot even for an unknown encoding. The slot stays empty when the codec
    // has no characters for it, so a later call asks the codec again.
    auto& slot = built[encoding];
    if (!slot) {
        auto characters = codec::PcByteCharacters(encoding);
        if (!characters) return nullptr;
        slot = std::make_unique<PcPage>();
        slot->characters = *characters;
        // Runs from byte 255 down to 0 so that the lowest byte wins where several bytes stand for
        // one character: the later assignment overwrites the earlier one. An ascending loop would
        // make the highest byte win and change what is written for such characters.
        for (size_t byte = 256; byte-- > 0;) {
            if ((*characters)[byte]) slot->bytes[*(*characters)[byte]] = static_cast<uint8_t>(byte);
        }
    }
    return slot.get();
}

std::string Lower(std::string_view text) {
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 0x7F can be.
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower;
}

// A UTF-8 text that is not well formed names its first bad byte.
bool CheckUtf8(std::string_view text, uint32_t* fault) {
    // NextCodePoint moves i past what it read and gives U+FFFD for a malformed sequence. A text
    // may also hold a genuine U+FFFD, so that result counts as a fault only when the bytes read
    // are not exactly EF BF BD. The length is tested first, which keeps the comparison inside the
    // text. An empty text passes.
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        if (codec::NextCodePoint(text, i) == 0xFFFD &&
            !(i - start == 3 && std::memcmp(text.data() + start, "\xEF\xBF\xBD", 3) == 0)) {
            if (fault) *fault = kFaultHostCode | static_cast<uint8_t>(text[start]);
            return false;
        }
    }
    return true;
}

// PC text of a single-byte page to UTF-8; false names an undefined byte.
bool PageToUtf8(const PcPage& page, std::string_view text, std::string& utf8, uint32_t* fault) {
    // Appends to utf8 without clearing it, and on failure leaves there the characters that came
    // before the undefined byte.
    for (char c : text) {
        auto byte = static_cast<uint8_t>(c);
        if (!page.characters[byte]) {
            if (fault) *fault = kFaultHostCode | byte;
            return false;
        }
        codec::AppendUtf8(utf8, *page.characters[byte]);
    }
    return true;
}

// The charset and the tables of the record CCSID in force, looked up again only when it or the
// encoding changes: the translations run once a field, on the library's one thread.
struct InForce {
    uint16_t ccsid = 0;
    uint16_t encoding = 0;
    const codec::HostCharset* charset = nullptr;
    const codec::CodePageTables* tables = nullptr;  // null for UTF-8 or a mixed CCSID
};

// The reference is to one object per thread, and the next call on that thread with another
// encoding or record CCSID overwrites it. Use it within one translation and do not keep it.
const InForce& Current(uint16_t encoding) {
    thread_local InForce current;
    uint16_t ccsid = RecordCcsid();
    // The null charset test covers the first call and also repeats the lookup after one that found
    // no charset. Tables that came back null are not looked up again until the CCSID or the
    // encoding changes.
    if (ccsid != current.ccsid || encoding != current.encoding || !current.charset) {
        current.ccsid = ccsid;
        current.encoding = encoding;
        current.charset = codec::HostCharset::For(ccsid);
        current.tables = current.charset && !current.charset->IsMixed() && encoding != kEncodingUtf8
                             ? codec::TablesFor(ccsid, encoding)
                             : nullptr;
    }
    return current;
}

}  // namespace

// Gives 0 for a name it does not recognise. Case does not matter: "Windows-1252" is lowered, loses
// "windows-" and is read as 1252.
uint16_t PcEncodingNumber(std::string_view name) {
    std::string lower = Lower(name);
    if (lower == "utf-8" || lower == "utf8" || lower == "65001") return kEncodingUtf8;
    if (lower == "iso-8859-1" || lower == "iso8859-1" || lower == "latin1" || lower == "28591") return 28591;
    if (lower == "iso-8859-15" || lower == "iso8859-15" || lower == "latin9" || lower == "28605") return 28605;
    // Only the first matching prefix is cut, so "ibm-" has to come before "ibm". In the other
    // order "ibm-850" would become "-850" and fail the digit test below.
    for (const char* prefix : {"windows-", "cp", "ibm-", "ibm"}) {
        if (lower.rfind(prefix, 0) == 0) {
            lower.erase(0, std::strlen(prefix));
            break;
        }
    }
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Five digits at most and nothing but digits, so stoi sees no more than 99999 and can neither
    // throw nor overflow.
    if (lower.empty() || lower.size() > 5 || !std::all_of(lower.begin(), lower.end(), digit)) return 0;
    int number = std::stoi(lower);
    return codec::IsSupportedPcCodePage(number) ? static_cast<uint16_t>(number) : 0;
}

// The names are ones PcEncodingNumber reads back, for example 1252 as "windows-1252" and 850 as
// "cp850". The number itself is not checked: 0 gives "cp0".
std::string PcEncodingName(uint16_t encoding) {
    if (encoding == kEncodingUtf8) return "utf-8";
    if (encoding == 28591) return "iso-8859-1";
    if (encoding == 28605) return "iso-8859-15";
    if (encoding >= 1250 && encoding <= 1258) return "windows-" + std::to_string(encoding);
    return "cp" + std::to_string(encoding);
}

uint16_t PcEncoding(const char* name, uint16_t* maxBytes) {
    uint16_t encoding = name ? PcEncodingNumber(name) : 0;
    // The most bytes one character can take. An unknown or null name also reports 1 here, so only
    // the returned 0 tells the caller that the encoding was refused.
    if (maxBytes) *maxBytes = encoding == kEncodingUtf8 ? 4 : 1;
    return encoding;
}

namespace {

// Whether a translation can run at all: both buffers, a host charset and a PC encoding we know.
bool Translatable(const InForce& current, uint16_t encoding, const char* source, const char* target) {
    // This says nothing about the lookup tables: a supported page can still have none for the
    // CCSID in force, so the single-byte paths test the tables themselves.
    return source && target && current.charset &&
           (encoding == kEncodingUtf8 || codec::IsSupportedPcCodePage(encoding));
}

}  // namespace

// What a substituted character becomes in PC text: the tables' substitute 0x1A would end a PC
// text file where it stands, so a single-byte page takes '?' and UTF-8 the replacement character.
constexpr char kPageSubstitute = '?';
constexpr std::string_view kUtf8Substitute = "\xEF\xBF\xBD";

// Decoded host text into the PC encoding at `target`; `count` holds the substitutions the
// decoding made (written as U+FFFD, which a page takes as '?').
uint16_t Utf8ToPc(uint16_t encoding, uint16_t substitute, std::string& utf8, size_t count, char* target,
                  uint16_t targetSize, uint16_t* written, uint32_t* substituted, uint32_t* fault) {
    std::string pc;
    if (encoding == kEncodingUtf8) {
        // Takes over the caller's string, which must not be used after this call.
        pc = std::move(utf8);
    } else {
        const PcPage* page = PageOf(encoding);
        if (!page) return kTranslateUntranslatable;
        for (size_t i = 0; i < utf8.size();) {
            char32_t c = codec::NextCodePoint(utf8, i);
            // These characters are already in count, so they are written without being counted
            // again. With substitution off, U+FFFD goes through the page lookup like any other
            // character.
            if (c == codec::kReplacementCharacter && substitute) {
                pc.push_back(kPageSubstitute);  // substituted, and counted, by the decoding
                continue;
            }
            auto found = page->bytes.find(c);
            if (found == page->bytes.end()) {
                if (!substitute) {
                    // A bare code point, without kFaultHostCode, since the character is known and
                    // only the page lacks it.
                    if (fault) *fault = c;
                    return kTranslateUntranslatable;
                }
                ++count;
                pc.push_back(kPageSubstitute);
                continue;
            }
            pc.push_back(static_cast<char>(found->second));
        }
    }
    // Tested on the finished text before anything is copied, so a text that is too long leaves the
    // target untouched. It also keeps the length within 16 bits for the cast below. The target is
    // not padded; written tells how much of it is used.
    if (pc.size() > targetSize) return kTranslateTooLong;
    std::memcpy(target, pc.data(), pc.size());
    if (substituted) *substituted = static_cast<uint32_t>(count);
    if (written) *written = static_cast<uint16_t>(pc.size());
    return 0;
}

uint16_t EbcdicToPc(Window, uint16_t encoding, uint16_t substitute, const char* source, uint16_t length,
                    char* target, uint16_t targetSize, uint16_t* written, uint32_t* substituted, uint32_t* fault) {
    // Cleared before any check, so every refusal reports a length of 0. The target may still have
    // been partly overwritten by then, because the byte loops write as they go.
    if (written) *written = 0;
    const InForce& current = Current(encoding);
    const codec::HostCharset* charset = current.charset;
    if (!Translatable(current, encoding, source, target)) {
        if (fault) *fault = 0;
        return kTranslateUntranslatable;
    }
    const auto* in = reinterpret_cast<const uint8_t*>(source);
    size_t count = 0;
    if (!charset->IsMixed() && encoding != kEncodingUtf8) {
        // The single-byte path of every field: one table lookup a byte.
        const codec::CodePageTables* tables = current.tables;
        if (!tables) return kTranslateUntranslatable;
        // One byte in gives one byte out, so this single test covers the whole loop.
        if (length > targetSize) return kTranslateTooLong;
        auto* out = reinterpret_cast<uint8_t*>(target);
        for (uint16_t i = 0; i < length; ++i) {
            uint8_t byte = in[i];
            if (tables->pcUntranslatable[byte]) {
                if (!substitute) {
                    // Only the refusal pays for decoding the byte to name it. When the CCSID
                    // defines the byte, the fault is its code point, a character the page lacks;
                    // otherwise it is the host byte itself marked with kFaultHostCode.
                    std::string character;
                    size_t none = 0;
                    codec::TextFault where;
                    bool defined = charset->DecodeField(&byte, 1, character, false, &none, &where);
                    size_t at = 0;
                    if (fault) *fault = defined ? codec::NextCodePoint(character, at) : kFaultHostCode | byte;
                    return kTranslateUntranslatable;
                }
                ++count;
                out[i] = kPageSubstitute;
                continue;
            }
            out[i] = tables->toPc[byte];
        }
        if (substituted) *substituted = static_cast<uint32_t>(count);
        if (written) *written = length;
        return 0;
    }
    // The direct attempt succeeds only when each host byte becomes one byte of UTF-8, which is why
    // it reports the input length as written. Otherwise the loop below starts again at the
    // beginning of the target and overwrites whatever is there.
    if (!charset->IsMixed()) {
        // UTF-8 of a single-byte CCSID, written in place: one table lookup a byte.
        if (length <= targetSize && charset->DecodeAsciiField(in, length, target)) {
            if (substituted) *substituted = 0;
            if (written) *written = length;
            return 0;
        }
        // Output can outgrow the input, so room is tested before each character. Ten host bytes of
        // which one is an accented é need 11 bytes of UTF-8, and a target of 10 is refused as too
        // long even though the field length fits.
        size_t used = 0;
        for (uint16_t i = 0; i < length; ++i) {
            uint8_t byte = in[i];
            std::string_view character = charset->Utf8Of(byte);
            if (!charset->IsDefined(byte)) {
                if (!substitute) {
                    if (fault) *fault = kFaultHostCode | byte;
                    return kTranslateUntranslatable;
                }
                ++count;
                character = kUtf8Substitute;
            }
            if (used + character.size() > targetSize) return kTranslateTooLong;
            std::memcpy(target + used, character.data(), character.size());
            used += character.size();
        }
        if (substituted) *substituted = static_cast<uint32_t>(count);
        if (written) *written = static_cast<uint16_t>(used);
        return 0;
    }
    // A mixed field is decoded as a whole, not byte by byte. The substitutions made here are
    // passed on in count, and Utf8ToPc adds those for characters the page lacks.
    std::string utf8;
    codec::TextFault where;
    if (!charset->DecodeField(in, length, utf8, substitute != 0, &count, &where)) {
        if (fault) *fault = kFaultHostCode | where.character;
        return kTranslateUntranslatable;
    }
    return Utf8ToPc(encoding, substitute, utf8, count, target, targetSize, written, substituted, fault);
}

uint16_t PcToEbcdic(Window, uint16_t encoding, uint16_t substitute, const char* source, uint16_t length,
                    char* target, uint16_t targetSize, uint16_t* written, uint32_t* substituted, uint32_t* fault) {
    if (written) *written = 0;
    const InForce& current = Current(encoding);
    const codec::HostCharset* charset = current.charset;
    if (!Translatable(current, encoding, source, target)) {
        if (fault) *fault = 0;
        return kTranslateUntranslatable;
    }
    std::string_view text(source, length);
    while (!text.empty() && text.back() == kPcBlank) text.remove_suffix(1);  // padding
    size_t count = 0;
    if (!charset->IsMixed() && encoding != kEncodingUtf8) {
        const codec::CodePageTables* tables = current.tables;
        if (!tables) return kTranslateUntranslatable;
        // Measured after the padding has gone: 12 characters ending in 4 blanks fit a field of 8.
        // It also keeps the subtraction in the memset below from wrapping.
        if (text.size() > targetSize) return kTranslateTooLong;
        auto* out = reinterpret_cast<uint8_t*>(target);
        for (size_t i = 0; i < text.size(); ++i) {
            auto byte = static_cast<uint8_t>(text[i]);
            if (tables->hostUntranslatable[byte]) {
                if (!substitute) {
                    // The fault is the character when the page defines the byte, and otherwise the
                    // byte marked with kFaultHostCode.
                    const PcPage* page = PageOf(encoding);
                    if (fault) {
                        *fault = page && page->characters[byte] ? *page->characters[byte] : kFaultHostCode | byte;
                    }
                    return kTranslateUntranslatable;
                }
                ++count;
            }
            // A byte counted as substituted also takes its value from the table, so the substitute
            // is whatever the table holds for it. The other direction writes kPageSubstitute
            // itself.
            out[i] = tables->toHost[byte];
        }
        // The host field has a fixed length, so the rest becomes EBCDIC blanks and the whole field
        // is reported as written. An empty or all-blank text gives a field of blanks.
        std::memset(out + text.size(), codec::kEbcdicBlank, targetSize - text.size());
        if (substituted) *substituted = static_cast<uint32_t>(count);
        if (written) *written = targetSize;
        return 0;
    }
    std::string converted;
    if (encoding != kEncodingUtf8) {
        const PcPage* page = PageOf(encoding);
        // A byte the page does not define ends the translation here even when substitution is
        // asked for, because there is no character to pass to the encoder.
        if (!page || !PageToUtf8(*page, text, converted, fault)) return kTranslateUntranslatable;
    } else if (substitute && !CheckUtf8(text, fault)) {
        return kTranslateUntranslatable;  // bytes that are no characters have nothing to substitute
    }
    // A view of either the caller's text or converted, so converted has to live until the fault
    // has been worked out below. The offset in where counts from the start of this view.
    std::string_view utf8 = encoding == kEncodingUtf8 ? text : std::string_view(converted);
    codec::TextFault where;
    codec::EncodeStatus status = charset->EncodeField(utf8, reinterpret_cast<uint8_t*>(target), targetSize,
                                                       substitute != 0, &count, &where);
    if (status == codec::EncodeStatus::TooLong) return kTranslateTooLong;
    if (status == codec::EncodeStatus::Untranslatable) {
        if (fault) *fault = where.character;
        // A byte that is not UTF-8 reads as U+FFFD: name the byte instead.
        if (where.character == 0xFFFD && utf8.compare(where.offset, 3, "\xEF\xBF\xBD") != 0 && fault) {
            *fault = kFaultHostCode | static_cast<uint8_t>(utf8[where.offset]);
        }
        return kTranslateUntranslatable;
    }
    if (substituted) *substituted = static_cast<uint32_t>(count);
    if (written) *written = targetSize;
    return 0;
}

uint16_t GraphicToPc(Window, uint16_t encoding, uint16_t substitute, const char* source, uint16_t length,
                     char* target, uint16_t targetSize, uint16_t* written, uint32_t* substituted, uint32_t* fault) {
    if (written) *written = 0;
    // Graphic data does not depend on the record CCSID, so Current and Translatable are not used
    // and only the PC encoding has to be known.
    if (!source || !target || (encoding != kEncodingUtf8 && !PageOf(encoding))) {
        if (fault) *fault = 0;
        return kTranslateUntranslatable;
    }
    // A surrogate is no character of 13488: named by its code, or substituted.
    std::string units(source, length - length % 2);
    // The copy above drops an odd last byte: a length of 7 is read as 6 bytes, three characters.
    // Substitution changes the copy and never the caller's source.
    size_t count = 0;
    for (size_t k = 0; k + 1 < units.size(); k += 2) {
        // The units are big-endian: bytes 0x00 0x41 give 0x0041, the letter A. Each half of a
        // surrogate pair is tested alone, so a pair counts as two substitutions.
        auto unit = static_cast<uint32_t>(static_cast<uint8_t>(units[k]) << 8 | static_cast<uint8_t>(units[k + 1]));
        if (unit < 0xD800 || unit >= 0xE000) continue;
        if (!substitute) {
            if (fault) *fault = kFaultHostCode | unit;
            return kTranslateUntranslatable;
        }
        // U+FFFD in the same byte order. It is counted here because Utf8ToPc writes U+FFFD for a
        // page without adding to the count.
        units[k] = '\xFF';
        units[k + 1] = '\xFD';
        ++count;
    }
    std::string utf8;
    codec::DecodeGraphic(reinterpret_cast<const uint8_t*>(units.data()), units.size() / 2, utf8, nullptr);
    return Utf8ToPc(encoding, substitute, utf8, count, target, targetSize, written, substituted, fault);
}

uint16_t PcToGraphic(Window, uint16_t encoding, uint16_t substitute, const char* source, uint16_t length,
                     char* target, uint16_t targetSize, uint16_t* written, uint32_t* substituted, uint32_t* fault) {
    if (written) *written = 0;
    const PcPage* page = encoding == kEncodingUtf8 ? nullptr : PageOf(encoding);
    // A null page means UTF-8 from here on, so an unknown page, which is null as well, has to be
    // turned away first.
    if (!source || !target || (encoding != kEncodingUtf8 && !page)) {
        if (fault) *fault = 0;
        return kTranslateUntranslatable;
    }
    std::string_view text(source, length);
    std::string utf8;
    // Bytes that are no characters are refused whether or not substitution is on; substitution
    // covers only characters beyond U+FFFF. Trailing blanks are not removed as they are in
    // PcToEbcdic.
    if (page ? !PageToUtf8(*page, text, utf8, fault) : !CheckUtf8(text, fault)) return kTranslateUntranslatable;
    if (!page) utf8.assign(text);
    // 13488 ends at U+FFFF: a character past it is named, or substituted by U+FFFD.
    std::string held;
    size_t count = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = codec::NextCodePoint(utf8, i);
        // For example F0 9F 98 80 decodes to 0x1F600, which has no single 16-bit unit. It becomes
        // one U+FFFD and counts once.
        if (c > 0xFFFF) {
            if (!substitute) {
                if (fault) *fault = c;
                return kTranslateUntranslatable;
            }
            c = codec::kReplacementCharacter;
            ++count;
        }
        codec::AppendUtf8(held, c);
    }
    // The room is given in characters, two bytes each: a field of 20 bytes takes 10. Any status
    // other than Ok is reported as too long.
    if (codec::EncodeGraphic(held, reinterpret_cast<uint8_t*>(target), targetSize / 2, nullptr) !=
        codec::GraphicStatus::Ok) {
        return kTranslateTooLong;
    }
    if (substituted) *substituted = static_cast<uint32_t>(count);
    if (written) *written = targetSize;
    return 0;
}

bool DecodePcText(uint16_t encoding, std::string_view text, std::string& utf8) {
    // Needed because PageToUtf8 appends. After a failure the string is empty for UTF-8, but for a
    // page it can hold the characters before the undefined byte, so use it only when the result is
    // true.
    utf8.clear();
    if (encoding == kEncodingUtf8) {
        if (!CheckUtf8(text, nullptr)) return false;
        utf8.assign(text);
        return true;
    }
    const PcPage* page = PageOf(encoding);
    return page && PageToUtf8(*page, text, utf8, nullptr);
}

// UTF-8 is passed through without a check. An unknown page gives an empty string, which looks the
// same as the result for an empty text, and characters the page lacks become '?' without being
// reported.
std::string EncodePcText(uint16_t encoding, std::string_view utf8) {
    if (encoding == kEncodingUtf8) return std::string(utf8);
    const PcPage* page = PageOf(encoding);
    std::string pc;
    if (!page) return pc;
    for (size_t i = 0; i < utf8.size();) {
        auto found = page->bytes.find(codec::NextCodePoint(utf8, i));
        pc.push_back(found != page->bytes.end() ? static_cast<char>(found->second) : '?');  // a message only
    }
    return pc;
}

}  // namespace vxfrpcs::pcsupport
