// vxfr: parse the command line, build the settings, run the command, exit with its status.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <unistd.h>

#include "commands.h"
#include "error_file.h"
#include "overlapping_files.h"
#include "host_name_check.h"
#include "interrupt.h"
#include "raw_records.h"
#include "saved_request.h"
#include "table_input.h"
#include "table_output.h"
#include "workbook_writer.h"

using namespace vxfr;

namespace {

// Runs one vxfr command in stages: PrepareRun parses and checks the invocation, profile and
// settings, RunWithoutSession takes the commands that need no transfer client, and RunInSession
// does the rest. The first two return either an exit status, which ends the run, or kGoOn, which
// no exit status may equal. The order matters: the host commands come before the test that a host
// database exists, since they can make one. Refuse prints an error as one line and hands back the
// status to return.
constexpr int kGoOn = -1;  // a step that leaves the run to the next

int Refuse(int status, const std::string& error) {
    std::fprintf(stderr, "vxfr: %s\n", error.c_str());
    return status;
}

// The command line, the profile and the settings of the run, checked before anything is done.
int PrepareRun(int argc, const char* const* argv, Invocation& invocation, Profile& profile, Settings& settings,
               std::string& hostDb) {
    // The parser reports by sign: a status of 0 or more ends the run with that status, a negative
    // one lets it go on.
    if (int status = ParseCommandLine(argc, argv, invocation); status >= 0) return status;
    std::string error;
    std::string profilePath = invocation.profilePath.empty() ? DefaultProfilePath() : invocation.profilePath;
    if (!profilePath.empty() && !LoadProfile(profilePath, profile, error)) return Refuse(kExitUsage, error);
    if (invocation.command == "run" && !ResolveJob(invocation.job, profile, invocation, error)) {
        return Refuse(kExitUsage, error);
    }
    TakeOutputType(invocation);
    if (!invocation.systemName.empty() && !profile.systems.empty() &&
        !profile.systems.count(invocation.systemName)) {
        return Refuse(kExitUsage, "the profile has no [systems." + invocation.systemName + "]");
    }
    // This must come before BuildSettings, which reads the profile changed here. The conditional
    // yields a reference, so the assignment changes the profile itself. A profile without any
    // systems does not refuse a named system, and --ccsid then sets the default hostCcsid.
    if (invocation.ccsid != 0) {
        // --ccsid is the CCSID of the host system in use: the named one, else the default.
        auto it = profile.systems.find(invocation.systemName);
        (it != profile.systems.end() ? it->second.ccsid : profile.hostCcsid) = invocation.ccsid;
    }
    if (!BuildSettings(invocation, profile, settings, error) || !CheckHostNames(invocation, settings, error)) {
        return Refuse(kExitUsage, error);
    }
    hostDb = !invocation.hostDb.empty() ? invocation.hostDb
             : !profile.hostDb.empty()  ? profile.hostDb
                                        : DefaultHostDatabase();
    if (!RefuseOverlappingFiles(invocation, settings, hostDb, error)) return Refuse(kExitUsage, error);
    // Saved before the table step below, so SaveRequest sees the settings without what
    // SetTableSend or SetTableReceive does to them. A failed save is an error of the run, not of
    // usage.
    if (!invocation.saveFile.empty() && !SaveRequest(invocation.saveFile, invocation, settings, error)) {
        return Refuse(kExitError, error);
    }
    bool tableSend = invocation.command == "send" && !invocation.outputType.empty();
    if (!invocation.outputType.empty() &&
        !(tableSend ? SetTableSend(invocation, settings, error) : SetTableReceive(invocation, settings, error))) {
        return Refuse(kExitUsage, error);
    }
    return kGoOn;
}

// The commands that need no transfer client: settings, host, list --fields --long.
int RunWithoutSession(const Invocation& invocation, const Profile& profile, const Settings& settings,
                      const HostSystemEntry& system) {
    if (invocation.command == "settings") return RunSettings(settings, profile);
    if (invocation.command == "host") return RunHost(invocation, system);
    // list --fields --long reads the field types from the host's catalog, as host describe does.
    if (invocation.command == "list" && invocation.longListing) {
        if (settings.Number(kLinkMode) == kLinkModeSample) {
            return Refuse(kExitUsage, "list --long needs a host system with a catalog; the sample host lists names only");
        }
        // The invocation is const, so a copy is turned into the host command "fields" with the
        // listing pattern as its reference.
        Invocation fields = invocation;
        fields.hostCommand = "fields";
        fields.reference = invocation.pattern;
        return RunHost(fields, system);
    }
    return kGoOn;
}

TerminalOptions OptionsOf(const Invocation& invocation) {
    TerminalOptions options;
    options.assumeYes = invocation.assumeYes;
    options.forceProgress = invocation.progress;
    options.sending = invocation.command == "send";
    options.stderrIsTerminal = ::isatty(STDERR_FILENO) == 1;
    // Both ends must be terminals: with stdout sent to a file this is false, while
    // stderrIsTerminal can still be true.
    options.interactive = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
    options.stdoutIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    options.highControls = HighControlsOfLocale();
    return options;
}

// list, receive, show and send: one session with its transfer client, and the error file of a send.
int RunInSession(const Invocation& invocation, const Profile& profile, Settings& settings, const std::string& hostDb,
                 const HostSystemEntry& system) {
    std::string error;
    TerminalOptions options = OptionsOf(invocation);
    // Installed before the session starts, so a first Ctrl-C during Start is counted instead of
    // ending the process.
    InstallInterruptHandler();
    // Declared before the session, so that the stream lent to it through the options is destroyed
    // after it.
    ErrorFile errorFile;
    if (!invocation.errorsFile.empty()) {
        if (!errorFile.Open(invocation.errorsFile, error)) return Refuse(kExitError, error);
        options.refusedLines = errorFile.Stream();
    }
    Session session(settings, options);
    if (!session.Start(profile, hostDb, error)) return Refuse(kExitError, error);
    if (invocation.command == "list") return RunList(session, invocation);
    if (invocation.command == "send" && UsesRawFraming(invocation, settings)) return RunRawSend(session, invocation, settings, system);
    const bool tableSend = invocation.command == "send" && !invocation.outputType.empty();
    std::string sheetText;
    if (tableSend && !PrepareTableSend(invocation, settings, sheetText, error)) return Refuse(kExitError, error);
    int status = RunTransfer(session, invocation);
    if (tableSend) RemoveSheetText(sheetText);
    if (errorFile.Stream()) {
        session.Host().WriteLastRefusal();
        if (!errorFile.Finish(session.Host().LinesBegan(), error)) {
            std::fprintf(stderr, "vxfr: %s\n", error.c_str());
            // A failing error file only spoils a good status; a status the transfer already set to
            // something else is kept.
            if (status == kExitOk) status = kExitError;
        }
    }
    session.Host().ReportHeldSignal(HeldSignal());
    return status;
}

int Run(int argc, const char* const* argv) {
    Invocation invocation;
    Profile profile;
    Settings settings;
    std::string hostDb, error;
    if (int status = PrepareRun(argc, argv, invocation, profile, settings, hostDb); status != kGoOn) return status;
    SetWorkbookWriter(WriteWorkbook);
    // The host commands manage the database of the system they name.
    HostSystemEntry system;
    system.database = hostDb;
    // The entry is replaced as a whole, database included, so hostDb stays in it only when the
    // profile lacks the named system.
    if (auto it = profile.systems.find(invocation.systemName); it != profile.systems.end()) system = it->second;
    if (int status = RunWithoutSession(invocation, profile, settings, system); status != kGoOn) return status;
    if (!CheckRawFraming(invocation, settings, error)) return Refuse(kExitUsage, error);
    std::error_code ec;
    // Only a run on the default database is tested here. With the error code argument exists does
    // not throw, and a path that cannot be examined counts as absent.
    if (settings.Number(kLinkMode) != kLinkModeSample && invocation.systemName.empty() &&
        !std::filesystem::exists(hostDb, ec)) {
        return Refuse(kExitError, "there is no host database " + hostDb + " (vxfr host demo or vxfr host init makes one)");
    }
    return RunInSession(invocation, profile, settings, hostDb, system);
}

}  // namespace

int main(int argc, char** argv) {
    // Catching here also makes sure the stack unwinds, so the destructors of the session and the
    // error file run before the process exits.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vxfr: %s\n", e.what());
        return kExitError;
    }
}
