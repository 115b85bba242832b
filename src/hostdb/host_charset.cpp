// EBCDIC <-> UTF-8 tables of a CCSID, decoded byte by byte (and double-byte code by code) with
// ICU's IBM tables; the per-character work is lookups only.
#include "hostdb/host_charset.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "pcsupport/icu_code_pages.h"

namespace vxfrpcs::hostdb {
namespace {

// Converts text through tables that HostCharset::For fills once for a CCSID and keeps in a map for
// later callers. NextCodePoint and AppendUtf8 are the UTF-8 ends of both directions: encoding
// reads code points and looks up host bytes, decoding copies UTF-8 bytes prepared per host byte. A
// mixed CCSID also has double-byte codes, framed by shift-out and shift-in, and takes the slower
// EncodeField and DecodeField, which track the shift state. A single-byte CCSID goes through plain
// loops in Encode and Decode.
constexpr char32_t kSubstituteCharacter = 0x1A;
// The two substitutes serve opposite directions: U+001A is what an undefined host byte reads as,
// 0x3F is the byte written for a character the CCSID lacks.
constexpr uint8_t kHostSubstitute = 0x3F;

}  // namespace

// Advances i by at least one byte, so loops over malformed text end. A bad lead byte, a cut
// sequence or a wrong continuation byte consumes the first byte alone, and decoding resumes at the
// next one.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    unsigned char first = static_cast<unsigned char>(text[i++]);
    if (first < 0x80) return first;
    int extra = first >= 0xF0 && first < 0xF5 ? 3 : first >= 0xE0 ? 2 : first >= 0xC2 && first < 0xE0 ? 1 : 0;
    if (first >= 0xF5) extra = 0;
    if (extra == 0 || i + static_cast<size_t>(extra) > text.size()) return kReplacementCharacter;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // more bytes. For E2 82 AC, extra is 2 and the value grows from 0x2 to 0x82 to 0x20AC.
    char32_t value = first & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) return kReplacementCharacter;
        value = value << 6 | (next & 0x3F);
    }
    i += static_cast<size_t>(extra);
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (value < kLeast[extra] || (value >= 0xD800 && value < 0xE000) || value > 0x10FFFF) return kReplacementCharacter;
    return value;
}

// Does not check c for surrogates or range; the caller passes a character. U+00E9 takes the second
// branch and becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

const HostCharset* HostCharset::For(int ccsid) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<HostCharset>> built;
    // Held through the whole build, so two threads asking for the same CCSID build it once. The
    // map owns the charsets through pointers, which keeps returned addresses valid as it grows.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = built.find(ccsid); found != built.end()) return found->second.get();
    auto bytes = codec::HostByteCharacters(ccsid);
    // An unknown CCSID is not remembered; the next call asks again.
    if (!bytes) return nullptr;
    auto charset = std::make_unique<HostCharset>();
    charset->ccsid_ = ccsid;
    charset->mixed_ = codec::IsMixedCcsid(ccsid);
    for (size_t byte = 0; byte < 256; ++byte) {
        charset->defined_[byte] = (*bytes)[byte].has_value();
        charset->toUnicode_[byte] = (*bytes)[byte].value_or(kSubstituteCharacter);  // undefined reads as SUB
        std::string utf8;
        AppendUtf8(utf8, charset->toUnicode_[byte]);
        std::copy(utf8.begin(), utf8.end(), charset->utf8_[byte].begin());
        charset->utf8Length_[byte] = static_cast<uint8_t>(utf8.size());
    }
    for (size_t byte = 256; byte-- > 0;) {  // the lowest byte wins a shared character
        // Undefined bytes are left out, so encoding U+001A cannot pick a byte that merely reads as
        // SUB.
        if (charset->defined_[byte]) charset->toHost_[charset->toUnicode_[byte]] = static_cast<uint8_t>(byte);
    }
    for (char32_t c = 0; c < 128; ++c) {
        auto found = charset->toHost_.find(c);
        charset->asciiToHost_[c] = found == charset->toHost_.end() ? int16_t{-1} : found->second;
    }
    if (charset->mixed_) {
        charset->doubleToUnicode_ = codec::DoubleByteCharacters(ccsid);
        // Sorted and then walked backwards, so that the lowest double-byte code is written last
        // and wins when several codes share a character.
        std::map<uint16_t, char32_t> ordered(charset->doubleToUnicode_.begin(), charset->doubleToUnicode_.end());
        for (auto entry = ordered.rbegin(); entry != ordered.rend(); ++entry) {
            charset->unicodeToDouble_[entry->second] = entry->first;
        }
    }
    return built.emplace(ccsid, std::move(charset)).first->second.get();
}

size_t HostCharset::CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++count) NextCodePoint(utf8, i);
    return count;
}

// Single-byte codes are tried before double-byte ones, so a character found in both tables is
// written without shift bytes. The result does not depend on the shift state; EncodeField adds the
// shifts.
bool HostCharset::Lookup(char32_t c, HostCode& code) const {
    if (c < 0x80 && asciiToHost_[c] >= 0) {
        code = {static_cast<uint16_t>(asciiToHost_[c]), false};
        return true;
    }
    if (auto found = toHost_.find(c); found != toHost_.end()) {
        code = {found->second, false};
        return true;
    }
    if (auto found = unicodeToDouble_.find(c); found != unicodeToDouble_.end()) {
        code = {found->second, true};
        return true;
    }
    return false;
}

EncodeStatus HostCharset::EncodeField(std::string_view utf8, uint8_t* out, size_t length, bool substitute,
                                      size_t* substituted, TextFault* fault) const {
    while (!utf8.empty() && utf8.back() == ' ') utf8.remove_suffix(1);  // padding, never cut
    size_t written = 0;
    bool shifted = false;
    EncodeStatus status = EncodeStatus::Ok;
    // Counts past the end without writing there, so written shows an overflow while out stays
    // within length.
    auto put = [&](uint8_t byte) {
        if (written < length) out[written] = byte;
        ++written;
    };
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        char32_t c = NextCodePoint(utf8, i);
        HostCode code{kHostSubstitute, false};
        if (!Lookup(c, code)) {
            if (!substitute) {
                if (fault) *fault = {start, c};
                status = EncodeStatus::Untranslatable;
                break;
            }
            if (substituted) ++*substituted;
            code = {kHostSubstitute, false};
        }
        // A shift byte is written where the width changes, not around each character. One
        // double-byte character alone takes four bytes: shift-out, two code bytes, shift-in. In a
        // field of three, written is 3 after the code and the reserved shift-in makes it too long.
        if (code.doubleByte != shifted) {
            put(shifted ? codec::kShiftIn : codec::kShiftOut);
            shifted = code.doubleByte;
        }
        if (code.doubleByte) put(static_cast<uint8_t>(code.code >> 8));
        put(static_cast<uint8_t>(code.code));
        // A double-byte run needs room for its shift-in as well.
        if (written + (shifted ? 1 : 0) > length) {
            if (fault) *fault = {start, c};
            status = EncodeStatus::TooLong;
            break;
        }
    }
    if (status == EncodeStatus::Ok && shifted) put(codec::kShiftIn);
    if (status != EncodeStatus::Ok) written = 0;  // nothing half-written stays
    // Fills the rest with blanks, or the whole field after a failure, since written is then 0.
    for (size_t k = std::min(written, length); k < length; ++k) out[k] = kEbcdicBlank;
    return status;
}

bool HostCharset::Encode(std::string_view utf8, uint8_t* out, size_t length) const {
    if (!mixed_) {
        // The single-byte path of every record: one lookup a character, no shift state.
        bool complete = true;
        size_t written = 0;
        for (size_t i = 0; i < utf8.size();) {
            // A text that is too long leaves its first length characters in out, whereas
            // EncodeField blanks the field.
            if (written == length) return false;
            if (auto ascii = static_cast<unsigned char>(utf8[i]); ascii < 0x80) {
                int16_t host = asciiToHost_[ascii];
                complete = complete && host >= 0;
                out[written++] = host >= 0 ? static_cast<uint8_t>(host) : kHostSubstitute;
                ++i;
                continue;
            }
            char32_t c = NextCodePoint(utf8, i);
            auto found = toHost_.find(c);
            if (found == toHost_.end()) complete = false;
            out[written++] = found == toHost_.end() ? kHostSubstitute : found->second;
        }
        for (; written < length; ++written) out[written] = kEbcdicBlank;
        return complete;
    }
    size_t substituted = 0;
    EncodeStatus status = EncodeField(utf8, out, length, true, &substituted, nullptr);
    return status == EncodeStatus::Ok && substituted == 0;
}

bool HostCharset::DecodeField(const uint8_t* in, size_t length, std::string& utf8, bool substitute,
                              size_t* substituted, TextFault* fault) const {
    bool shifted = false;
    // Tells the caller whether to go on: false in strict mode, with the fault noted, or true after
    // putting U+FFFD in place of the bad code.
    auto bad = [&](size_t offset, char32_t character) {
        if (!substitute) {
            if (fault) *fault = {offset, character};
            return false;
        }
        if (substituted) ++*substituted;
        AppendUtf8(utf8, kReplacementCharacter);
        return true;
    };
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = in[i];
        if (mixed_ && byte == codec::kShiftOut && !shifted) {
            shifted = true;
            continue;
        }
        if (mixed_ && byte == codec::kShiftIn && shifted) {
            shifted = false;
            continue;
        }
        if (shifted) {
            // Ends the decoding in both modes, as no second byte is left to pair with this one.
            if (i + 1 >= length) return bad(i, byte);  // a double-byte run cut short
            uint16_t code = static_cast<uint16_t>(byte << 8 | in[i + 1]);
            auto found = doubleToUnicode_.find(code);
            if (found == doubleToUnicode_.end()) {
                if (!bad(i, code)) return false;
            } else {
                AppendUtf8(utf8, found->second);
            }
            ++i;
            continue;
        }
        // Outside a run, a shift-in of a mixed CCSID counts as a bad byte even if the table
        // defines it.
        if (!defined_[byte] || (mixed_ && (byte == codec::kShiftOut || byte == codec::kShiftIn))) {
            if (!bad(i, byte)) return false;
            continue;
        }
        utf8.append(utf8_[byte].data(), utf8Length_[byte]);
    }
    // A run still open at the end is reported at offset length, just past the last byte.
    if (shifted) return bad(length, codec::kShiftOut);
    return true;
}

std::string HostCharset::Decode(const uint8_t* in, size_t length) const {
    std::string text;
    text.reserve(length);
    if (mixed_) {
        // Substitution is on, so the result is true and can be dropped. Undefined bytes become
        // U+FFFD here, but U+001A in the single-byte loop below.
        DecodeField(in, length, text, true, nullptr, nullptr);
        return text;
    }
    for (size_t i = 0; i < length; ++i) text.append(utf8_[in[i]].data(), utf8Length_[in[i]]);
    return text;
}

size_t HostCharset::DecodeTrimmedTo(const uint8_t* in, size_t length, char* out, const uint8_t* fromPc) const {
    size_t written = 0;
    auto put = [&](uint8_t host) {
        std::memcpy(out + written, utf8_[host].data(), kMaxUtf8PerByte);  // the room is there; only the length counts
        written += utf8Length_[host];
    };
    if (mixed_ && !fromPc) {
        std::string text = Decode(in, length);
        // Cut to the room the caller must provide, four bytes for each host byte.
        written = std::min(text.size(), kMaxUtf8PerByte * length);
        std::memcpy(out, text.data(), written);
    } else if (fromPc) {
        // Each byte is mapped by itself here, for a mixed CCSID too: PC byte to host byte to
        // UTF-8, with no shift state.
        for (size_t i = 0; i < length; ++i) put(fromPc[in[i]]);
    } else {
        while (length > 0 && in[length - 1] == kEbcdicBlank && toUnicode_[kEbcdicBlank] == U' ') --length;
        for (size_t i = 0; i < length; ++i) put(in[i]);
    }
    while (written > 0 && out[written - 1] == ' ') --written;
    return written;
}

}  // namespace vxfrpcs::hostdb
