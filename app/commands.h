// The subcommands of vxfr. Each returns the exit status; data goes to stdout, messages to stderr.
#pragma once

#include "command_line.h"
#include "session.h"

namespace vxfr {

int RunList(Session& session, const Invocation& invocation);
// receive and show (direction 0), send (direction 1).
int RunTransfer(Session& session, const Invocation& invocation);
// A send of framed host records (record-format, --segment, blank-numbers): checked whole first,
// then one transfer per host file.
int RunRawSend(Session& session, const Invocation& invocation, Settings& settings, const HostSystemEntry& system);
int RunSettings(const Settings& settings, const Profile& profile);
// The host commands on the system's database: an SQLite file, or a PostgreSQL database.
int RunHost(const Invocation& invocation, const HostSystemEntry& system);

}  // namespace vxfr
