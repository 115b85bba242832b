// A PC text line of any text type under a field list, taken by the send's one pass and field by
// field: a line the one pass takes must be taken field by field too, without a word, into the
// same record; a line it leaves goes that way whole, so only the taking is held here.
// Input: the text type, the decimal character, the field list (fuzz_library.h), the line.
#include <cstdio>
#include <cstring>

#include "fuzz_library.h"
#include "link/procedure_table.h"
#include "pcsupport/numeric_conversions.h"
#include "pcsupport/pc_encodings.h"
#include "send/line_plan.h"
#include "send/one_pass_line.h"

using namespace vxfrpcs;

namespace {

constexpr uint16_t kTypes[] = {0, 1, 2, 5};

void Fail(const char* what, const std::string& line) {
    std::fprintf(stderr, "one pass: %s\nline: [%s]\n", what, line.c_str());
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint16_t type = kTypes[input.Byte() % 4];
    const bool comma = (type == 0 || type == 5) && input.Byte() % 2 == 1;
    uint16_t recordLength = 0;
    std::vector<FieldDescription> fields = fuzz::FieldsFrom(input, recordLength);
    std::string line = input.Rest();
    line = line.substr(0, std::min(line.find_first_of("\r\n\x1a"), line.size()));
    if (line.size() > kTransferBufferSize) line.resize(kTransferBufferSize);
    if (fields.empty()) return 0;

    TransferClient& client = fuzz::Client();
    test::RecordingHost& host = fuzz::Host();
    host.Set(130, comma ? 2 : 6);
    client.sendFileType = type;
    client.hostFileType = 0;
    client.sendUsesDescription = 0;
    client.asciiTranslation = 1;
    // Our PC Support's text-to-decimal and extended translations, as a link to it binds them:
    // the one pass is made only where they are.
    procedureTable.textToDecimal = pcsupport::TextToDecimal;
    procedureTable.pcToEbcdic = pcsupport::PcToEbcdic;

    LinePlan plan(client, fields.data(), recordLength);
    const std::unique_ptr<OnePassLine> onePass = MakeOnePassLine(plan);
    if (onePass == nullptr) return 0;
    std::string direct(recordLength, '\x55');
    if (!WriteOnePassRecord(plan, *onePass, line.data(), static_cast<uint16_t>(line.size()), direct.data())) {
        return 0;
    }
    char* buffer = client.transferBuffer;
    std::memset(buffer, ' ', kTransferBufferSize);
    std::memcpy(buffer, line.data(), line.size());
    if (ConvertPlannedLine(plan, buffer, static_cast<uint16_t>(line.size()), 1, nullptr) == 0) {
        Fail("a line it takes is refused field by field", line);
    }
    if (fuzz::Reported(host)) Fail("a line it takes is reported field by field", line);
    if (std::string(buffer, recordLength) != direct) Fail("a line it takes gives another record", line);
    return 0;
}
