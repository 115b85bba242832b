// Character values written as the quoting rules say (RFC 4180: a field holding the separator or
// a quote is quoted, every quote inside doubled; quoted comma-separated text quotes every
// field) and read by a send's line conversion. A line is accepted exactly when every value fits
// its field (trailing blanks aside), and the host record then holds each value as written.
// Input: the text type, the field list (character fields only), then the values, separated by
// zero bytes.
#include <cstdio>
#include <cstring>

#include "fields/field_builders.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fuzz_library.h"
#include "send/host_record_from_pc.h"

using namespace vxfrpcs;

namespace {

constexpr uint16_t kTypes[] = {1, 2, 5};

void Fail(const char* what, const std::string& line) {
    std::fprintf(stderr, "oracle: %s: [%s]\n", what, line.c_str());
    __builtin_trap();
}

std::string Written(const std::string& value, uint16_t type, char separator) {
    bool quote = type == 1 || value.find(separator) != std::string::npos ||
                 value.find('"') != std::string::npos;
    if (!quote) return value;
    std::string out = "\"";
    for (char c : value) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint16_t type = kTypes[input.Byte() % 3];
    const char separator = type == 5 ? '\t' : ',';
    std::vector<FieldDescription> fields(1 + input.Byte() % 6);
    uint16_t recordLength = 0;
    for (FieldDescription& field : fields) {
        uint16_t length = static_cast<uint16_t>(1 + input.Byte() % 32);
        field = test::Field(kFieldCharacter, length, 0, "C");
        recordLength = static_cast<uint16_t>(recordLength + length);
    }
    test::Linked(fields);
    // Printable characters, and the tab where it is no separator.
    std::string rest = input.Rest();
    std::vector<std::string> values(fields.size());
    size_t next = 0;
    for (std::string& value : values) {
        size_t end = std::min(rest.find('\0', next), rest.size());
        for (size_t i = next; i < end; ++i) {
            char c = rest[i];
            if ((c >= 0x20 && c < 0x7F) || (c == '\t' && type != 5)) value += c;
        }
        next = std::min(end + 1, rest.size());
    }
    std::string line;
    bool fits = true;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) line += separator;
        line += Written(values[i], type, separator);
        std::string kept = values[i];
        while (!kept.empty() && kept.back() == ' ') kept.pop_back();
        int16_t places = 0;
        fits = fits && kept.size() <= FieldByteLength(fields[i], places);
    }

    TransferClient& client = fuzz::Client();
    fuzz::Host().Set(130, 6);
    client.sendFileType = type;
    client.hostFileType = 0;
    client.sendUsesDescription = 0;
    client.asciiTranslation = 1;
    client.receiveFileType = 3;
    client.receiveToFile = 1;
    char* buffer = client.transferBuffer;
    std::memcpy(buffer, line.data(), line.size());
    uint16_t converted = ConvertLineToHost(client, buffer, static_cast<uint16_t>(line.size()), recordLength,
                                           fields.data());
    if (converted != (fits ? 1 : 0)) Fail(fits ? "values that fit refused" : "a value too long accepted", line);
    if (!fits) return 0;
    uint16_t length = recordLength;
    if (ConvertRecordToFixedFields(client, length, buffer, fields.data()) == 0) Fail("not read back", line);
    std::string expected;
    for (size_t i = 0; i < values.size(); ++i) {
        int16_t places = 0;
        std::string padded = values[i];
        padded.resize(FieldByteLength(fields[i], places), ' ');
        expected += padded;
    }
    if (std::string(buffer, length) != expected) Fail("the record holds other values", line);
    return 0;
}
