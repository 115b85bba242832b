// The server's text output (bytea_output = hex, ISO dates, as the engine's session sets them) read
// into stored values.
#include "hostdb/postgres/postgres_server_value.h"

#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb {

// Trailing blanks go only from character and graphic values; dates and numbers are taken just as
// the server wrote them. A null `text` succeeds with the value freshly reset, which keeps it apart
// from an empty text.
HostError ServerValue(const HostField& field, const char* text, size_t length, std::string& bytes, StoredValue& value) {
    value = StoredValue{};
    if (!text) return {};
    std::string_view read(text, length);
    if (field.kind == FieldKind::Character || field.kind == FieldKind::Graphic) {
        while (!read.empty() && read.back() == ' ') read.remove_suffix(1);
    } else if (field.kind == FieldKind::Hex) {
        // Two digits make a byte, so an even size is required: "\x4142" has 6 characters and gives
        // 2 bytes, and "\x" alone gives an empty value.
        if (read.size() < 2 || read[0] != '\\' || read[1] != 'x' || read.size() % 2 != 0) {
            return Refuse(kHostSystemError, "Field " + field.name + ": the database gave no hex value.");
        }
        bytes.resize((read.size() - 2) / 2);
        if (!codec::EncodeHex(read.substr(2), reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) {
            return Refuse(kHostSystemError, "Field " + field.name + ": the database gave no hex value.");
        }
        value.type = StoredValue::Type::Blob;
        value.text = bytes;
        return {};
    }
    value.type = StoredValue::Type::Text;
    value.text = read;
    return {};
}

}  // namespace vxfrpcs::hostdb
