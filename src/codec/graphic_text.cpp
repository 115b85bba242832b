// UTF-8 <-> UTF-16BE of graphic fields, character by character so that a refusal can name the
// character and never leaves half a value.
#include "codec/graphic_text.h"

#include <cstring>

namespace vxfrpcs::codec {
namespace {

// Turns UTF-8 into fixed-length fields of big-endian 16-bit units and back, using the UTF-8 reader
// and writer shared with the host charsets. Both directions treat trailing blanks as padding and
// stop at the first character they cannot carry.
constexpr char32_t kGraphicBlank = 0x0020;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c < 0xE000; }

}  // namespace

GraphicStatus EncodeGraphic(std::string_view utf8, uint8_t* out, size_t characters, TextFault* fault) {
    size_t end = utf8.size();
    while (end > 0 && utf8[end - 1] == ' ') --end;  // padding, whatever its length
    size_t written = 0;
    for (size_t i = 0; i < end;) {
        const size_t offset = i;
        // NextCodePoint returns U+FFFD for malformed input as well, so a genuine U+FFFD, the bytes
        // EF BF BD, has to be recognised beforehand.
        const bool replacement = utf8.compare(i, 3, "\xEF\xBF\xBD") == 0;
        char32_t c = NextCodePoint(utf8, i);
        if (c == kReplacementCharacter && !replacement) {
            if (fault) *fault = {offset, static_cast<unsigned char>(utf8[offset])};
            return GraphicStatus::Malformed;
        }
        if (c > 0xFFFF) {
            if (fault) *fault = {offset, c};
            return GraphicStatus::OutsideBmp;
        }
        // Tested before writing, so no more than 2 * characters bytes are touched.
        if (written == characters) return GraphicStatus::TooLong;
        out[2 * written] = static_cast<uint8_t>(c >> 8);
        out[2 * written + 1] = static_cast<uint8_t>(c & 0xFF);
        ++written;
    }
    for (; written < characters; ++written) {
        out[2 * written] = 0;
        out[2 * written + 1] = static_cast<uint8_t>(kGraphicBlank);
    }
    return GraphicStatus::Ok;
}

bool DecodeGraphic(const uint8_t* in, size_t characters, std::string& utf8, TextFault* fault) {
    size_t end = characters;
    while (end > 0 && in[2 * end - 2] == 0 && in[2 * end - 1] == kGraphicBlank) --end;
    for (size_t k = 0; k < end; ++k) {
        // The high byte comes first: 01 20 is U+0120, which the blank trimming above keeps because
        // it compares both bytes.
        char32_t c = static_cast<char32_t>(in[2 * k] << 8 | in[2 * k + 1]);
        if (IsSurrogate(c)) {
            if (fault) *fault = {k, c};
            return false;
        }
        AppendUtf8(utf8, c);
    }
    return true;
}

}  // namespace vxfrpcs::codec
