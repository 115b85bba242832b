// Making our PC Support and the host systems known to the library: the modules by their DLL
// names, the default host system at the host database, and every [systems.NAME] of the profile.
#include "record_count.h"
#include "session.h"
#include "terminal_encoding.h"

#include "pcsupport/pc_encodings.h"
#include "hostdb/query_cancel.h"
#include "pcsupport/pcsupport_modules.h"
#include "pcsupport/transfer_function.h"

namespace vxfr {

namespace {
TerminalHost* watched = nullptr;
bool WatchedCancel() { return watched && watched->PollCancel(); }
void WatchedWait(bool waiting) {
    if (watched) watched->ShowHostWaiting(waiting);
}
}  // namespace

void WatchForCancel(TerminalHost* host) {
    watched = host;
    // The first Ctrl-C also stops a statement that the host's database is running.
    vxfrpcs::hostdb::SetCancelCheck(host ? std::function<bool()>(WatchedCancel) : nullptr);
    vxfrpcs::pcsupport::SetWaitNotice(host ? WatchedWait : nullptr);
}

bool ConfigureHostLink(const Profile& profile, const std::string& hostDb, const Settings& settings,
                       std::string& error) {
    namespace pcs = vxfrpcs::pcsupport;
    pcs::RegisterPcSupportModules();
    RegisterCountingTransferModule();
    pcs::SetPcTextIsAscii(settings.Number(kTranslation) != 0);
    auto limited = [](pcs::HostSystemConfig& config, const QueryLimitEntry& limits) {
        config.queryTimeLimit = static_cast<double>(limits.timeSeconds);
        config.queryMemoryLimit = limits.memoryMegabytes << 20;
        config.lockWaitLimit = static_cast<double>(limits.lockWaitSeconds);
    };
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
    limited(defaults, profile.limits);
    defaults.ccsid = static_cast<uint16_t>(profile.hostCcsid);
    if (!pcs::ConfigureHostSystem("", defaults, &error)) return false;
    for (const auto& [name, entry] : profile.systems) {
        pcs::HostSystemConfig config;
        config.engine = entry.engine;
        config.database = entry.database;
        config.conninfo = entry.conninfo;
        config.dialect = entry.dialect;
        config.textLength = static_cast<uint16_t>(entry.textLength);
        limited(config, entry.limits);
        config.ccsid = static_cast<uint16_t>(entry.ccsid);
        std::string reason;
        if (!pcs::ConfigureHostSystem(name, config, &reason)) {
            error = "host system " + name + ": " + reason;
            return false;
        }
    }
    return true;
}

void EndHostLink() { vxfrpcs::pcsupport::ResetHostSystems(); }

}  // namespace vxfr
