// The checks are the stored-value path's own (HostCharset::CheckField), so a field this path
// takes is one that path would have kept; NUL, which the server's text cannot hold, is left to
// its refusal.
#include "hostdb/postgres/postgres_binary_text.h"

#include <cstring>

#include "codec/host_charset.h"
#include "hostdb/postgres/postgres_types.h"

namespace vxfrpcs::hostdb {

bool SendsTextDirectly(const HostField& field, uint32_t type) {
    return field.kind == FieldKind::Character && (type == kPgBpchar || type == kPgVarchar || type == kPgText);
}

bool AppendAsciiFromField(const uint8_t* in, size_t length, const RecordOptions& options, std::string& data) {
    const codec::HostCharset* charset = options.charset;
    codec::HostTextFault fault;
    if (options.pcCharacters || !charset || charset->IsMixed() || !charset->CheckField(in, length, fault)) return false;
    const size_t start = data.size();
    data.resize(start + 4 + length);
    char* text = data.data() + start + 4;
    size_t size = length;
    const bool ascii = charset->DecodeAsciiField(in, length, text);
    while (ascii && size > 0 && text[size - 1] == ' ') --size;
    if (!ascii || std::memchr(text, '\0', size) != nullptr) {
        data.resize(start);
        return false;
    }
    const auto bytes = static_cast<uint32_t>(size);
    const char prefix[4] = {static_cast<char>(bytes >> 24), static_cast<char>(bytes >> 16 & 0xFF),
                            static_cast<char>(bytes >> 8 & 0xFF), static_cast<char>(bytes & 0xFF)};
    std::memcpy(data.data() + start, prefix, 4);
    data.resize(start + 4 + size);
    return true;
}

}  // namespace vxfrpcs::hostdb
