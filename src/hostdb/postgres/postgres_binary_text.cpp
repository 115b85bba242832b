// The checks are the stored-value path's own (HostCharset::ExactAscii: the bytes CheckField takes
// as they stand), so a field this path takes is one that path would have kept; NUL, which the
// server's text cannot hold, is left to its refusal.
#include "hostdb/postgres/postgres_binary_text.h"

#include <array>
#include <cstring>

#include "codec/host_charset.h"
#include "hostdb/postgres/postgres_types.h"

namespace vxfrpcs::hostdb {

bool SendsTextDirectly(const HostField& field, uint32_t type) {
    return field.kind == FieldKind::Character && (type == kPgBpchar || type == kPgVarchar || type == kPgText);
}

bool AppendAsciiFromField(const uint8_t* in, size_t length, const RecordOptions& options, std::string& data) {
    const codec::HostCharset* charset = options.charset;
    if (options.pcCharacters || !charset || charset->IsMixed()) return false;
    // One walk: each byte's ASCII where CheckField takes it as it stands, and whether any byte is
    // not such a character (kNotAscii's bit) or NUL (0 - 1 sets that bit too).
    const std::array<uint8_t, 256>& exact = charset->ExactAscii();
    const size_t start = data.size();
    data.resize(start + 4 + length);
    char* text = data.data() + start + 4;
    uint8_t refused = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t ascii = exact[in[i]];
        refused |= static_cast<uint8_t>(ascii | static_cast<uint8_t>(ascii - 1));
        text[i] = static_cast<char>(ascii);
    }
    if (refused & codec::HostCharset::kNotAscii) {
        data.resize(start);
        return false;
    }
    size_t size = length;
    while (size > 0 && text[size - 1] == ' ') --size;
    const auto bytes = static_cast<uint32_t>(size);
    const char prefix[4] = {static_cast<char>(bytes >> 24), static_cast<char>(bytes >> 16 & 0xFF),
                            static_cast<char>(bytes >> 8 & 0xFF), static_cast<char>(bytes & 0xFF)};
    std::memcpy(data.data() + start, prefix, 4);
    data.resize(start + 4 + size);
    return true;
}

}  // namespace vxfrpcs::hostdb
