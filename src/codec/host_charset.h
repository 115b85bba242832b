// The host's characters: EBCDIC bytes of a CCSID to and from the UTF-8 text the database keeps.
// Built once per CCSID from ICU's IBM tables, like the PC Support code-page tables, so both
// agree. A mixed CCSID (930, 939, 935, 937, 933) holds double-byte runs between shift-out and
// shift-in; a field's byte length counts the shifts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vxfrpcs::codec {

inline constexpr uint8_t kEbcdicBlank = 0x40;

// Where a text could not be translated: the byte offset in the source, and its character (the
// host byte or double-byte code when the source is host text).
struct TextFault {
    size_t offset = 0;
    char32_t character = 0;
};

enum class EncodeStatus { Ok, Untranslatable, TooLong };

// Why the bytes of a field are not text of its CCSID that reads back as the same bytes.
enum class HostTextProblem {
    None,
    NotACharacter,            // a single byte the CCSID does not define
    NotADoubleByteCharacter,  // a pair inside shift-out ... shift-in that it does not define
    WrittenOtherwise,         // a character that the CCSID writes with other bytes
    ShiftInAlone,             // shift-in without a shift-out before it
    ShiftOutUnclosed,         // shift-out without a shift-in after it
    NestedShiftOut,           // shift-out inside a double-byte run
    EmptyRun,                 // shift-out followed at once by shift-in
    RunsJoined,               // shift-in followed at once by shift-out
    PairCut,                  // a pair cut by the end of the field
    OddByte,                  // a lone byte before the shift-in that ends a run
};
struct HostTextFault {
    HostTextProblem problem = HostTextProblem::None;
    size_t offset = 0;  // of the byte (or pair) at fault, from the field's first byte
    uint16_t code = 0;  // that byte, or the pair (first byte high)
};

class HostCharset {
public:
    // Null when ICU does not know the CCSID. Thread-safe; the charset lives for the process.
    static const HostCharset* For(int ccsid);

    int Ccsid() const { return ccsid_; }
    bool IsMixed() const { return mixed_; }

    // Characters of a UTF-8 text (its length in host bytes for a single-byte CCSID).
    static size_t CharacterCount(std::string_view utf8);
    // Writes the text into `length` bytes, blank-padded. False when it does not fit or has a
    // character without an EBCDIC equivalent (written as the substitute 0x3F).
    bool Encode(std::string_view utf8, uint8_t* out, size_t length) const;
    // The same with the reason: trailing blanks are padding and may be dropped to fit; the rest
    // fits whole or not at all (never cut inside a character or a shift pair). With `substitute`
    // an untranslatable character becomes 0x3F and is counted in *substituted instead.
    EncodeStatus EncodeField(std::string_view utf8, uint8_t* out, size_t length, bool substitute,
                             size_t* substituted, TextFault* fault) const;
    std::string Decode(const uint8_t* in, size_t length) const;
    // Whether the bytes are text of the CCSID whose characters give back these very bytes: each
    // byte and pair a character written this way, double-byte runs balanced, whole and not
    // empty or split. What a host record must be before the host keeps its characters.
    bool CheckField(const uint8_t* in, size_t length, HostTextFault& fault) const;
    // Host bytes to UTF-8, appended to `utf8`. False when a byte (or double-byte code) has no
    // character or a shift is unbalanced, unless `substitute` (then U+FFFD, counted).
    bool DecodeField(const uint8_t* in, size_t length, std::string& utf8, bool substitute,
                     size_t* substituted, TextFault* fault) const;
    // The same UTF-8 written at `out` (room for kMaxUtf8PerByte * length bytes) without the
    // trailing blanks; returns its length. For the per-record path: no allocation. With
    // `fromPc` (a PC-to-host byte table) the bytes are PC text, translated on the way.
    static constexpr size_t kMaxUtf8PerByte = 4;
    // One byte of a single-byte CCSID: whether it is a character, and its UTF-8.
    bool IsDefined(uint8_t byte) const { return defined_[byte]; }
    std::string_view Utf8Of(uint8_t byte) const { return {utf8_[byte].data(), utf8Length_[byte]}; }
    size_t DecodeTrimmedTo(const uint8_t* in, size_t length, char* out, const uint8_t* fromPc = nullptr) const;
    // Host bytes of a single-byte CCSID to their ASCII at `out` (room for `length`), when every
    // byte is a character that is ASCII; false otherwise, `out` then to be written again.
    bool DecodeAsciiField(const uint8_t* in, size_t length, char* out) const;
    // A record's plain text without a character loop: the text's bytes written at `out` and
    // blank-padded, when every byte is an ASCII character of the CCSID and the text fits
    // (exactly what Encode writes then); false otherwise, `out` then to be written again.
    bool EncodeAsciiField(std::string_view text, uint8_t* out, size_t length) const;
    // For each host byte, its ASCII character when CheckField takes the byte as it stands and
    // DecodeTrimmedTo writes that character for it (never a shift); kNotAscii otherwise.
    static constexpr uint8_t kNotAscii = 0x80;
    const std::array<uint8_t, 256>& ExactAscii() const { return exactAscii_; }
    // The ASCII character of each host byte that is one (kNotAscii otherwise), exact or not.
    const std::array<uint8_t, 256>& AsciiOf() const { return hostToAscii_; }

private:
    // The host bytes of one character: a single byte, or a double-byte code (first byte high).
    struct HostCode {
        uint16_t code;
        bool doubleByte;
    };
    bool Lookup(char32_t c, HostCode& code) const;
    bool CheckRun(const uint8_t* in, size_t length, size_t& i, HostTextFault& fault) const;
    void ReadBytes(const std::array<std::optional<char32_t>, 256>& bytes);
    void ChooseWritings();
    void AddOneWayCharacters();
    void MarkExactCodes();

    int ccsid_ = 0;
    bool mixed_ = false;
    std::array<char32_t, 256> toUnicode_{};
    std::array<bool, 256> defined_{};
    // The bytes and pairs whose characters the CCSID writes with the same bytes.
    std::array<bool, 256> exact_{};
    std::vector<bool> exactDouble_;
    std::unordered_map<char32_t, uint8_t> toHost_;
    std::unordered_map<uint16_t, char32_t> doubleToUnicode_;
    std::unordered_map<char32_t, uint16_t> unicodeToDouble_;
    // The common case without a hash lookup: the host byte of each ASCII character, -1 for none.
    std::array<int16_t, 128> asciiToHost_{};
    // The same as bytes, for a CCSID that writes every ASCII character (the usual case).
    std::array<uint8_t, 128> asciiHostByte_{};
    bool everyAsciiWritten_ = false;
    // The UTF-8 bytes of each host byte's character, and how many there are.
    std::array<std::array<char, kMaxUtf8PerByte>, 256> utf8_{};
    std::array<uint8_t, 256> utf8Length_{};
    // The ASCII character of each host byte; kNotAscii (the high bit) for a byte that is none.
    std::array<uint8_t, 256> hostToAscii_{};
    std::array<uint8_t, 256> exactAscii_{};
};

void AppendUtf8(std::string& out, char32_t codePoint);
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// The code point at text[i] (advancing i); a malformed sequence reads as U+FFFD, one byte.
char32_t NextCodePoint(std::string_view text, size_t& i);

}  // namespace vxfrpcs::codec
