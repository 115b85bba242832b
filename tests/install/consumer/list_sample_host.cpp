// Lists the host files that the built-in sample host (link mode 3) offers under a pattern, one
// name a line, through the installed library's entry points and the least host application
// that can run them: the library's default services with two operations of its own.
#include <cstdio>

#include <vxfrpcs/host_services.h>
#include <vxfrpcs/vxfrpcs.h>

namespace {

using vxfrpcs::Handle;

// The library's default services with link mode 3 and every report told on stderr.
class SampleHostApplication : public vxfrpcs::HostServicesForwarder {
public:
    int32_t StateGetNumber(Handle, uint16_t setting) override { return setting == 39 ? 3 : 0; }
    uint16_t StateReportError(Handle, uint16_t messageId) override {
        std::fprintf(stderr, "message %u\n", messageId);
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    SampleHostApplication application;
    vxfrpcs::InstallHostServices(&application);
    VxfrClient client = NEWVXFRPCSCLIENT(7);
    if (!client) {
        std::fprintf(stderr, "no client\n");
        return 1;
    }
    HostFileNameRecord record{};
    uint16_t result = PCSGETFIRSTHOSTFILENAME(client, argc > 1 ? argv[1] : "", &record);
    while (result == 0) {
        std::printf("%s\n", record.name);
        result = PCSGETNEXTHOSTFILENAME(client, &record);
    }
    DELETEVXFRPCSCLIENT(client);
    vxfrpcs::InstallHostServices(nullptr);
    WEP(0);
    return result == 2 ? 0 : 1;  // 2: the end of the list
}
