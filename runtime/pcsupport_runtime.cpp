// Our PC Support as one shared object that the library loads by the module names (ehnappc.so,
// ehntfw.so, ehndtw.so and nsdtw.so all lead to it): LookupProcedure answers the procedures of
// every module. The first lookup sets the host systems up as vxfr does, from the profile vxfr
// reads ($VXFR_PROFILE or ~/.config/vxfr/profile.toml): the default host database of host-db
// (else ~/.local/share/vxfr/host.db), host-ccsid, the query limits and every [systems.NAME].
#include <cstdio>
#include <mutex>
#include <string>

#include "pcsupport/pcsupport_modules.h"
#include "pcsupport/transfer_function.h"
#include "profile.h"
#include "session.h"

namespace {

// Host systems as vxfr's profile gives them; what fails is told on stderr once, and the
// transfer then fails with the host's own message (no host system is configured).
void ConfigureFromProfile() {
    vxfr::Profile profile;
    std::string error;
    std::string path = vxfr::DefaultProfilePath();
    if (!path.empty() && !vxfr::LoadProfile(path, profile, error)) {
        std::fprintf(stderr, "vxfrpcs: %s\n", error.c_str());
        return;
    }
    vxfr::Settings settings;
    const std::string hostDb = profile.hostDb.empty() ? vxfr::DefaultHostDatabase() : profile.hostDb;
    if (!vxfr::ConfigureHostLink(profile, hostDb, settings, error)) {
        std::fprintf(stderr, "vxfrpcs: %s\n", error.c_str());
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) vxfrpcs::ProcAddress LookupProcedure(const char* procName) {
    static std::once_flag configured;
    std::call_once(configured, ConfigureFromProfile);
    namespace pcs = vxfrpcs::pcsupport;
    for (auto lookup : {pcs::LookupRouterProcedure, pcs::LookupTransferProcedure, pcs::LookupTransformProcedure}) {
        if (vxfrpcs::ProcAddress found = lookup(procName)) return found;
    }
    return nullptr;
}
