// The names of a run checked against the host's name syntax before anything starts: a name
// that is not one is a usage error, as it would carry clauses of its own into a request.
#pragma once

#include <string>

#include "command_line.h"
#include "settings.h"

namespace vxfr {

// False with a one-line reason when the system, the host file, the reference file or (with the
// sample host) the listing pattern of the run is not a host name.
bool CheckHostNames(const Invocation& invocation, const Settings& settings, std::string& error);

}  // namespace vxfr
