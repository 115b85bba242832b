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

int Run(int argc, const char* const* argv) {
    Invocation invocation;
    if (int status = ParseCommandLine(argc, argv, invocation); status >= 0) return status;

    Profile profile;
    std::string error;
    std::string profilePath = invocation.profilePath.empty() ? DefaultProfilePath() : invocation.profilePath;
    if (!profilePath.empty() && !LoadProfile(profilePath, profile, error)) {
        std::fprintf(stderr, "vxfr: %s\n", error.c_str());
        return kExitUsage;
    }
    if (invocation.command == "run" && !ResolveJob(invocation.job, profile, invocation, error)) {
        std::fprintf(stderr, "vxfr: %s\n", error.c_str());
        return kExitUsage;
    }
    TakeOutputType(invocation);
    if (!invocation.systemName.empty() && !profile.systems.empty() &&
        !profile.systems.count(invocation.systemName)) {
        std::fprintf(stderr, "vxfr: the profile has no [systems.%s]\n", invocation.systemName.c_str());
        return kExitUsage;
    }
    if (invocation.ccsid != 0) {
        // --ccsid is the CCSID of the host system in use: the named one, else the default.
        auto it = profile.systems.find(invocation.systemName);
        (it != profile.systems.end() ? it->second.ccsid : profile.hostCcsid) = invocation.ccsid;
    }
    Settings settings;
    if (!BuildSettings(invocation, profile, settings, error) || !CheckHostNames(invocation, settings, error)) {
        std::fprintf(stderr, "vxfr: %s\n", error.c_str());
        return kExitUsage;
    }
    std::string hostDb = !invocation.hostDb.empty() ? invocation.hostDb
                         : !profile.hostDb.empty()  ? profile.hostDb
                                                    : DefaultHostDatabase();
    if (!RefuseOverlappingFiles(invocation, settings, hostDb, error)) {
        std::fprintf(stderr, "vxfr: %s\n", error.c_str());
        return kExitUsage;
    }
    if (!invocation.saveFile.empty() && !SaveRequest(invocation.saveFile, invocation, settings, error)) {
        std::fprintf(stderr, "vxfr: %s\n", error.c_str());
        return kExitError;
    }
    bool tableSend = invocation.command == "send" && !invocation.outputType.empty();
    if (!invocation.outputType.empty() &&
        !(tableSend ? SetTableSend(invocation, settings, error) : SetTableReceive(invocation, settings, error))) {
        std::fprintf(stderr, "vxfr: %s\n", error.c_str());
        return kExitUsage;
    }
    SetWorkbookWriter(WriteWorkbook);
    if (invocation.command == "settings") return RunSettings(settings, profile);
    // The host commands manage the database of the system they name.
    HostSystemEntry system;
    system.database = hostDb;
    if (auto it = profile.systems.find(invocation.systemName); it != profile.systems.end()) system = it->second;
    if (invocation.command == "host") return RunHost(invocation, system);
    if (!CheckRawFraming(invocation, settings, error)) {
        std::fprintf(stderr, "vxfr: %s\n", error.c_str());
        return kExitUsage;
    }

    std::error_code ec;
    if (settings.Number(kLinkMode) != kLinkModeSample && invocation.systemName.empty() &&
        !std::filesystem::exists(hostDb, ec)) {
        std::fprintf(stderr, "vxfr: there is no host database %s (vxfr host demo or vxfr host init makes one)\n",
                     hostDb.c_str());
        return kExitError;
    }
    TerminalOptions options;
    options.assumeYes = invocation.assumeYes;
    options.forceProgress = invocation.progress;
    options.stderrIsTerminal = ::isatty(STDERR_FILENO) == 1;
    options.interactive = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
    options.stdoutIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    options.highControls = HighControlsOfLocale();
    InstallInterruptHandler();
    ErrorFile errorFile;
    if (!invocation.errorsFile.empty()) {
        if (!errorFile.Open(invocation.errorsFile, error)) {
            std::fprintf(stderr, "vxfr: %s\n", error.c_str());
            return kExitError;
        }
        options.refusedLines = errorFile.Stream();
    }
    Session session(settings, options);
    if (!session.Start(profile, hostDb, error)) {
        std::fprintf(stderr, "vxfr: %s\n", error.c_str());
        return kExitError;
    }
    if (invocation.command == "list") return RunList(session, invocation);
    if (invocation.command == "send" && UsesRawFraming(invocation, settings)) return RunRawSend(session, invocation, settings, system);
    std::string sheetText;
    if (tableSend && !PrepareTableSend(invocation, settings, sheetText, error)) {
        std::fprintf(stderr, "vxfr: %s\n", error.c_str());
        return kExitError;
    }
    int status = RunTransfer(session, invocation);
    if (tableSend) RemoveSheetText(sheetText);
    if (errorFile.Stream()) {
        session.Host().WriteLastRefusal();
        if (!errorFile.Finish(session.Host().LinesBegan(), error)) {
            std::fprintf(stderr, "vxfr: %s\n", error.c_str());
            if (status == kExitOk) status = kExitError;
        }
    }
    session.Host().ReportHeldSignal(HeldSignal());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vxfr: %s\n", e.what());
        return kExitError;
    }
}
