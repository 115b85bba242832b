// A PC text line of any text type under a field list, converted to a host record as a send does.
// Whatever is accepted must come back, through the receive's conversion of the same type, as a
// line with the same values (line_oracle.h), and that line must give the same record again.
// Input: the text type, the decimal character, the field list (fuzz_library.h), the line.
#include <cstdio>
#include <cstring>

#include "fields/host_record_conversion.h"
#include "fuzz_library.h"
#include "line_oracle.h"
#include "send/host_record_from_pc.h"

using namespace vxfrpcs;

namespace {

constexpr uint16_t kTypes[] = {0, 1, 2, 5};

void Fail(const char* what) {
    std::fprintf(stderr, "oracle: %s\n", what);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint16_t type = kTypes[input.Byte() % 4];
    // Comma-separated types cannot take the decimal comma (refused before any line).
    const bool comma = (type == 0 || type == 5) && input.Byte() % 2 == 1;
    uint16_t recordLength = 0;
    std::vector<FieldDescription> fields = fuzz::FieldsFrom(input, recordLength);
    std::string line = input.Rest();
    // A send cuts its lines at CR, LF and the end-of-file mark.
    line = line.substr(0, std::min(line.find_first_of("\r\n\x1a"), line.size()));
    if (line.size() > kTransferBufferSize) line.resize(kTransferBufferSize);

    TransferClient& client = fuzz::Client();
    test::RecordingHost& host = fuzz::Host();
    host.Set(130, comma ? 2 : 6);
    client.sendFileType = type;
    client.receiveFileType = type;
    client.receiveToFile = 1;
    client.hostFileType = 0;
    client.sendUsesDescription = 0;
    client.asciiTranslation = 1;
    const char decimalChar = comma ? ',' : '.';

    char* buffer = client.transferBuffer;
    std::memcpy(buffer, line.data(), line.size());
    if (ConvertLineToHost(client, buffer, static_cast<uint16_t>(line.size()), recordLength,
                          fields.data()) == 0) {
        if (!fuzz::Reported(host)) Fail("a refused line without a report");
        return 0;
    }
    const std::string record(buffer, recordLength);

    uint16_t length = recordLength;
    if (ConvertRecordToText(client, length, buffer, fields.data()) == 0) {
        Fail("an accepted line whose record the receive refuses");
    }
    std::string back(buffer, length);
    if (back.size() < 2 || back.compare(back.size() - 2, 2, "\r\n") != 0) Fail("no CR LF");
    back.resize(back.size() - 2);
    if (fuzz::LineValues(line, type, decimalChar, fields.data()) !=
        fuzz::LineValues(back, type, decimalChar, fields.data())) {
        std::fprintf(stderr, "sent:     [%s]\nreceived: [%s]\n", line.c_str(), back.c_str());
        Fail("the received line holds other values than the sent one");
    }
    std::memcpy(buffer, back.data(), back.size());
    if (ConvertLineToHost(client, buffer, static_cast<uint16_t>(back.size()), recordLength,
                          fields.data()) == 0) {
        std::fprintf(stderr, "received: [%s]\n", back.c_str());
        Fail("the received line is refused when sent");
    }
    if (std::string(buffer, recordLength) != record) Fail("the received line gives another record");
    return 0;
}
