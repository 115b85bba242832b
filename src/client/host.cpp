// The one installed HostServices of the process.
#include "client/host.h"

namespace vxfrpcs {

namespace {
HostServices* installedHost = nullptr;
}

void InstallHostServices(HostServices* services) { installedHost = services; }

HostServices* InstalledHost() { return installedHost; }

HostServices& Host() { return *installedHost; }

}  // namespace vxfrpcs
