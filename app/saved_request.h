// Saved transfer requests: a receive or send written to TOML by --save, and read back by vxfr run
// from a file or from the profile's [jobs.NAME]. The file holds the direction, the host system,
// the host and PC files and every setting that differs from its default; never a password (a
// system is saved by its name, its connection stays in the profile).
#pragma once

#include <string>
#include <toml++/toml.h>

#include "command_line.h"

namespace vxfr {

// Reads one request from its table; false with a one-line reason naming `where`.
bool ReadSavedRequest(const toml::table& table, const std::string& where, SavedRequest& request,
                      std::string& error);
bool LoadSavedRequest(const std::string& path, SavedRequest& request, std::string& error);

// Writes the request of a receive or send with the settings it built; false with a reason.
bool SaveRequest(const std::string& path, const Invocation& invocation, const Settings& settings,
                 std::string& error);

// What vxfr run JOB stands for: a file of that name, else the profile's [jobs.JOB]. The request
// takes the place of the command; run's own --set and global options stay and come after.
bool ResolveJob(const std::string& job, const Profile& profile, Invocation& invocation,
                std::string& error);

}  // namespace vxfr
