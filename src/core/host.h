// The host application's services as installed by the embedding application.
#pragma once

#include "vxfrpcs/host_services.h"

namespace vxfrpcs {

// The installed services, or null before InstallHostServices.
HostServices* InstalledHost();
// The installed services; callers run only after an entry point has checked they exist.
HostServices& Host();

}  // namespace vxfrpcs
