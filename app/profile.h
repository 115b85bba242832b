// The TOML profile: defaults for the settings, the default host database, and named host systems
// ([systems.NAME] with engine, database and settings of their own), and how its values and the
// command line's become the settings a run uses.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hostdb/host_engine.h"
#include "settings.h"

namespace vxfr {

// A setting as written in a profile or on a command line: a name or number, and its value text.
using SettingAssignment = std::pair<std::string, std::string>;

// Bounds of a host system's queries; a query past one is refused with a host message.
struct QueryLimitEntry {
    int64_t timeSeconds = 3600;   // query-time-limit
    int64_t memoryMegabytes = 512;  // query-memory-limit: the largest value a query builds
    int64_t lockWaitSeconds = 600;  // lock-wait-limit: the wait for a host file another transfer holds
};

struct HostSystemEntry {
    std::string engine = "sqlite";
    std::string database;  // relative paths are taken from the profile's folder
    std::string conninfo;  // postgresql: libpq connection string (never shown: see MaskedConninfo);
                           // odbc: its `connection` (never shown: see MaskedConnection)
    std::string dialect;   // odbc: generic, postgresql, sqlite or ibmi; empty: from the source
    int textLength = 0;    // odbc: text-length, the length of text columns without one
    QueryLimitEntry limits;
    int ccsid = 0;         // of its files without their own; 0: 37
    std::vector<SettingAssignment> settings;
};

// How the host opens a system's database directly (host commands, raw records): its engine,
// place, and an ODBC system's dialect and text length, as the transfers take them.
vxfrpcs::hostdb::EngineConfig EngineConfigOf(const HostSystemEntry& system);

// A saved transfer request (vxfr receive|send ... --save FILE, or [jobs.NAME] of the profile):
// what vxfr run gives the command line in its place.
struct SavedRequest {
    std::string direction;  // receive or send
    std::string hostFile;
    std::string pcFile;
    std::string system;     // --system
    std::string hostDb;     // --host-db
    std::string errorsFile; // send --errors
    int maxErrors = 65535;  // send --max-errors
    std::vector<std::string> segments;  // send --segment
    bool classicForms = false;  // forms = "classic" (made under --classic)
    std::vector<SettingAssignment> settings;  // by name, every one that differs from its default
};

struct Profile {
    std::string path;    // empty: no profile was read
    std::string hostDb;  // database of the default host system
    QueryLimitEntry limits;  // of the default host system, and of a [systems.NAME] without its own
    int hostCcsid = 0;   // its CCSID ([host] ccsid); 0: 37
    bool classicForms = false;  // forms = "classic": the library's historic text forms
    std::vector<SettingAssignment> defaults;
    std::map<std::string, HostSystemEntry> systems;
    std::map<std::string, SavedRequest> jobs;
};

// The profile vxfr reads without --profile: $VXFR_PROFILE, else
// ${XDG_CONFIG_HOME:-~/.config}/vxfr/profile.toml when it exists; empty when there is none.
std::string DefaultProfilePath();
// The default host database: ${XDG_DATA_HOME:-~/.local/share}/vxfr/host.db.
std::string DefaultHostDatabase();

// Reads a profile; false with a one-line reason (file, line and what is wrong).
bool LoadProfile(const std::string& path, Profile& profile, std::string& error);

// Applies "name or number" = value pairs; false with a one-line reason on the first bad one.
bool ApplyAssignments(const std::vector<SettingAssignment>& assignments, SettingSource source,
                      Settings& settings, std::string& error);
// Splits "NUMBER=VALUE" (a name is accepted for the number too).
bool SplitAssignment(const std::string& text, SettingAssignment& assignment, std::string& error);

}  // namespace vxfr
