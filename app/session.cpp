// The life of a run: services in, client out, and the exit status.
#include "session.h"

#include "hostdb/query_cancel.h"
#include "vxfrpcs/host_services.h"

namespace vxfr {

Session::Session(Settings& settings, const TerminalOptions& options)
    : settings_(settings), host_(settings, options) {}

Session::~Session() {
    WatchForCancel(nullptr);
    if (client_) DELETEVXFRPCSCLIENT(client_);
    // A transfer that stopped early (a PC file that cannot be written, say) may leave its
    // conversation reading ahead: it ends here, before the process's static objects do.
    EndHostLink();
    vxfrpcs::InstallHostServices(nullptr);
}

bool Session::Start(const Profile& profile, const std::string& hostDb, std::string& error) {
    if (!ConfigureHostLink(profile, hostDb, settings_, error)) return false;
    vxfrpcs::InstallHostServices(&host_);
    client_ = NEWVXFRPCSCLIENT(TerminalHost::kConnection);
    if (!client_) {
        error = "the transfer client could not be created";
        return false;
    }
    host_.SetClient(client_);
    WatchForCancel(&host_);
    return true;
}

int Session::ExitStatus() const {
    const TransferOutcome& outcome = host_.Outcome();
    if (outcome.cancelled) return kExitCancelled;
    return outcome.Failed() ? kExitError : kExitOk;
}

}  // namespace vxfr
