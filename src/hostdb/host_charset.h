// The host's characters: EBCDIC bytes of a CCSID to and from the UTF-8 text the database keeps.
// Built once per CCSID from iconv, like the PC Support code-page tables, so both agree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vxfrpcs::hostdb {

inline constexpr uint8_t kEbcdicBlank = 0x40;

class HostCharset {
public:
    // Null when iconv does not know the CCSID. Thread-safe; the charset lives for the process.
    static const HostCharset* For(int ccsid);

    // Characters of a UTF-8 text (its length in host bytes, one byte a character).
    static size_t CharacterCount(std::string_view utf8);
    // Writes the text into `length` bytes, blank-padded. False when it has more characters than
    // fit or a character without an EBCDIC equivalent (written as the substitute 0x3F).
    bool Encode(std::string_view utf8, uint8_t* out, size_t length) const;
    std::string Decode(const uint8_t* in, size_t length) const;
    // The same UTF-8 written at `out` (room for kMaxUtf8PerByte * length bytes) without the
    // trailing blanks; returns its length. For the per-record path: no allocation. With
    // `fromPc` (a PC-to-host byte table) the bytes are PC text, translated on the way.
    static constexpr size_t kMaxUtf8PerByte = 4;
    size_t DecodeTrimmedTo(const uint8_t* in, size_t length, char* out, const uint8_t* fromPc = nullptr) const;

private:
    std::array<char32_t, 256> toUnicode_{};
    std::unordered_map<char32_t, uint8_t> toHost_;
    // The common case without a hash lookup: the host byte of each ASCII character, -1 for none.
    std::array<int16_t, 128> asciiToHost_{};
    // The UTF-8 bytes of each host byte's character, and how many there are.
    std::array<std::array<char, kMaxUtf8PerByte>, 256> utf8_{};
    std::array<uint8_t, 256> utf8Length_{};
};

void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace vxfrpcs::hostdb
