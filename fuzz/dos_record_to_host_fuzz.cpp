// Any bytes as a fixed binary PC record (type 3: the host layout, numbers in DOS form) under a
// field list, converted to a host record as a send does. What is accepted must read back: the
// host record converted to a PC record again gives the same character, binary and hex bytes, and
// that record gives the same host record (zoned and packed fields may change only in the form
// of their sign, which the DOS forms keep otherwise).
// Input: the field list (fuzz_library.h), then the record.
#include <cstdio>
#include <cstring>

#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fuzz_library.h"
#include "send/host_record_from_pc.h"

using namespace vxfrpcs;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "oracle: %s\n", what);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    uint16_t recordLength = 0;
    std::vector<FieldDescription> fields = fuzz::FieldsFrom(input, recordLength);
    std::string pc = input.Rest();
    pc.resize(recordLength, '\0');

    TransferClient& client = fuzz::Client();
    client.receiveFileType = 3;
    client.receiveToFile = 1;
    client.asciiTranslation = 1;
    char* buffer = client.transferBuffer;
    std::memcpy(buffer, pc.data(), recordLength);
    if (ConvertDosRecordToHost(client, buffer, recordLength, fields.data()) == 0) {
        if (fuzz::Host().Messages().empty()) Fail("a refused record without a report");
        return 0;
    }
    const std::string host(buffer, recordLength);
    uint16_t length = recordLength;
    if (ConvertRecordToFixedFields(client, length, buffer, fields.data()) == 0) {
        Fail("an accepted record whose host record the receive refuses");
    }
    if (length != recordLength) Fail("the PC record has another length");
    const std::string back(buffer, length);
    uint16_t at = 0;
    for (const FieldDescription* field = fields.data(); field; field = field->next) {
        int16_t places = 0;
        uint16_t fieldLength = FieldByteLength(*field, places);
        uint8_t kind = FieldType(*field);
        if (kind != kFieldZoned && kind != kFieldPacked &&
            back.compare(at, fieldLength, pc, at, fieldLength) != 0) {
            std::fprintf(stderr, "field at %u, kind %u\n", at, kind);
            Fail("the PC record reads back with other bytes");
        }
        at = static_cast<uint16_t>(at + fieldLength);
    }
    if (ConvertDosRecordToHost(client, buffer, recordLength, fields.data()) == 0) {
        Fail("the record read back is refused");
    }
    if (std::string(buffer, recordLength) != host) Fail("the record read back gives another host record");
    return 0;
}
