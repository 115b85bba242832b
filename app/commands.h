// The subcommands of vxfr. Each returns the exit status; data goes to stdout, messages to stderr.
#pragma once

#include "command_line.h"
#include "session.h"

namespace vxfr {

int RunList(Session& session, const Invocation& invocation);
// receive and show (direction 0), send (direction 1).
int RunTransfer(Session& session, const Invocation& invocation);
int RunSettings(const Settings& settings, const Profile& profile);
int RunHost(const Invocation& invocation, const std::string& hostDb);

}  // namespace vxfr
