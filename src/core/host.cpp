// The one installed HostServices of the process.
#include "core/host.h"

#include "platform/platform.h"

namespace vxfrpcs {

namespace {
HostServices* installedHost = nullptr;
}

void InstallHostServices(HostServices* services) {
    installedHost = services;
    InstallWindowHost(services);
}

HostServices* InstalledHost() { return installedHost; }

HostServices& Host() { return *installedHost; }

}  // namespace vxfrpcs
