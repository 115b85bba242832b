// The host commands' API over one host database: create and open, libraries, files, members,
// descriptions, removal, and rows in and out as texts.
#include "hostdb/host_database.h"

#include <sys/stat.h>

#include "hostdb/host_catalog.h"
#include "hostdb/record_codec.h"
#include "hostdb/sqlite_statement.h"

namespace vxfrpcs::hostdb {
namespace {

HostError OpenConnection(const std::string& path, int flags, sqlite3*& db) {
    db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        HostError error = Refuse(kHostSystemError, "Cannot open host database " + path + ": " +
                                                      (db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close(db);
        db = nullptr;
        return error;
    }
    if (HostError error = PrepareConnection(db, nullptr)) {
        sqlite3_close(db);
        db = nullptr;
        return error;
    }
    return {};
}

HostError Reference(std::string_view text, FileReference& reference) {
    return ParseFileReference(text, reference);
}

HostError NeedName(std::string_view name, const char* what, std::string& upper) {
    if (!NormalizeName(name, upper)) {
        return Refuse(kHostMalformed, "\"" + std::string(name) + "\" is not a " + what + " name.");
    }
    return {};
}

HostError CreateFile(sqlite3* db, std::string_view library, std::string_view file, FileType type,
                     const std::vector<HostField>& fields, const CreateFileOptions& options) {
    std::string libraryName, fileName, memberName;
    if (HostError error = NeedName(library, "library", libraryName)) return error;
    if (HostError error = NeedName(file, "file", fileName)) return error;
    if (HostError error = NeedName(options.firstMember.empty() ? file : options.firstMember, "member", memberName)) return error;
    if (fields.empty()) return Refuse(kHostMalformed, "A data file needs at least one field.");
    for (const HostField& field : fields) {
        if (HostError error = ValidateField(field)) return error;
    }
    Transaction transaction(db);
    if (HostError error = transaction.Begin()) return error;
    int64_t libraryId = 0, fileId = 0, memberId = 0;
    if (HostError error = FindLibrary(db, libraryName, libraryId)) return error;
    if (HostError error = InsertFile(db, libraryId, fileName, type, fields, options.authority, options.text, fileId)) {
        if (error.code == kHostAlreadyExists) error.text = "File " + libraryName + "/" + fileName + " already exists.";
        return error;
    }
    if (HostError error = InsertMember(db, fileId, memberName, options.memberText, memberId)) return error;
    if (options.ccsid != 0) {
        if (HostError error = SetFileCcsid(db, fileId, options.ccsid)) return error;
    }
    return transaction.Commit();
}

}  // namespace

const char* AuthorityName(PublicAuthority authority) {
    switch (authority) {
        case PublicAuthority::All: return "ALL";
        case PublicAuthority::Read: return "READ";
        case PublicAuthority::ReadWrite: return "READ/WRITE";
        case PublicAuthority::None: return "NONE";
    }
    return "NONE";
}

HostError HostDatabase::Create(const std::string& path, std::unique_ptr<HostDatabase>& database) {
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0) {
        return Refuse(kHostAlreadyExists, "Host database " + path + " already exists.");
    }
    sqlite3* db = nullptr;
    if (HostError error = OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db)) return error;
    database.reset(new HostDatabase(db));
    if (HostError error = CreateSchema(db)) {
        database.reset();
        return error;
    }
    return {};
}

HostError HostDatabase::Open(const std::string& path, std::unique_ptr<HostDatabase>& database) {
    sqlite3* db = nullptr;
    if (HostError error = OpenConnection(path, SQLITE_OPEN_READWRITE, db)) return error;
    database.reset(new HostDatabase(db));
    if (HostError error = CheckSchema(db)) {
        database.reset();
        return error;
    }
    return {};
}

HostDatabase::~HostDatabase() { sqlite3_close(db_); }

HostError HostDatabase::CreateLibrary(std::string_view library, std::string_view text) {
    std::string name;
    if (HostError error = NeedName(library, "library", name)) return error;
    return InsertLibrary(db_, name, text);
}

HostError HostDatabase::CreateDataFile(std::string_view library, std::string_view file,
                                       const std::vector<HostField>& fields,
                                       const CreateFileOptions& options) {
    return CreateFile(db_, library, file, FileType::Data, fields, options);
}

HostError HostDatabase::CreateSourceFile(std::string_view library, std::string_view file,
                                         int recordLength, const CreateFileOptions& options) {
    std::vector<HostField> fields;
    if (HostError error = SourceFileFields(recordLength, fields)) return error;
    return CreateFile(db_, library, file, FileType::Source, fields, options);
}

HostError HostDatabase::CreateMember(std::string_view fileReference, std::string_view text) {
    FileReference reference;
    if (HostError error = Reference(fileReference, reference)) return error;
    if (reference.member.empty()) return Refuse(kHostMalformed, "Name the member: LIB/FILE(MEMBER).");
    FileInfo info;
    if (HostError error = FindFile(db_, reference, info, nullptr)) return error;
    int64_t memberId = 0;
    Transaction transaction(db_);
    if (HostError error = transaction.Begin()) return error;
    if (HostError error = InsertMember(db_, info.id, reference.member, text, memberId)) return error;
    return transaction.Commit();
}

HostError HostDatabase::ListLibraries(std::vector<std::string>& libraries) {
    libraries.clear();
    Statement select(db_, "SELECT name FROM hostdb_libraries ORDER BY name");
    while (select.Step() == SQLITE_ROW) libraries.push_back(select.Text(0));
    return {};
}

HostError HostDatabase::ListFiles(std::string_view library, std::vector<std::string>& files) {
    files.clear();
    std::string name;
    if (HostError error = NeedName(library, "library", name)) return error;
    int64_t libraryId = 0;
    if (HostError error = FindLibrary(db_, name, libraryId)) return error;
    Statement select(db_, "SELECT name FROM hostdb_files WHERE library_id = ? ORDER BY name");
    select.Bind(1, libraryId);
    while (select.Step() == SQLITE_ROW) files.push_back(select.Text(0));
    return {};
}

HostError HostDatabase::Describe(std::string_view fileReference, FileInfo& info) {
    FileReference reference;
    if (HostError error = Reference(fileReference, reference)) return error;
    return FindFile(db_, reference, info, nullptr, true);
}

HostError HostDatabase::Drop(std::string_view text) {
    Transaction transaction(db_);
    if (HostError error = transaction.Begin()) return error;
    std::vector<int64_t> files;
    if (text.find('/') == std::string_view::npos && text.find('(') == std::string_view::npos) {
        std::string library;
        if (HostError error = NeedName(text, "library", library)) return error;
        int64_t libraryId = 0;
        if (HostError error = FindLibrary(db_, library, libraryId)) return error;
        Statement select(db_, "SELECT id FROM hostdb_files WHERE library_id = ?");
        select.Bind(1, libraryId);
        while (select.Step() == SQLITE_ROW) files.push_back(select.Int(0));
        Statement remove(db_, "DELETE FROM hostdb_libraries WHERE id = ?");
        remove.Bind(1, libraryId);
        if (remove.Step() != SQLITE_DONE) return SqliteFailure(db_, "drop");
    } else {
        FileReference reference;
        if (HostError error = Reference(text, reference)) return error;
        FileInfo info;
        int64_t memberId = 0;
        if (HostError error = FindFile(db_, reference, info, &memberId)) return error;
        if (!reference.member.empty()) {
            if (memberId == 0) return Refuse(kHostNoMember, "Member " + reference.member + " not found.");
            if (HostError error = DeleteRecords(db_, info.id, memberId)) return error;
            Statement remove(db_, "DELETE FROM hostdb_members WHERE id = ?");
            remove.Bind(1, memberId);
            if (remove.Step() != SQLITE_DONE) return SqliteFailure(db_, "drop");
            return transaction.Commit();
        }
        files.push_back(info.id);
    }
    for (int64_t fileId : files) {
        for (const char* table : {"hostdb_fields", "hostdb_members"}) {
            Statement remove(db_, std::string("DELETE FROM ") + table + " WHERE file_id = ?");
            remove.Bind(1, fileId);
            if (remove.Step() != SQLITE_DONE) return SqliteFailure(db_, "drop");
        }
        // A host system without files of their own CCSID lacks the table.
        if (Statement ccsid(db_, "DELETE FROM hostdb_file_ccsids WHERE file_id = ?"); ccsid) {
            ccsid.Bind(1, fileId);
            if (ccsid.Step() != SQLITE_DONE) return SqliteFailure(db_, "drop");
        }
        Statement remove(db_, "DELETE FROM hostdb_files WHERE id = ?");
        remove.Bind(1, fileId);
        if (remove.Step() != SQLITE_DONE) return SqliteFailure(db_, "drop");
        if (HostError error = Execute(db_, "DROP TABLE " + QuoteIdentifier(RecordTableName(fileId)))) return error;
    }
    return transaction.Commit();
}

HostError HostDatabase::InsertRows(std::string_view fileReference, const std::vector<RowValues>& rows) {
    FileReference reference;
    if (HostError error = Reference(fileReference, reference)) return error;
    FileInfo info;
    int64_t memberId = 0;
    if (HostError error = FindFile(db_, reference, info, &memberId)) return error;
    if (memberId == 0) return Refuse(kHostNoMember, "Member " + reference.member + " not found.");
    std::string sql = "INSERT INTO " + QuoteIdentifier(RecordTableName(info.id)) + "(" + QuoteIdentifier(kRecordKeyColumn);
    std::string values = "?";
    for (const HostField& field : info.fields) {
        sql += ", " + QuoteIdentifier(field.name);
        values += ", ?";
    }
    sql += ") VALUES (" + values + ")";
    Transaction transaction(db_);
    if (HostError error = transaction.Begin()) return error;
    Statement insert(db_, sql);
    if (!insert) return SqliteFailure(db_, "insert");
    int64_t recordNumber = 0;
    if (HostError error = LastRecordNumber(db_, info.id, memberId, recordNumber)) return error;
    size_t rowNumber = 0;
    for (const RowValues& row : rows) {
        ++rowNumber;
        if (row.size() != info.fields.size()) {
            return Refuse(kHostMalformed, "Row " + std::to_string(rowNumber) + " has " + std::to_string(row.size()) +
                                              " values; the file has " + std::to_string(info.fields.size()) + " fields.");
        }
        sqlite3_reset(insert.get());
        if (recordNumber == kMaxRecordNumber) {
            return Refuse(kHostValueDoesNotFit, "A member holds at most " + std::to_string(kMaxRecordNumber) + " records.");
        }
        insert.Bind(1, RecordKey(memberId, ++recordNumber));
        for (size_t i = 0; i < row.size(); ++i) {
            if (HostError error = BindTextValue(insert.get(), static_cast<int>(i) + 2, info.fields[i], row[i])) {
                error.text = "Row " + std::to_string(rowNumber) + ": " + error.text;
                return error;
            }
        }
        if (insert.Step() != SQLITE_DONE) return SqliteFailure(db_, "insert");
    }
    return transaction.Commit();
}

HostError HostDatabase::ReadRows(std::string_view fileReference, std::vector<RowValues>& rows) {
    rows.clear();
    FileReference reference;
    if (HostError error = Reference(fileReference, reference)) return error;
    FileInfo info;
    int64_t memberId = 0;
    if (HostError error = FindFile(db_, reference, info, &memberId)) return error;
    if (memberId == 0) return Refuse(kHostNoMember, "Member " + reference.member + " not found.");
    std::string sql = "SELECT ";
    for (size_t i = 0; i < info.fields.size(); ++i) sql += (i ? ", " : "") + QuoteIdentifier(info.fields[i].name);
    sql += " FROM " + QuoteIdentifier(RecordTableName(info.id)) + " WHERE " + MemberRecordsCondition(memberId) +
           " ORDER BY " + QuoteIdentifier(kRecordKeyColumn);
    Statement select(db_, sql);
    while (select.Step() == SQLITE_ROW) {
        RowValues row;
        for (size_t i = 0; i < info.fields.size(); ++i) row.push_back(StoredValueText(select.get(), static_cast<int>(i), info.fields[i]));
        rows.push_back(std::move(row));
    }
    return {};
}

}  // namespace vxfrpcs::hostdb
