// The one installed HostServices of the process, given as a C++ object or as a C table that an
// adaptor turns into one.
#include "core/host.h"

#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/platform.h"

namespace vxfrpcs {

namespace {
HostServices* installedHost = nullptr;
std::optional<HostServicesForwarder> installedTable;

using Operation = void (*)();

// A table of a size and version this library knows, with every operation filled in.
bool IsCompleteTable(const VxfrHostServices& table) {
    if (table.version < 1 || table.size < sizeof(VxfrHostServices)) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&table);
    for (size_t at = offsetof(VxfrHostServices, StateOpen); at < sizeof(VxfrHostServices);
         at += sizeof(Operation)) {
        Operation operation = nullptr;
        std::memcpy(&operation, bytes + at, sizeof operation);
        if (operation == nullptr) return false;
    }
    return true;
}
}  // namespace

void InstallHostServices(HostServices* services) {
    installedHost = services;
    InstallWindowHost(services);
}

HostServices* InstalledHost() { return installedHost; }

HostServices& Host() { return *installedHost; }

}  // namespace vxfrpcs

extern "C" uint16_t VxfrInstallHostServices(const VxfrHostServices* services) {
    using namespace vxfrpcs;
    if (services == nullptr) {
        InstallHostServices(nullptr);
        installedTable.reset();
        return 1;
    }
    if (!IsCompleteTable(*services)) return 0;
    InstallHostServices(nullptr);
    installedTable.emplace(services);
    InstallHostServices(&*installedTable);
    return 1;
}

extern "C" uint16_t VxfrInstallDefaultHostServices(void) {
    return VxfrInstallHostServices(VxfrDefaultHostServices());
}
