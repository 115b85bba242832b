// The host commands' API over a host system's engine: create and open, libraries, files,
// members, descriptions, removal, and rows in and out as texts.
#include "hostdb/host_database.h"

#include "codec/host_charset.h"
#include "hostdb/engine_table.h"
#include "hostdb/host_engine.h"

namespace vxfrpcs::hostdb {
namespace {

// On success the normalized name is left in `upper`, and callers pass that form on rather than
// what was typed. `what` only goes into the refusal, as in "is not a library name".
HostError NeedName(std::string_view name, const char* what, std::string& upper) {
    if (!NormalizeName(name, upper)) {
        return Refuse(kHostMalformed, "\"" + std::string(name) + "\" is not a " + what + " name (" + kNameRule + ").");
    }
    return {};
}

// A transaction of the engine that rolls back unless committed.
class EngineTransaction {
public:
    // Constructing the guard starts nothing; the transaction opens with Begin. The engine is held
    // by reference and must outlive the guard.
    explicit EngineTransaction(HostEngine& engine) : engine_(engine) {}
    ~EngineTransaction() {
        // This is what makes the early returns between Begin and Commit safe to write: leaving the
        // scope undoes the work so far. After a failed Begin `open_` is still false, so no
        // rollback is sent for a transaction that never started.
        if (open_) engine_.Rollback();
    }
    HostError Begin() {
        HostError error = engine_.Begin();
        open_ = !error;
        return error;
    }
    HostError Commit() {
        // Cleared before the engine commits, so the destructor does not roll back a second time. A
        // failed commit is rolled back right here, and the caller gets the commit's error.
        open_ = false;
        HostError error = engine_.Commit();
        if (error) engine_.Rollback();
        return error;
    }

private:
    HostEngine& engine_;
    bool open_ = false;
};

// Names, fields and CCSID are checked before the transaction opens, so a malformed request changes
// nothing. The file and its first member are then created in one transaction: if the member fails,
// the file goes too.
HostError CreateFile(HostEngine& engine, std::string_view library, std::string_view file, FileType type,
                     const std::vector<HostField>& fields, const CreateFileOptions& options) {
    std::string libraryName, fileName, memberName;
    if (HostError error = NeedName(library, "library", libraryName)) return error;
    if (HostError error = NeedName(file, "file", fileName)) return error;
    // Without a first member name the member takes the file's name: file ORDERS gets a member
    // ORDERS.
    if (HostError error = NeedName(options.firstMember.empty() ? file : options.firstMember, "member", memberName)) return error;
    if (fields.empty()) return Refuse(kHostMalformed, "A data file needs at least one field.");
    for (const HostField& field : fields) {
        if (HostError error = ValidateField(field)) return error;
    }
    // A CCSID of 0 skips this lookup and is handed to the engine as it is.
    if (options.ccsid != 0 && !codec::HostCharset::For(options.ccsid)) {
        return Refuse(kHostInvalidRequest, "CCSID " + std::to_string(options.ccsid) + " is not known to the host.");
    }
    EngineTransaction transaction(engine);
    if (HostError error = transaction.Begin()) return error;
    int64_t fileId = 0, memberId = 0;
    if (HostError error = engine.FindLibrary(libraryName)) return error;
    if (HostError error = engine.CreateFile(libraryName, fileName, type, fields, options.authority, options.text,
                                            options.ccsid, fileId)) {
        // Only the text is replaced, to name library and file; the code stays as the engine gave
        // it, and other errors pass through unchanged.
        if (error.code == kHostAlreadyExists) error.text = "File " + libraryName + "/" + fileName + " already exists.";
        return error;
    }
    // CreateMember takes a FileInfo, so the new file is read back, still inside the transaction.
    // The null pointer means no member id is asked for; the file has no member yet.
    FileInfo created;
    if (HostError error = engine.FindFile({libraryName, fileName, ""}, created, nullptr)) return error;
    if (HostError error = engine.CreateMember(created, memberName, options.memberText, memberId)) return error;
    return transaction.Commit();
}

// The file of a reference and the id of its member (named, or the first).
HostError FindMember(HostEngine& engine, std::string_view fileReference, FileInfo& info, int64_t& memberId) {
    FileReference reference;
    if (HostError error = ParseFileReference(fileReference, reference)) return error;
    if (HostError error = engine.FindFile(reference, info, &memberId)) return error;
    // The engine can find the file, report no error and still leave the member id at 0. That is
    // turned into a refusal here, so callers go on only with a nonzero id.
    if (memberId == 0) return Refuse(kHostNoMember, "Member " + reference.member + " not found.");
    return {};
}

EngineConfig FileConfig(const std::string& path) {
    EngineConfig config;
    config.engine = FileEngine().name;
    config.database = path;
    return config;
}

}  // namespace

// The switch has no default; a value outside the enumeration falls through to the last return and
// reads as NONE.
const char* AuthorityName(PublicAuthority authority) {
    switch (authority) {
        case PublicAuthority::All: return "ALL";
        case PublicAuthority::Read: return "READ";
        case PublicAuthority::ReadWrite: return "READ/WRITE";
        case PublicAuthority::None: return "NONE";
    }
    return "NONE";
}

HostDatabase::HostDatabase(std::unique_ptr<HostEngine> engine) : engine_(std::move(engine)) {}
// Defined where HostEngine is a complete type, which the unique_ptr needs to delete it.
HostDatabase::~HostDatabase() = default;

HostError HostDatabase::Create(const std::string& path, std::unique_ptr<HostDatabase>& database) {
    return Open(FileConfig(path), true, database);
}

HostError HostDatabase::Open(const std::string& path, std::unique_ptr<HostDatabase>& database) {
    return Open(FileConfig(path), false, database);
}

// Both path overloads end here. The caller's old database is released before the new engine opens,
// so on failure the pointer is null rather than still holding the old one.
HostError HostDatabase::Open(const EngineConfig& config, bool create, std::unique_ptr<HostDatabase>& database) {
    database.reset();
    std::unique_ptr<HostEngine> engine;
    if (HostError error = OpenEngine(config, create, engine)) return error;
    database.reset(new HostDatabase(std::move(engine)));
    return {};
}

HostError HostDatabase::CreateLibrary(std::string_view library, std::string_view text) {
    std::string name;
    if (HostError error = NeedName(library, "library", name)) return error;
    return engine_->CreateLibrary(name, text);
}

HostError HostDatabase::CreateDataFile(std::string_view library, std::string_view file,
                                       const std::vector<HostField>& fields,
                                       const CreateFileOptions& options) {
    return CreateFile(*engine_, library, file, FileType::Data, fields, options);
}

HostError HostDatabase::CreateSourceFile(std::string_view library, std::string_view file,
                                         int recordLength, const CreateFileOptions& options) {
    std::vector<HostField> fields;
    // The fields follow from the record length alone, so a length refused here is reported before
    // any fault in the names.
    if (HostError error = SourceFileFields(recordLength, fields)) return error;
    return CreateFile(*engine_, library, file, FileType::Source, fields, options);
}

HostError HostDatabase::CreateMember(std::string_view fileReference, std::string_view text) {
    FileReference reference;
    if (HostError error = ParseFileReference(fileReference, reference)) return error;
    // A new member needs a name of its own: a reference without one, or with the special value for
    // the last member, is refused.
    if (reference.member.empty() || reference.member == kLastMember) {
        return Refuse(kHostMalformed, "Name the member: LIB/FILE(MEMBER).");
    }
    FileInfo info;
    if (HostError error = engine_->FindFile(reference, info, nullptr)) return error;
    int64_t memberId = 0;
    EngineTransaction transaction(*engine_);
    if (HostError error = transaction.Begin()) return error;
    if (HostError error = engine_->CreateMember(info, reference.member, text, memberId)) return error;
    return transaction.Commit();
}

HostError HostDatabase::ListLibraries(std::vector<std::string>& libraries) {
    return engine_->ListLibraries(libraries);
}

// The list is emptied first, so a refused library name does not leave earlier results in it.
HostError HostDatabase::ListFiles(std::string_view library, std::vector<std::string>& files) {
    files.clear();
    std::string name;
    if (HostError error = NeedName(library, "library", name)) return error;
    return engine_->ListFiles(name, files);
}

HostError HostDatabase::Describe(std::string_view fileReference, FileInfo& info) {
    FileReference reference;
    if (HostError error = ParseFileReference(fileReference, reference)) return error;
    return engine_->FindFile(reference, info, nullptr, true);
}

// The reference goes to the engine unparsed, and no transaction is opened at this level.
HostError HostDatabase::Drop(std::string_view reference) { return engine_->Drop(reference); }

HostError HostDatabase::InsertRows(std::string_view fileReference, const std::vector<RowValues>& rows) {
    FileInfo info;
    int64_t memberId = 0;
    if (HostError error = FindMember(*engine_, fileReference, info, memberId)) return error;
    size_t rowNumber = 0;
    for (const RowValues& row : rows) {
        ++rowNumber;
        // Every row is counted before the transaction opens, so one bad row means none is
        // inserted. With three fields, a second row of two values gives "Row 2 has 2 values; the
        // file has 3 fields."
        if (row.size() != info.fields.size()) {
            return Refuse(kHostMalformed, "Row " + std::to_string(rowNumber) + " has " + std::to_string(row.size()) +
                                              " values; the file has " + std::to_string(info.fields.size()) + " fields.");
        }
    }
    // The rows go in together: if the engine refuses them, the guard rolls back on return.
    EngineTransaction transaction(*engine_);
    if (HostError error = transaction.Begin()) return error;
    if (HostError error = engine_->InsertRows(info, memberId, rows)) return error;
    return transaction.Commit();
}

// A missing member is an error here, not an empty result; `rows` is emptied before the lookup in
// either case.
HostError HostDatabase::ReadRows(std::string_view fileReference, std::vector<RowValues>& rows) {
    rows.clear();
    FileInfo info;
    int64_t memberId = 0;
    if (HostError error = FindMember(*engine_, fileReference, info, memberId)) return error;
    return engine_->ReadRows(info, memberId, rows);
}

}  // namespace vxfrpcs::hostdb
