// Making our PC Support and the host systems known to the library: the modules by their DLL
// names, the default host system at the host database, and every [systems.NAME] of the profile.
#include "session.h"
#include "terminal_encoding.h"

#ifdef VXFR_WITH_PCSUPPORT
#include "pcsupport/pc_encodings.h"
#include "pcsupport/pcsupport_modules.h"
#include "pcsupport/transfer_function.h"
#endif

namespace vxfr {

bool ConfigureHostLink(const Profile& profile, const std::string& hostDb, const Settings& settings,
                       std::string& error) {
#ifdef VXFR_WITH_PCSUPPORT
    namespace pcs = vxfrpcs::pcsupport;
    pcs::RegisterPcSupportModules();
    pcs::RegisterTransferModule();
    pcs::SetPcTextIsAscii(settings.Number(197) != 0);
    // What the user types reaches the host as the same characters, whatever the PC file's
    // encoding; the host's messages come back in it.
    pcs::SetRequestTextEncoding(pcs::PcEncodingNumber(LocaleEncodingName()));
    if (std::string encoding = settings.Text(kPcEncoding); !encoding.empty() && pcs::PcEncodingNumber(encoding) == 0) {
        error = "unknown PC encoding '" + encoding +
                "' (utf-8, cp437, cp850, cp852, cp858, windows-1250 ... windows-1258, iso-8859-1, iso-8859-15)";
        return false;
    }
    pcs::HostSystemConfig defaults;
    defaults.database = hostDb;
    defaults.ccsid = static_cast<uint16_t>(profile.hostCcsid);
    if (!pcs::ConfigureHostSystem("", defaults, &error)) return false;
    for (const auto& [name, entry] : profile.systems) {
        pcs::HostSystemConfig config;
        config.engine = entry.engine;
        config.database = entry.database;
        config.ccsid = static_cast<uint16_t>(entry.ccsid);
        std::string reason;
        if (!pcs::ConfigureHostSystem(name, config, &reason)) {
            error = "host system " + name + ": " + reason;
            return false;
        }
    }
#else
    // Without our PC Support the link start reports the missing modules by itself.
    (void)profile;
    (void)hostDb;
    (void)settings;
    (void)error;
#endif
    return true;
}

}  // namespace vxfr
