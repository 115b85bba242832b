// One run of vxfr against the library: the terminal's services installed, our PC Support and the
// host systems made known, one transfer client for the terminal's connection, and the exit
// status that follows from what the library reported.
#pragma once

#include <memory>
#include <string>

#include "profile.h"
#include "terminal_host.h"

namespace vxfr {

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCancelled = 130;

class Session {
public:
    Session(Settings& settings, const TerminalOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Registers the modules and host systems and creates the client; false with a reason.
    bool Start(const Profile& profile, const std::string& hostDb, std::string& error);

    TerminalHost& Host() { return host_; }
    const vxfr::Settings& TransferSettings() const { return settings_; }
    VxfrClient Client() const { return client_; }
    // 0 clean, 1 an error reported, 130 cancelled.
    int ExitStatus() const;

private:
    Settings& settings_;
    TerminalHost host_;
    VxfrClient client_ = nullptr;
};

// Our PC Support modules and the host systems of the profile (the default one at `hostDb`);
// false with a reason. Without PC Support in the build it only says so when asked to use it.
// Lets the host ask `host` (null: nobody) for a cancel while a query works.
void WatchForCancel(TerminalHost* host);
// Ends every conversation with the host systems and waits for their worker threads.
void EndHostLink();
bool ConfigureHostLink(const Profile& profile, const std::string& hostDb, const Settings& settings,
                       std::string& error);

}  // namespace vxfr
