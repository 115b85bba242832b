// vxfr host init|create|describe|drop|demo: managing a host system's database (SQLite file or
// PostgreSQL database) through the host's catalog API.
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "copybook_fields.h"
#include "demo_host.h"
#include "visible_text.h"

#include "hostdb/host_database.h"
#include "hostdb/engine_table.h"

namespace vxfr {

namespace {

using namespace vxfrpcs::hostdb;

// Carries out the host subcommands on one host system's database. RunHost chooses how to open the
// database by the system's engine, ends there for init, and otherwise hands the open HostDatabase
// to the function for the command. The steps that can fail print their own message on stderr and
// return an exit status, so a caller only passes a nonzero status on; this relies on kExitOk being
// 0.
int Fail(const std::string& what, const HostError& error) {
    std::fprintf(stderr, "vxfr: host %s: %s\n", what.c_str(), error.text.c_str());
    return kExitError;
}

int Open(const std::string& path, std::unique_ptr<HostDatabase>& database) {
    if (HostError error = HostDatabase::Open(path, database)) {
        std::fprintf(stderr, "vxfr: host database %s: %s (vxfr host init creates it)\n", path.c_str(),
                     error.text.c_str());
        return kExitError;
    }
    return kExitOk;
}

// A copybook's field shows its positive sign and the COBOL item it holds.
std::string DescribedField(const HostField& field) {
    std::string line = FormatFieldSpec(field);
    // The sign is added for the reader only. ListFieldTypes prints the bare FormatFieldSpec text
    // instead, because its lines are meant to be given back to host create --fields.
    if (field.positiveSign != kPreferredPositiveSign) line += "  signed (positive sign C)";
    if (!field.text.empty()) line += "  " + field.text;
    return line;
}

const char* KindName(FileType type) { return type == FileType::Source ? "source" : "data"; }

// The reference decides what is shown: with a slash one file with its fields and members, a bare
// name the files of that library, and an empty reference the files of every library.
int Describe(HostDatabase& database, const std::string& reference) {
    std::vector<std::string> libraries;
    if (reference.find('/') != std::string::npos) {
        FileInfo info;
        if (HostError error = database.Describe(reference, info)) return Fail("describe", error);
        // A CCSID of 0 is left out of the line instead of being shown as a number.
        std::string ccsid = info.ccsid == 0 ? "" : "  ccsid " + std::to_string(info.ccsid);
        // File and member texts are whatever a send gave them.
        const HighControls high = HighControlsOfLocale();
        std::printf("%s/%s  %s file  authority %s%s%s%s\n", info.library.c_str(), info.name.c_str(),
                    KindName(info.type), AuthorityName(info.authority), ccsid.c_str(),
                    info.text.empty() ? "" : "  ", VisibleText(info.text, high).c_str());
        for (const HostField& field : info.fields) std::printf("  %s\n", DescribedField(field).c_str());
        for (const MemberInfo& member : info.members)
            std::printf("  member %s  %lld records%s%s\n", member.name.c_str(),
                        static_cast<long long>(member.records), member.text.empty() ? "" : "  ",
                        VisibleText(member.text, high).c_str());
        return kExitOk;
    }
    if (reference.empty()) {
        if (HostError error = database.ListLibraries(libraries)) return Fail("describe", error);
    } else {
        libraries.push_back(reference);
    }
    for (const std::string& library : libraries) {
        std::vector<std::string> files;
        // A failure ends the command here, with the libraries before it already printed.
        if (HostError error = database.ListFiles(library, files)) return Fail("describe", error);
        std::printf("%s/\n", library.c_str());
        for (const std::string& file : files) std::printf("%s/%s\n", library.c_str(), file.c_str());
    }
    return kExitOk;
}

// list --fields --long: one field a line, spelt as host create --fields takes it.
int ListFieldTypes(HostDatabase& database, const std::string& reference) {
    FileInfo info;
    if (HostError error = database.Describe(reference, info)) return Fail("list", error);
    for (const HostField& field : info.fields) std::printf("%s\n", FormatFieldSpec(field).c_str());
    return kExitOk;
}

// Makes the library if needed and then one file in it, either a source file with a record length
// or a data file with fields. Text and CCSID are set before the two part, as both kinds take them.
int Create(HostDatabase& database, const Invocation& invocation) {
    FileReference reference;
    if (HostError error = ParseFileReference(invocation.reference, reference)) return Fail("create", error);
    // A name without a library parses without error, but none is assumed here, so it ends as a
    // usage error.
    if (reference.library.empty()) {
        std::fprintf(stderr, "vxfr: host create wants LIB/FILE, not '%s'\n", invocation.reference.c_str());
        return kExitUsage;
    }
    HostError library = database.CreateLibrary(reference.library);
    // The library is created on each call, so a first file needs no separate command for it; that
    // it exists already is therefore no error. It also remains when the file itself is then
    // refused, for instance for want of a field list.
    if (library && library.code != kHostAlreadyExists) return Fail("create", library);
    CreateFileOptions options;
    options.text = invocation.fileText;
    options.ccsid = static_cast<uint16_t>(invocation.fileCcsid);
    // Source files return from this branch, so a field list or copybook plays no part for them.
    if (invocation.sourceFile) {
        if (HostError error = database.CreateSourceFile(reference.library, reference.file,
                                                        invocation.recordLength, options))
            return Fail("create", error);
        return kExitOk;
    }
    std::vector<HostField> fields;
    // A copybook is looked at first, and the field list counts only without one. With neither,
    // there is nothing to build the record from and the command is a usage error.
    if (!invocation.copybook.empty()) {
        if (int status = CopybookHostFields(invocation, fields)) return status;
    } else if (invocation.fieldList.empty()) {
        std::fprintf(stderr, "vxfr: host create of a data file wants --fields LIST or --copybook FILE\n");
        return kExitUsage;
    } else if (HostError error = ParseFieldSpecs(invocation.fieldList, fields)) {
        return Fail("create", error);
    }
    if (HostError error = database.CreateDataFile(reference.library, reference.file, fields, options))
        return Fail("create", error);
    return kExitOk;
}

int Init(const std::string& path, bool quiet) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent path and needs no folder. The result in ec is not
    // examined; a folder that could not be made shows up when the database is created in it.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::unique_ptr<HostDatabase> database;
    if (HostError error = HostDatabase::Create(path, database)) return Fail("init", error);
    if (!quiet) std::fprintf(stderr, "vxfr: created the host database %s\n", path.c_str());
    return kExitOk;
}

}  // namespace

// Both routes below leave for init before the commands are told apart, so from there on the
// database is open and the command is another one.
int RunHost(const Invocation& invocation, const HostSystemEntry& system) {
    const std::string& command = invocation.hostCommand;
    std::unique_ptr<HostDatabase> database;
    const EngineKind* engine = FindEngine(system.engine);
    // An engine name that FindEngine does not know gives null and takes the file route, the same
    // as an engine whose place is a file.
    if (engine && engine->place == EnginePlace::ConnectionString) {
        // The database exists on the server; init makes the host's catalog in it.
        if (HostError error = HostDatabase::Open(EngineConfigOf(system), command == "init", database)) {
            return Fail(command, error);
        }
        if (command == "init") return kExitOk;
    } else {
        const std::string& hostDb = system.database;
        if (command == "init") return Init(hostDb, false);
        std::error_code ec;
        // demo works without an earlier init by making a missing database itself, while the other
        // commands need one that exists. With ec given, a path that cannot be examined counts as
        // missing instead of throwing.
        if (command == "demo" && !std::filesystem::exists(hostDb, ec)) {
            if (int status = Init(hostDb, false)) return status;
        }
        // The handle Init used was closed when it returned, so a database just made for demo is
        // opened again here.
        if (int status = Open(hostDb, database)) return status;
    }
    if (command == "describe") return Describe(*database, invocation.reference);
    if (command == "fields") return ListFieldTypes(*database, invocation.reference);
    if (command == "create") return Create(*database, invocation);
    if (command == "drop") {
        if (HostError error = database->Drop(invocation.reference)) return Fail("drop", error);
        return kExitOk;
    }
    // Whatever command was not matched above ends up here and creates the demo library, so a new
    // subcommand needs its branch before this point.
    std::string error;
    if (!CreateDemoLibrary(*database, error)) {
        std::fprintf(stderr, "vxfr: host demo: %s\n", error.c_str());
        return kExitError;
    }
    // `vxfr list DEMO/` shows what is in it.
    std::fprintf(stderr, "vxfr: created the DEMO library in %s\n",
                 ShownPlace(system.engine, system.database, system.conninfo).c_str());
    return kExitOk;
}

}  // namespace vxfr
