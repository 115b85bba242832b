// Control characters of host data as visible escapes, for the terminal's display, messages and
// a receive onto the terminal.
#include "visible_text.h"

#include <cstdio>

#include "terminal_encoding.h"

namespace vxfr {

// Turns text into a form a terminal prints rather than obeys. The locale's encoding name decides
// how the bytes 0x80 to 0x9F count, and that choice steers a single pass that copies or escapes
// byte by byte. A page named windows-1252, for example, gives kNone, so its byte 0x80 is copied as
// it stands.
HighControls HighControlsOfLocale() {
    const std::string name = LocaleEncodingName();
    if (name == "utf-8") return HighControls::kUtf8;
    if (name.rfind("windows-", 0) == 0) return HighControls::kNone;
    return HighControls::kBytes;
}

std::string VisibleText(std::string_view text, HighControls high, bool keepLines) {
    std::string out;
    out.reserve(text.size());
    char escape[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool utf8C1 = high == HighControls::kUtf8 && byte == 0xC2 && i + 1 < text.size() &&
                            static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                            static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (keepLines && (byte == '\t' || byte == '\r' || byte == '\n' || byte == 0x1A)) {
            out += text[i];
        } else if (utf8C1) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(text[++i]));
            out += escape;
        } else if (byte == '\t' || byte == '\r' || byte == '\n') {
            out += byte == '\t' ? "\\t" : byte == '\r' ? "\\r" : "\\n";
        } else if (byte < 0x20 || byte == 0x7F || (high == HighControls::kBytes && byte >= 0x80 && byte <= 0x9F)) {
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace vxfr
