// Any bytes as a PC file description file, read as a send reads it. Each file is refused with a
// report, or read into a file type and options that exist and a list of names each of which
// the file holds; no work block or file object is left behind either way.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fields/description_file.h"
#include "fuzz_library.h"

using namespace vxfrpcs;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "oracle: %s\n", what);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TransferClient& client = fuzz::Client();
    test::RecordingHost& host = fuzz::Host();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::strcpy(client.pcFileName, "/data/in.txt");
    std::strcpy(client.sendDescriptionName, "/data/in.fdf");
    host.files["/data/in.fdf"] = text;
    client.sendUsesDescription = 1;
    client.sendFileType = 0xEEEE;

    static char names[kDescriptionNamesSize + 16];
    std::memset(names, 0x5A, sizeof names);
    const uint16_t read = ReadDescriptionFile(client, names);
    if (!host.liveBlocks.empty() || !host.fileObjects.empty()) Fail("a block or file left behind");
    if (read == 0) {
        if (host.Messages().empty()) Fail("a refused file without a message");
        return 0;
    }
    size_t used = strnlen(names, sizeof names);
    if (used >= kDescriptionNamesSize) Fail("the names overrun their area");
    if (client.sendFileType > 5) Fail("no file type");
    std::string_view list(names, used);
    while (!list.empty()) {
        std::string_view name = list.substr(0, list.find(','));
        if (name.empty() || text.find(name) == std::string::npos) Fail("a name the file does not hold");
        list.remove_prefix(std::min(list.size(), name.size() + 1));
    }
    return 0;
}
