// A host system: its catalog of libraries, physical files (data files with their fields, source
// files), members and records, kept by an engine (host_engine.h). This is the management API of
// the host commands; the transfer function reaches the same database through a conversation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/host_error.h"
#include "hostdb/host_field.h"

namespace vxfrpcs::hostdb {

enum class FileType : uint8_t { Data = 0, Source = 1 };
enum class PublicAuthority : uint8_t { All = 0, Read = 2, ReadWrite = 3, None = 1 };
const char* AuthorityName(PublicAuthority authority);  // "ALL", "READ", "READ/WRITE", "NONE"

struct MemberInfo {
    std::string name;
    std::string text;
    int64_t records = 0;
};

struct FileInfo {
    int64_t id = 0;
    std::string library;
    std::string name;
    FileType type = FileType::Data;
    PublicAuthority authority = PublicAuthority::All;
    std::string text;
    std::vector<HostField> fields;
    std::vector<MemberInfo> members;  // in creation order; the first is the default member
    uint16_t ccsid = 0;               // the file's own CCSID; 0: the host system's
};

struct CreateFileOptions {
    PublicAuthority authority = PublicAuthority::All;
    std::string text;
    std::string firstMember;  // empty: the member takes the file's name
    std::string memberText;
    uint16_t ccsid = 0;  // 0: the file takes the host system's CCSID
};

// Values of one row as texts, in field order:
//   character: the text (UTF-8; trailing blanks are not kept); hex: 2 digits a byte;
//   binary, zoned, packed: a number ("-12.50", "+3", "7"); date "YYYY-MM-DD"; time "HH:MM:SS";
//   timestamp "YYYY-MM-DD HH:MM:SS.ffffff" or "YYYY-MM-DD-HH.MM.SS.ffffff"; an empty date or
//   time value is kept as no value (it reads as blanks).
using RowValues = std::vector<std::string>;

class HostEngine;
struct EngineConfig;

class HostDatabase {
public:
    // Creates a new, empty SQLite host system in a file that does not exist yet.
    static HostError Create(const std::string& path, std::unique_ptr<HostDatabase>& database);
    // Opens an existing SQLite host system; refuses a file that is not one.
    static HostError Open(const std::string& path, std::unique_ptr<HostDatabase>& database);
    // Opens the host system of any engine (`create`: as OpenEngine).
    static HostError Open(const EngineConfig& config, bool create, std::unique_ptr<HostDatabase>& database);
    ~HostDatabase();
    HostDatabase(const HostDatabase&) = delete;
    HostDatabase& operator=(const HostDatabase&) = delete;

    HostError CreateLibrary(std::string_view library, std::string_view text = {});
    HostError CreateDataFile(std::string_view library, std::string_view file,
                             const std::vector<HostField>& fields,
                             const CreateFileOptions& options = {});
    HostError CreateSourceFile(std::string_view library, std::string_view file, int recordLength,
                               const CreateFileOptions& options = {});
    HostError CreateMember(std::string_view fileReference, std::string_view text = {});

    HostError ListLibraries(std::vector<std::string>& libraries);
    HostError ListFiles(std::string_view library, std::vector<std::string>& files);
    // "LIB/FILE" (or "FILE" when only one library has it); a member part is ignored.
    HostError Describe(std::string_view fileReference, FileInfo& info);

    // Drops "LIB" (with its files), "LIB/FILE" or "LIB/FILE(MBR)".
    HostError Drop(std::string_view reference);

    // Appends rows to a member ("LIB/FILE(MBR)", or the first member), in one transaction.
    HostError InsertRows(std::string_view fileReference, const std::vector<RowValues>& rows);
    // Reads a member's rows back as texts in the form InsertRows takes.
    HostError ReadRows(std::string_view fileReference, std::vector<RowValues>& rows);

    HostEngine& engine() const { return *engine_; }

private:
    explicit HostDatabase(std::unique_ptr<HostEngine> engine);
    std::unique_ptr<HostEngine> engine_;
};

}  // namespace vxfrpcs::hostdb
