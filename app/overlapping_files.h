// The files a run writes besides its PC file (the error file, the saved request, a receive's
// description file) must not be a file the run reads or keeps: writing them would destroy it.
#pragma once

#include <string>

#include "command_line.h"
#include "settings.h"

namespace vxfr {

// False with a reason when the error file or saved request is the PC file, its description
// file or the host database (the same file under any name: links and hard links too), or a
// receive's description file is its PC file or the host database.
bool RefuseOverlappingFiles(const Invocation& invocation, const Settings& settings,
                            const std::string& hostDb, std::string& error);

}  // namespace vxfr
