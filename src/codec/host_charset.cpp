// EBCDIC <-> UTF-8 tables of a CCSID, decoded byte by byte (and double-byte code by code) with
// ICU's IBM tables; the per-character work is lookups only.
#include "codec/host_charset.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "codec/icu_code_pages.h"

namespace vxfrpcs::codec {
namespace {

// Builds, once for each CCSID, the lookup tables between host bytes or byte pairs and Unicode, and
// encodes, decodes and checks fields with them. For reads the host codes, chooses one writing for
// a character, adds the one-way characters and finally marks the codes that survive a round trip;
// each step uses the tables of those before it. A finished charset is shared, and the field
// methods only read it. In mixed CCSIDs, shift-out and shift-in bytes enclose the double-byte
// runs.
constexpr char32_t kSubstituteCharacter = 0x1A;
constexpr uint8_t kHostSubstitute = 0x3F;

// Characters that Japanese Windows types in place of the ones the Japanese CCSIDs hold (IBM's
// CCSID 300 corrections): taken one way on a send; a receive gives the CCSID's own character.
struct OneWayCharacter {
    char32_t typed;
    uint16_t code;
};
constexpr OneWayCharacter kJapaneseWindowsCharacters[] = {
    {0xFF5E, 0x43A1},  // FULLWIDTH TILDE -> WAVE DASH U+301C
    {0xFF0D, 0x4260},  // FULLWIDTH HYPHEN-MINUS -> MINUS SIGN U+2212
    {0xFFE4, 0x426A},  // FULLWIDTH BROKEN BAR -> BROKEN BAR U+00A6
    {0x2015, 0x444A},  // HORIZONTAL BAR -> EM DASH U+2014
    {0x2225, 0x447C},  // PARALLEL TO -> DOUBLE VERTICAL LINE U+2016
};
constexpr int kJapaneseCcsids[] = {930, 939};

}  // namespace

// Needs i < text.size() and moves i by at least one byte, so a loop over it always ends. After a
// cut sequence or a bad continuation byte i has moved one byte only: E2 82 41 gives U+FFFD twice
// and then 'A'.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    unsigned char first = static_cast<unsigned char>(text[i++]);
    if (first < 0x80) return first;
    int extra = first >= 0xF0 && first < 0xF5 ? 3 : first >= 0xE0 ? 2 : first >= 0xC2 && first < 0xE0 ? 1 : 0;
    // The chain above gives lead bytes from 0xF5 up two continuation bytes, because they are also
    // >= 0xE0; they start no character, so this resets them.
    if (first >= 0xF5) extra = 0;
    if (extra == 0 || i + static_cast<size_t>(extra) > text.size()) return kReplacementCharacter;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes. E2
    // 82 AC starts with 2 and ends as 0x20AC.
    char32_t value = first & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) return kReplacementCharacter;
        value = value << 6 | (next & 0x3F);
    }
    i += static_cast<size_t>(extra);
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // i is already past the complete sequence here, so an overlong form or an encoded surrogate
    // counts as one bad character.
    if (value < kLeast[extra] || (value >= 0xD800 && value < 0xE000) || value > 0x10FFFF) return kReplacementCharacter;
    return value;
}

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
    // Held during the build as well, so two threads asking for the same CCSID cannot build it
    // twice. Entries are never removed, which keeps returned pointers valid.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = built.find(ccsid); found != built.end()) return found->second.get();
    auto bytes = codec::HostByteCharacters(ccsid);
    // An unknown CCSID is not remembered, so each call for one asks for the tables again.
    if (!bytes) return nullptr;
    auto charset = std::make_unique<HostCharset>();
    charset->ccsid_ = ccsid;
    charset->mixed_ = codec::IsMixedCcsid(ccsid);
    charset->ReadBytes(*bytes);
    if (charset->mixed_) charset->doubleToUnicode_ = codec::DoubleByteCharacters(ccsid);
    // Needs both reading tables complete, because it accepts a writing only if its code reads back
    // as the same character.
    charset->ChooseWritings();
    if (charset->mixed_) charset->AddOneWayCharacters();
    // Comes last since it compares the reading tables with what Lookup finds in the finished
    // writing tables.
    charset->MarkExactCodes();
    return built.emplace(ccsid, std::move(charset)).first->second.get();
}

void HostCharset::ReadBytes(const codec::ByteCharacters& bytes) {
    for (size_t byte = 0; byte < 256; ++byte) {
        defined_[byte] = bytes[byte].has_value();
        toUnicode_[byte] = bytes[byte].value_or(kSubstituteCharacter);  // undefined reads as SUB
        std::string utf8;
        AppendUtf8(utf8, toUnicode_[byte]);
        std::copy(utf8.begin(), utf8.end(), utf8_[byte].begin());
        utf8Length_[byte] = static_cast<uint8_t>(utf8.size());
        // The defined_ test is needed because an undefined byte reads as SUB, which is itself
        // below 0x80 and would pass as ASCII.
        hostToAscii_[byte] = defined_[byte] && toUnicode_[byte] < 0x80 ? static_cast<uint8_t>(toUnicode_[byte]) : kNotAscii;
    }
}

// Gives one output character for each byte and trims nothing, so out needs length characters. On
// false after the loop, out holds unusable bytes and the field has to be decoded another way.
bool HostCharset::DecodeAsciiField(const uint8_t* in, size_t length, char* out) const {
    // Most fields read as plain ASCII: one table lookup a byte, written where it stands.
    if (mixed_) return false;
    uint8_t seen = 0;  // the high bit of any byte that is no ASCII character
    for (size_t i = 0; i < length; ++i) {
        const uint8_t ascii = hostToAscii_[in[i]];
        seen |= ascii;
        out[i] = static_cast<char>(ascii);
    }
    return (seen & kNotAscii) == 0;
}

// A character that several codes read as is written as IBM's table writes it; one that the
// table writes only by a fallback takes its lowest single byte, else its lowest pair.
void HostCharset::ChooseWritings() {
    std::vector<char32_t> characters;
    for (size_t byte = 0; byte < 256; ++byte) {
        if (defined_[byte]) characters.push_back(toUnicode_[byte]);
    }
    // An ordered copy, so that the last pass over the pairs meets the lowest code first.
    std::map<uint16_t, char32_t> pairs(doubleToUnicode_.begin(), doubleToUnicode_.end());
    for (const auto& entry : pairs) characters.push_back(entry.second);
    for (const auto& [character, writing] : codec::HostWritings(ccsid_, characters)) {
        // A writing is taken only when reading its code gives the character back.
        const bool read = writing.doubleByte ? doubleToUnicode_.count(writing.code) && doubleToUnicode_.at(writing.code) == character
                                             : defined_[writing.code] && toUnicode_[writing.code] == character;
        if (!read) continue;  // written with a code that reads as another character
        if (writing.doubleByte) {
            unicodeToDouble_.emplace(character, writing.code);
        } else {
            toHost_.emplace(character, static_cast<uint8_t>(writing.code));
        }
    }
    for (size_t byte = 0; byte < 256; ++byte) {
        // Bytes are visited in ascending order and emplace keeps an existing entry, so the lowest
        // byte wins and a writing from IBM's table stays. Characters already written as a pair are
        // skipped, because Lookup tries single bytes first and would otherwise prefer this byte.
        if (defined_[byte] && !unicodeToDouble_.count(toUnicode_[byte])) toHost_.emplace(toUnicode_[byte], static_cast<uint8_t>(byte));
    }
    for (const auto& [pair, character] : pairs) {
        if (!toHost_.count(character)) unicodeToDouble_.emplace(character, pair);
    }
    everyAsciiWritten_ = true;
    for (char32_t c = 0; c < 128; ++c) {
        auto found = toHost_.find(c);
        // The table is wider than a byte so that -1 can mean no single-byte writing;
        // asciiHostByte_ holds the substitute there instead and can be copied without a test.
        asciiToHost_[c] = found == toHost_.end() ? int16_t{-1} : found->second;
        asciiHostByte_[c] = found == toHost_.end() ? kHostSubstitute : found->second;
        everyAsciiWritten_ = everyAsciiWritten_ && found != toHost_.end();
    }
}

// A code is exact when reading it and writing the result gives the same code. If two bytes read as
// the same character, only the one chosen for writing is exact.
void HostCharset::MarkExactCodes() {
    // Indexed directly by the 16-bit pair; pairs that are not characters stay false.
    exactDouble_.assign(0x10000, false);
    for (size_t byte = 0; byte < 256; ++byte) {
        HostCode code{};
        exact_[byte] = defined_[byte] && Lookup(toUnicode_[byte], code) && !code.doubleByte && code.code == byte;
        const bool shift = mixed_ && (byte == codec::kShiftOut || byte == codec::kShiftIn);
        // In a mixed CCSID the shift bytes steer decoding and are not text, so they never count as
        // exact ASCII.
        exactAscii_[byte] = exact_[byte] && !shift ? hostToAscii_[byte] : kNotAscii;
    }
    for (const auto& [pair, character] : doubleToUnicode_) {
        HostCode code{};
        exactDouble_[pair] = Lookup(character, code) && code.doubleByte && code.code == pair;
    }
}

void HostCharset::AddOneWayCharacters() {
    if (std::ranges::find(kJapaneseCcsids, ccsid_) == std::end(kJapaneseCcsids)) return;
    for (const OneWayCharacter& one : kJapaneseWindowsCharacters) {
        // A pair that the CCSID lacks is left out, and emplace does not replace a writing the
        // typed character already has. doubleToUnicode_ stays unchanged, which is what makes the
        // mapping one-way.
        if (doubleToUnicode_.count(one.code)) unicodeToDouble_.emplace(one.typed, one.code);
    }
}

// One double-byte run from the byte after its shift-out; i ends on the shift-in.
bool HostCharset::CheckRun(const uint8_t* in, size_t length, size_t& i, HostTextFault& fault) const {
    auto fail = [&](HostTextProblem problem, size_t offset, uint16_t code) {
        fault = {problem, offset, code};
        return false;
    };
    // Kept because an empty or unclosed run is reported at its shift-out, not where the scan
    // stopped.
    const size_t shiftOut = i - 1;
    if (i < length && in[i] == codec::kShiftIn) return fail(HostTextProblem::EmptyRun, shiftOut, codec::kShiftOut);
    for (; i < length; i += 2) {
        if (in[i] == codec::kShiftIn) return true;
        if (in[i] == codec::kShiftOut) return fail(HostTextProblem::NestedShiftOut, i, codec::kShiftOut);
        // Must precede the tests that read in[i + 1], which would otherwise go past the field.
        if (i + 1 >= length) return fail(HostTextProblem::PairCut, i, in[i]);
        if (in[i + 1] == codec::kShiftIn) return fail(HostTextProblem::OddByte, i, in[i]);
        const auto pair = static_cast<uint16_t>(in[i] << 8 | in[i + 1]);
        // For a run of 43 A1 and a shift-in, the pair 0x43A1 is looked up here, i moves on by two,
        // and the next round returns true on the shift-in.
        if (!doubleToUnicode_.count(pair)) return fail(HostTextProblem::NotADoubleByteCharacter, i, pair);
        if (!exactDouble_[pair]) return fail(HostTextProblem::WrittenOtherwise, i, pair);
    }
    return fail(HostTextProblem::ShiftOutUnclosed, shiftOut, codec::kShiftOut);
}

// Stops at the first fault and describes it by problem, byte offset and code. A field passes when
// its codes are the ones this charset would write itself and its shifts are well formed.
bool HostCharset::CheckField(const uint8_t* in, size_t length, HostTextFault& fault) const {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t byte = in[i];
        if (exact_[byte]) continue;
        if (mixed_ && byte == codec::kShiftOut) {
            // A run that starts directly after another one ends could have been a single run,
            // which is how EncodeField writes it.
            if (i > 0 && in[i - 1] == codec::kShiftIn) {
                fault = {HostTextProblem::RunsJoined, i, byte};
                return false;
            }
            ++i;
            // CheckRun leaves i on the closing shift-in, and the loop's own increment then steps
            // past it.
            if (!CheckRun(in, length, i, fault)) return false;
            continue;
        }
        // The order matters: a stray shift-in is named as such before its table entry is
        // considered.
        HostTextProblem problem = mixed_ && byte == codec::kShiftIn ? HostTextProblem::ShiftInAlone
                                  : defined_[byte]                  ? HostTextProblem::WrittenOtherwise
                                                                    : HostTextProblem::NotACharacter;
        fault = {problem, i, byte};
        return false;
    }
    return true;
}

// Counts in the steps of NextCodePoint, so a malformed byte it skips alone counts as one
// character.
size_t HostCharset::CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++count) NextCodePoint(utf8, i);
    return count;
}

// Tries the ASCII array, then the single-byte map, then the pairs. When nothing is found, code
// stays as the caller set it.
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

// Trailing blanks count against length here; EncodeField strips them before it calls. A false
// result may leave bytes in out, which EncodeField then overwrites.
bool HostCharset::EncodeAsciiField(std::string_view text, uint8_t* out, size_t length) const {
    // Most fields are plain ASCII that fits: one table lookup a byte, no UTF-8 decoding and no
    // shift state. Anything else (and every refusal) is the character loop's to say.
    if (text.size() > length) return false;
    if (everyAsciiWritten_) {
        // Only the high bit can fail then: gathered, not tested a byte.
        unsigned char seen = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            seen |= byte;
            // The mask keeps the index inside the 128 entries for non-ASCII bytes too; the wrong
            // byte this stores does not matter, because the high bit in seen makes the call fail.
            out[i] = asciiHostByte_[byte & 0x7F];
        }
        if ((seen & 0x80) != 0) return false;
    } else {
        bool plain = true;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const int16_t host = asciiToHost_[byte & 0x7F];
            // A host value of -1 is still stored below as a meaningless byte, and plain makes the
            // whole attempt fail.
            plain &= byte < 0x80 && host >= 0;
            out[i] = static_cast<uint8_t>(host);
        }
        if (!plain) return false;
    }
    std::memset(out + text.size(), kEbcdicBlank, length - text.size());
    return true;
}

EncodeStatus HostCharset::EncodeField(std::string_view utf8, uint8_t* out, size_t length, bool substitute,
                                      size_t* substituted, TextFault* fault) const {
    while (!utf8.empty() && utf8.back() == ' ') utf8.remove_suffix(1);  // padding, never cut
    if (EncodeAsciiField(utf8, out, length)) return EncodeStatus::Ok;
    size_t written = 0;
    bool shifted = false;
    EncodeStatus status = EncodeStatus::Ok;
    // Counts bytes past the end without storing them, so the length test can see the overflow
    // while out is never overrun.
    auto put = [&](uint8_t byte) {
        if (written < length) out[written] = byte;
        ++written;
    };
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        char32_t c = NextCodePoint(utf8, i);
        HostCode code{kHostSubstitute, false};
        // A malformed UTF-8 sequence arrives as U+FFFD and is treated like any other character:
        // written if the CCSID has it, otherwise refused or substituted.
        if (!Lookup(c, code)) {
            if (!substitute) {
                if (fault) *fault = {start, c};
                status = EncodeStatus::Untranslatable;
                break;
            }
            if (substituted) ++*substituted;
            code = {kHostSubstitute, false};
        }
        // Shifts are written only where the width changes, so neighbouring double-byte characters
        // share one run. One pair between two single-byte characters takes 6 bytes: 1, shift-out,
        // 2, shift-in, 1.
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
    // Cannot overflow: the length test in the loop has already kept one byte free for it.
    if (status == EncodeStatus::Ok && shifted) put(codec::kShiftIn);
    if (status != EncodeStatus::Ok) written = 0;  // nothing half-written stays
    // After a refusal written is 0, so the whole field becomes blanks.
    for (size_t k = std::min(written, length); k < length; ++k) out[k] = kEbcdicBlank;
    return status;
}

// False covers two cases: the text did not fit, or at least one character was replaced by the
// substitute.
bool HostCharset::Encode(std::string_view utf8, uint8_t* out, size_t length) const {
    if (!mixed_) {
        // The single-byte path of every record: one lookup a character, no shift state.
        bool complete = true;
        size_t written = 0;
        for (size_t i = 0; i < utf8.size();) {
            // Tested before each character, so text that exactly fills the field still succeeds.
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

// Appends to utf8, which keeps its earlier content. With substitute set, faults become U+FFFD and
// are counted, and the result is true; without it, decoding stops at the first fault.
bool HostCharset::DecodeField(const uint8_t* in, size_t length, std::string& utf8, bool substitute,
                              size_t* substituted, TextFault* fault) const {
    bool shifted = false;
    // Returns whether decoding may continue, so callers return at once when it gives false.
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
        // Only a shift-out outside a run opens one. Inside a run the same byte is taken as the
        // first half of a pair.
        if (mixed_ && byte == codec::kShiftOut && !shifted) {
            shifted = true;
            continue;
        }
        if (mixed_ && byte == codec::kShiftIn && shifted) {
            shifted = false;
            continue;
        }
        if (shifted) {
            // No byte is left after this one, so the result of bad is final in both modes.
            if (i + 1 >= length) return bad(i, byte);  // a double-byte run cut short
            uint16_t code = static_cast<uint16_t>(byte << 8 | in[i + 1]);
            auto found = doubleToUnicode_.find(code);
            if (found == doubleToUnicode_.end()) {
                if (!bad(i, code)) return false;
            } else {
                AppendUtf8(utf8, found->second);
            }
            // Skips the second byte of the pair; the loop's increment skips the first.
            ++i;
            continue;
        }
        if (!defined_[byte] || (mixed_ && (byte == codec::kShiftOut || byte == codec::kShiftIn))) {
            if (!bad(i, byte)) return false;
            continue;
        }
        utf8.append(utf8_[byte].data(), utf8Length_[byte]);
    }
    // A run still open at the end is a fault, reported at the offset just past the field.
    if (shifted) return bad(length, codec::kShiftOut);
    return true;
}

std::string HostCharset::Decode(const uint8_t* in, size_t length) const {
    std::string text;
    text.reserve(length);
    if (mixed_) {
        DecodeField(in, length, text, true, nullptr, nullptr);
        return text;
    }
    // An undefined byte comes out as SUB on this single-byte path, because ReadBytes stored that
    // character for it.
    for (size_t i = 0; i < length; ++i) text.append(utf8_[in[i]].data(), utf8Length_[in[i]]);
    return text;
}

// out needs kMaxUtf8PerByte * length bytes, and no zero byte is added. With fromPc, each input
// byte is first mapped to a host byte and decoded singly, even in a mixed CCSID, so shift bytes
// have no effect there.
size_t HostCharset::DecodeTrimmedTo(const uint8_t* in, size_t length, char* out, const uint8_t* fromPc) const {
    size_t written = 0;
    auto put = [&](uint8_t host) {
        // Copying a fixed size avoids a variable-length copy. The surplus bytes are overwritten by
        // the next character or lie beyond the returned length.
        std::memcpy(out + written, utf8_[host].data(), kMaxUtf8PerByte);  // the room is there; only the length counts
        written += utf8Length_[host];
    };
    if (mixed_ && !fromPc) {
        std::string text = Decode(in, length);
        // Limits the copy to the room the caller provides, whatever length Decode returned.
        written = std::min(text.size(), kMaxUtf8PerByte * length);
        std::memcpy(out, text.data(), written);
    } else if (fromPc) {
        for (size_t i = 0; i < length; ++i) put(fromPc[in[i]]);
    } else {
        while (length > 0 && in[length - 1] == kEbcdicBlank && toUnicode_[kEbcdicBlank] == U' ') --length;
        for (size_t i = 0; i < length; ++i) put(in[i]);
    }
    while (written > 0 && out[written - 1] == ' ') --written;
    return written;
}

}  // namespace vxfrpcs::codec
