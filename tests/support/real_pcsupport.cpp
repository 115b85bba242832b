// The real PC Support modules placed into a platform double by their procedure names.
#include "support/real_pcsupport.h"

#include "pcsupport/pcsupport_modules.h"

namespace vxfrpcs::test {
namespace {

// Turns a module's list of procedure names into a map by passing each name to the module's lookup
// function. AddRealPcSupport() registers these maps as the platform double's modules, so its
// GetProcAddress() then hands out the real procedures.
template <size_t N>
std::map<std::string, ProcAddress> Procedures(const std::array<const char*, N>& names,
                                              ModuleLookup lookup) {
    std::map<std::string, ProcAddress> procs;
    for (const char* name : names) procs[name] = lookup(name);
    return procs;
}

}  // namespace

void AddRealPcSupport(PlatformDouble& platform) {
    using namespace pcsupport;
    std::map<std::string, ProcAddress> router = Procedures(kRouterProcedures, LookupRouterProcedure);
    // merge() moves over only names not yet present, so on a duplicate the basic router entry
    // stays.
    router.merge(Procedures(kExtendedRouterProcedures, LookupRouterProcedure));
    platform.AddModule(kRouterModule, router);
    platform.AddModule(kTransformModule,
                       Procedures(kTransformProcedures, LookupTransformProcedure));
    // Both transform modules offer the same procedure names; only the lookup function differs.
    platform.AddModule(kNsTransformModule,
                       Procedures(kTransformProcedures, LookupNsTransformProcedure));
}

}  // namespace vxfrpcs::test
