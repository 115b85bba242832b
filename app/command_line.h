// The command line of vxfr: subcommands list, receive, show, send, host and settings, each with
// --help; global options; a named option for every setting and --set NUMBER=VALUE. Parsing only
// collects texts; their values are checked when the settings are built.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "profile.h"

namespace vxfr {

struct Invocation {
    std::string command;      // list, receive, show, send, host, settings (run: its request's)
    std::string hostCommand;  // init, create, describe, drop, demo
    // Global options.
    std::string profilePath;
    std::string systemName;
    std::string hostDb;
    bool assumeYes = false;
    bool progress = false;
    int ccsid = 0;            // --ccsid: the default host system's CCSID (0: the profile's or 37)
    // Settings given by their named options, in table order, and by --set, in command-line order.
    std::vector<SettingAssignment> options;
    std::vector<std::string> sets;
    // Arguments of the commands.
    bool fields = false;
    std::string pattern;
    std::string hostFile;
    std::string pcFile;
    std::string reference;  // host create / describe / drop
    std::string fieldList;  // host create --fields
    std::string fileText;   // host create --text
    bool sourceFile = false;
    int recordLength = 92;
    int fileCcsid = 0;      // host create --ccsid (0: the host system's)
    std::string copybook;          // host create --copybook
    std::string copybookRecord;    // --record: its 01 item
    std::vector<std::string> copybookRedefines;  // --redefine: the REDEFINES forms to take
    std::string copybookMapping;   // --mapping: the host names' file (default: COPYBOOK.map)
    bool copybookFreeForm = false; // --free-form
    std::string errorsFile;  // send --errors
    int maxErrors = 65535;   // send --max-errors
    std::vector<std::string> segments;  // send --segment FIELD=VALUE:LIB/FILE
    std::string saveFile;    // receive and send --save
    std::string job;         // run JOB
    std::string outputType;  // a type vxfr writes (receive: xlsx, jsonl) or reads (send: xlsx) itself
    std::string sheet;       // send --sheet: the workbook's sheet (empty: the first)
};

// Parses argv. Returns -1 to go on; otherwise the exit status: 0 when help or the version was
// printed (on stdout), 2 after a usage error (one line on stderr).
int ParseCommandLine(int argc, const char* const* argv, Invocation& invocation);

// The settings of a run: defaults, then the profile's [defaults], the chosen system's own, the
// command's values (PC and host file, output), the named options, and --set last.
bool BuildSettings(const Invocation& invocation, const Profile& profile, Settings& settings,
                   std::string& error);

}  // namespace vxfr
