// Catalog schema and lookups of a host database. Every text that reaches SQL here is either our
// own literal, a validated object name quoted as an identifier, or a bound parameter.
#include "hostdb/sqlite/sqlite_catalog.h"

#include <cstdint>

#include "hostdb/sqlite/sqlite_decimal_functions.h"
#include "hostdb/sqlite/sqlite_statement.h"

namespace vxfrpcs::hostdb {
namespace {

// Keeps a host database's catalog, in which libraries own files and files own fields and members,
// and gives each file a record table of its own. PrepareConnection comes first on a connection,
// because the duplicate checks and the record tables depend on its settings. FindFile gathers the
// catalog rows into one FileInfo through LoadFile; InsertFile writes such rows and builds the
// record table from the same fields. An empty HostError means success throughout. The insert and
// delete functions open no transaction, so a caller that needs several of them to hold together
// wraps them in Transaction.
constexpr const char* kFormatKey = "format";
constexpr const char* kFormatValue = "vxfrpcs host system 1";

// The UNIQUE constraints are what detects duplicate libraries, files and members: the insert
// functions don't look first, they read the constraint error. No foreign keys are declared, so
// deleting a file's row leaves its rows in the other tables, and each must be removed by a
// statement of its own.
constexpr const char* kSchema = R"sql(
CREATE TABLE hostdb_system(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE hostdb_libraries(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,
                              text TEXT NOT NULL DEFAULT '');
CREATE TABLE hostdb_files(id INTEGER PRIMARY KEY, library_id INTEGER NOT NULL, name TEXT NOT NULL,
                          type INTEGER NOT NULL, authority INTEGER NOT NULL,
                          text TEXT NOT NULL DEFAULT '', UNIQUE(library_id, name));
CREATE TABLE hostdb_fields(file_id INTEGER NOT NULL, position INTEGER NOT NULL,
                           name TEXT NOT NULL, kind INTEGER NOT NULL, length INTEGER NOT NULL,
                           decimals INTEGER NOT NULL, PRIMARY KEY(file_id, position));
CREATE TABLE hostdb_members(id INTEGER PRIMARY KEY, file_id INTEGER NOT NULL, name TEXT NOT NULL,
                            text TEXT NOT NULL DEFAULT '', UNIQUE(file_id, name));
CREATE TABLE hostdb_file_ccsids(file_id INTEGER PRIMARY KEY, ccsid INTEGER NOT NULL);
)sql";

// A field's positive sign and description text, kept only for fields that have other than the
// defaults (a file described from a copybook); host systems made before them lack the table.
constexpr const char* kFieldDetailsTable =
    "CREATE TABLE IF NOT EXISTS hostdb_field_details(file_id INTEGER NOT NULL, position INTEGER NOT NULL, "
    "positive_sign INTEGER NOT NULL, text TEXT NOT NULL, PRIMARY KEY(file_id, position))";

bool HasDetails(const HostField& field) {
    return field.positiveSign != kPreferredPositiveSign || !field.text.empty();
}

// A statement on a table that older host systems lack: null when it is absent; false after a
// failure other than its absence (a read error must not pass for the table's absence).
bool PrepareOnOptionalTable(sqlite3* db, const char* sql, Statement& statement) {
    statement = Statement(db, sql);
    // SQLite answers a missing table with the plain SQLITE_ERROR, the same code as for a mistake
    // in the SQL. A misspelled column would therefore pass for an absent table, so the statements
    // given here must be right in all else.
    return statement || sqlite3_errcode(db) == SQLITE_ERROR;
}

// Lays the stored details over fields that are already loaded in position order; fields without a
// row keep what they have. An absent table counts as no details at all.
HostError LoadFieldDetails(sqlite3* db, int64_t fileId, std::vector<HostField>& fields) {
    Statement details;
    if (!PrepareOnOptionalTable(db, "SELECT position, positive_sign, text FROM hostdb_field_details WHERE file_id = ?",
                                details)) {
        return SqliteFailure(db, "catalog");
    }
    if (!details) return {};
    details.Bind(1, fileId);
    int rc;
    while ((rc = details.Step()) == SQLITE_ROW) {
        int64_t position = details.Int(0);
        // Positions count from 1. With three fields, 1 to 3 map to the indexes 0 to 2, while 0 or
        // 4 would write outside the vector and is refused as a damaged catalog.
        if (position < 1 || position > static_cast<int64_t>(fields.size())) return SqliteFailure(db, "catalog");
        HostField& field = fields[static_cast<size_t>(position - 1)];
        field.positiveSign = static_cast<uint8_t>(details.Int(1));
        field.text = details.Text(2);
    }
    return rc == SQLITE_DONE ? HostError{} : SqliteFailure(db, "catalog");
}

HostError InsertFieldDetails(sqlite3* db, int64_t fileId, const std::vector<HostField>& fields) {
    bool any = false;
    for (const HostField& field : fields) any = any || HasDetails(field);
    // A file with default fields only leaves an older database without the table, which
    // LoadFieldDetails accepts.
    if (!any) return {};
    if (HostError error = Execute(db, kFieldDetailsTable)) return error;
    int64_t position = 0;
    for (const HostField& field : fields) {
        // Counted before the skip, so the position stays that of hostdb_fields. If only the second
        // of two fields has a text, its row gets position 2, not 1.
        ++position;
        if (!HasDetails(field)) continue;
        Statement insert(db, "INSERT INTO hostdb_field_details(file_id, position, positive_sign, text) VALUES (?, ?, ?, ?)");
        insert.Bind(1, fileId);
        insert.Bind(2, position);
        insert.Bind(3, static_cast<int64_t>(field.positiveSign));
        insert.Bind(4, field.text);
        if (insert.Step() != SQLITE_DONE) return SqliteFailure(db, "create file");
    }
    return {};
}

// Host systems made before files had a CCSID of their own lack the table until a file is given
// one; their files take the system's CCSID.
constexpr const char* kCcsidTable =
    "CREATE TABLE IF NOT EXISTS hostdb_file_ccsids(file_id INTEGER PRIMARY KEY, ccsid INTEGER NOT NULL)";

// Fills `info` from the file's id in dependent steps: the file row, its CCSID, the fields, their
// details, then the members. After a failure `info` may be partly filled and must not be used.
HostError LoadFile(sqlite3* db, int64_t fileId, FileInfo& info, bool countRecords) {
    Statement file(db, "SELECT f.name, l.name, f.type, f.authority, f.text FROM hostdb_files f "
                       "JOIN hostdb_libraries l ON l.id = f.library_id WHERE f.id = ?");
    if (!file) return SqliteFailure(db, "catalog");
    file.Bind(1, fileId);
    // The id comes from a lookup just made, so a missing row is a failure here and not "file not
    // found". The join also makes a file fail whose library row is gone.
    if (file.Step() != SQLITE_ROW) return SqliteFailure(db, "catalog");
    info.id = fileId;
    info.name = file.Text(0);
    info.library = file.Text(1);
    info.type = file.Int(2) == 1 ? FileType::Source : FileType::Data;
    info.authority = static_cast<PublicAuthority>(file.Int(3));
    info.text = file.Text(4);
    if (HostError error = ReadFileCcsid(db, fileId, info.ccsid)) return error;
    // The caller's `info` may hold an earlier file; without clearing, the new fields would be
    // appended to the old ones and the details would land on the wrong fields.
    info.fields.clear();
    Statement fields(db, "SELECT name, kind, length, decimals FROM hostdb_fields WHERE file_id = ? "
                         "ORDER BY position");
    fields.Bind(1, fileId);
    // A read error must not pass for the end of the fields or members: the file would be taken
    // for another one.
    int rc;
    while ((rc = fields.Step()) == SQLITE_ROW) {
        info.fields.push_back({fields.Text(0), static_cast<FieldKind>(fields.Int(1)),
                               static_cast<uint16_t>(fields.Int(2)), static_cast<uint8_t>(fields.Int(3))});
    }
    if (rc != SQLITE_DONE) return SqliteFailure(db, "catalog");
    // Has to follow the complete field list, since a detail row finds its field by index.
    if (HostError error = LoadFieldDetails(db, fileId, info.fields)) return error;
    info.members.clear();
    Statement members(db, "SELECT id, name, text FROM hostdb_members WHERE file_id = ? ORDER BY id");
    members.Bind(1, fileId);
    while ((rc = members.Step()) == SQLITE_ROW) {
        // The record count stays 0 unless counting was asked for, so a 0 here does not prove that
        // the member is empty.
        MemberInfo member{members.Text(1), members.Text(2), 0};
        if (countRecords) {
            if (HostError error = CountRecords(db, fileId, members.Int(0), member.records)) return error;
        }
        info.members.push_back(member);
    }
    return rc == SQLITE_DONE ? HostError{} : SqliteFailure(db, "catalog");
}

}  // namespace

// A quote within the name is doubled, as SQL requires: A"B becomes "A""B". The result can stand
// wherever SQL expects a table or column name.
std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// Both bounds are inclusive. Member 1 gives 4294967297 to 8589934591, and member 2 begins at
// 8589934593, so ranges of different members never overlap. As the key is the rowid, SQLite can
// seek to the range instead of scanning the other members' records.
std::string MemberRecordsCondition(int64_t memberId) {
    return QuoteIdentifier(kRecordKeyColumn) + " BETWEEN " + std::to_string(RecordKey(memberId, 1)) + " AND " +
           std::to_string(RecordKey(memberId, kMaxRecordNumber));
}

std::string RecordTableName(int64_t fileId) { return "hostdb_records_" + std::to_string(fileId); }

// The collation is part of the column's declaration, so comparisons and ORDER BY on the plain
// column use it without naming it. A binary field is an INTEGER only without decimals: with 2
// decimals it falls through and is declared as decimal text, like zoned and packed. Changing a
// declaration here affects only record tables created afterwards.
std::string ColumnDeclaration(const HostField& field) {
    switch (field.kind) {
        case FieldKind::Character:
        case FieldKind::Graphic: return std::string("TEXT COLLATE ") + kCharacterCollation;
        case FieldKind::Hex: return "BLOB";
        case FieldKind::Binary:
            if (field.decimals == 0) return "INTEGER";
            [[fallthrough]];
        case FieldKind::Zoned:
        case FieldKind::Packed: return std::string("TEXT COLLATE ") + kDecimalCollation;
        default: return "TEXT";
    }
}

HostError ReadOnlyRefusal() {
    return Refuse(kHostSystemError, "The host database is read-only: nothing can be written to it.");
}

// Reads the connection's latest error, so it has to be called before another SQLite call on `db`
// replaces it. A null `db` is allowed and gives "no connection".
HostError SqliteFailure(sqlite3* db, std::string_view what) {
    // The low byte of an extended code is its primary code: 1032, one of the read-only variants,
    // masks to 8, which is SQLITE_READONLY.
    if (db && (sqlite3_extended_errcode(db) & 0xFF) == SQLITE_READONLY) return ReadOnlyRefusal();
    return Refuse(kHostSystemError, "The host database failed (" + std::string(what) + "): " +
                                        (db ? sqlite3_errmsg(db) : "no connection"));
}

HostError Execute(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is allocated by SQLite; it is copied before it is freed, because the refusal
        // below still needs the text.
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        if ((sqlite3_extended_errcode(db) & 0xFF) == SQLITE_READONLY) return ReadOnlyRefusal();
        return Refuse(kHostSystemError, "The host database failed: " + text);
    }
    return {};
}

HostError BeginWrite(sqlite3* db) {
    // A read-only connection takes BEGIN IMMEDIATE and fails only at the first write.
    if (sqlite3_db_readonly(db, "main") == 1) return ReadOnlyRefusal();
    // IMMEDIATE asks for the write lock at once. Competition with another writer thus shows up
    // here, after the busy timeout set in PrepareConnection, and not halfway through the writes.
    return Execute(db, "BEGIN IMMEDIATE");
}

HostError PrepareConnection(sqlite3* db, const SortSequence* sequence) {
    // The insert functions compare Step's result with SQLITE_CONSTRAINT_UNIQUE, an extended code.
    // Without this line they would get the plain SQLITE_CONSTRAINT, and a duplicate name would be
    // reported as a database failure instead of "already exists".
    sqlite3_extended_result_codes(db, 1);
    // Milliseconds: a statement that meets another connection's lock retries for up to five
    // seconds before it returns SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // With the schema untrusted, views, triggers and the like in the database file can't call
    // application functions unless these are registered as innocuous.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // No database may be attached, so an ATTACH fails and statements stay within this connection's
    // main and temporary databases.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // Must succeed before any record table is used: a column declared with HOSTDEC or HOSTCHAR
    // can't be compared on a connection that doesn't know the collation.
    if (RegisterCollations(db, sequence) != SQLITE_OK) return SqliteFailure(db, "collations");
    if (RegisterDecimalFunctions(db) != SQLITE_OK) return SqliteFailure(db, "decimal functions");
    return Execute(db, "PRAGMA foreign_keys = ON");
}

// Meant for a new, empty database: the CREATE TABLE statements in kSchema have no IF NOT EXISTS,
// so a second run fails and is rolled back.
HostError CreateSchema(sqlite3* db) {
    // Large pages: a member's records are long runs of rows, read and written in order.
    if (HostError error = Execute(db, "PRAGMA page_size = 16384")) return error;
    if (HostError error = Execute(db, "PRAGMA journal_mode = WAL")) return error;
    Transaction transaction(db);
    if (HostError error = transaction.Begin()) return error;
    if (HostError error = Execute(db, kSchema)) return error;
    // The format row is committed together with the tables. If any step fails, the destructor
    // rolls everything back, and CheckSchema will not accept a half-made database.
    Statement format(db, "INSERT INTO hostdb_system(key, value) VALUES (?, ?)");
    format.Bind(1, kFormatKey);
    format.Bind(2, kFormatValue);
    if (format.Step() != SQLITE_DONE) return SqliteFailure(db, "schema");
    return transaction.Commit();
}

HostError CheckSchema(sqlite3* db) {
    Statement format(db, "SELECT value FROM hostdb_system WHERE key = 'format'");
    // In a foreign SQLite database the table is missing, so the statement can't even be prepared;
    // that case, a missing row and another value all end in the same refusal. The key is spelled
    // out in the query and must stay equal to kFormatKey.
    if (!format || format.Step() != SQLITE_ROW || format.Text(0) != kFormatValue) {
        return Refuse(kHostSystemError, "The database is not a host system of this version.");
    }
    return {};
}

// `libraryId` is written only when the library is found. An unknown name gives kHostNoLibrary and
// a read error kHostSystemError, so callers can tell the two apart.
HostError FindLibrary(sqlite3* db, std::string_view library, int64_t& libraryId) {
    Statement find(db, "SELECT id FROM hostdb_libraries WHERE name = ?");
    find.Bind(1, library);
    int rc = find.Step();
    if (rc == SQLITE_ROW) {
        libraryId = find.Int(0);
        return {};
    }
    if (rc != SQLITE_DONE) return SqliteFailure(db, "catalog");
    return Refuse(kHostNoLibrary, "Library " + std::string(library) + " not found.");
}

// Works in three steps: find the file's id, load the file, then look up the member if the caller
// passed a place for its id.
HostError FindFile(sqlite3* db, const FileReference& reference, FileInfo& info, int64_t* memberId,
                   bool countRecords) {
    int64_t fileId = 0;
    if (reference.library.empty()) {
        // Two rows are enough to tell a unique name from an ambiguous one, however many libraries
        // have the file.
        Statement find(db, "SELECT id FROM hostdb_files WHERE name = ? LIMIT 2");
        find.Bind(1, reference.file);
        int found = 0;
        int rc;
        while ((rc = find.Step()) == SQLITE_ROW) {
            fileId = find.Int(0);
            ++found;
        }
        if (rc != SQLITE_DONE) return SqliteFailure(db, "catalog");
        if (found == 0) return Refuse(kHostNoFile, "File " + reference.file + " not found.");
        // With the file in two libraries, `fileId` holds whichever row came last; the refusal
        // keeps that arbitrary choice from being used.
        if (found > 1) {
            return Refuse(kHostNoFile, "File " + reference.file + " is in more than one library; name its library.");
        }
    } else {
        int64_t libraryId = 0;
        if (HostError error = FindLibrary(db, reference.library, libraryId)) return error;
        Statement find(db, "SELECT id FROM hostdb_files WHERE library_id = ? AND name = ?");
        find.Bind(1, libraryId);
        find.Bind(2, reference.file);
        int rc = find.Step();
        if (rc == SQLITE_DONE) {
            return Refuse(kHostNoFile, "File " + reference.file + " not found in library " + reference.library + ".");
        }
        if (rc != SQLITE_ROW) return SqliteFailure(db, "catalog");
        fileId = find.Int(0);
    }
    if (HostError error = LoadFile(db, fileId, info, countRecords)) return error;
    if (memberId) {
        *memberId = 0;
        // There are three cases: a given name is matched exactly, an empty one takes the lowest
        // id, and kLastMember the highest. Only the first has a second parameter to bind.
        const bool named = !reference.member.empty() && reference.member != kLastMember;
        Statement member(db, named ? "SELECT id FROM hostdb_members WHERE file_id = ? AND name = ?"
                                   : reference.member.empty() ? "SELECT id FROM hostdb_members WHERE file_id = ? ORDER BY id LIMIT 1"
                                                              : "SELECT id FROM hostdb_members WHERE file_id = ? ORDER BY id DESC LIMIT 1");
        member.Bind(1, fileId);
        if (named) member.Bind(2, reference.member);
        int rc = member.Step();
        // A named member that doesn't exist is no error here: the id stays 0 and the function
        // succeeds. Callers have to test for 0 before they build record keys from it.
        if (rc == SQLITE_ROW) *memberId = member.Int(0);
        else if (rc != SQLITE_DONE) return SqliteFailure(db, "catalog");
    }
    return {};
}

HostError InsertLibrary(sqlite3* db, const std::string& library, std::string_view text) {
    Statement insert(db, "INSERT INTO hostdb_libraries(name, text) VALUES (?, ?)");
    insert.Bind(1, library);
    insert.Bind(2, text);
    int rc = insert.Step();
    // The constraint decides, not a lookup beforehand, so no other connection can slip the same
    // name in between a check and the insert.
    if (rc == SQLITE_CONSTRAINT_UNIQUE) return Refuse(kHostAlreadyExists, "Library " + library + " already exists.");
    return rc == SQLITE_DONE ? HostError{} : SqliteFailure(db, "create library");
}

// Writes the file row, the field rows and any details, then creates the record table. A failure
// midway leaves the earlier rows in place, so it belongs inside a transaction that the caller
// rolls back.
HostError InsertFile(sqlite3* db, int64_t libraryId, const std::string& file, FileType type,
                     const std::vector<HostField>& fields, PublicAuthority authority,
                     std::string_view text, int64_t& fileId) {
    Statement insert(db, "INSERT INTO hostdb_files(library_id, name, type, authority, text) VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, libraryId);
    insert.Bind(2, file);
    insert.Bind(3, static_cast<int64_t>(type));
    insert.Bind(4, static_cast<int64_t>(authority));
    insert.Bind(5, text);
    int rc = insert.Step();
    if (rc == SQLITE_CONSTRAINT_UNIQUE) return Refuse(kHostAlreadyExists, "File " + file + " already exists.");
    if (rc != SQLITE_DONE) return SqliteFailure(db, "create file");
    // Has to be read before the field inserts below, which change the connection's last rowid.
    fileId = sqlite3_last_insert_rowid(db);
    // INTEGER PRIMARY KEY makes the key column the rowid itself, so records are stored in the
    // order of their keys without a separate index.
    std::string table = "CREATE TABLE " + QuoteIdentifier(RecordTableName(fileId)) + "(" +
                        QuoteIdentifier(kRecordKeyColumn) + " INTEGER PRIMARY KEY";
    int64_t position = 0;
    for (const HostField& field : fields) {
        Statement column(db, "INSERT INTO hostdb_fields(file_id, position, name, kind, length, decimals) "
                             "VALUES (?, ?, ?, ?, ?, ?)");
        column.Bind(1, fileId);
        column.Bind(2, ++position);
        column.Bind(3, field.name);
        column.Bind(4, static_cast<int64_t>(field.kind));
        column.Bind(5, static_cast<int64_t>(field.length));
        column.Bind(6, static_cast<int64_t>(field.decimals));
        if (column.Step() != SQLITE_DONE) return SqliteFailure(db, "create file");
        // For file 7 with one packed field PRICE, the finished text is CREATE TABLE
        // "hostdb_records_7"("hostdb_key" INTEGER PRIMARY KEY, "PRICE" TEXT COLLATE HOSTDEC).
        table += ", " + QuoteIdentifier(field.name) + " " + ColumnDeclaration(field);
    }
    if (HostError error = InsertFieldDetails(db, fileId, fields)) return error;
    // SQLite refuses a repeated column name regardless of ASCII case, so two equal field names, or
    // a field named like the key column, fail only here, after the catalog rows are written.
    return Execute(db, table + ")");
}

HostError ReadFileCcsid(sqlite3* db, int64_t fileId, uint16_t& ccsid) {
    // Set first, so that a missing table and a missing row both leave 0.
    ccsid = 0;
    Statement select;
    if (!PrepareOnOptionalTable(db, "SELECT ccsid FROM hostdb_file_ccsids WHERE file_id = ?", select)) {
        return SqliteFailure(db, "catalog");
    }
    if (!select) return {};
    select.Bind(1, fileId);
    int rc = select.Step();
    if (rc == SQLITE_ROW) ccsid = static_cast<uint16_t>(select.Int(0));
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? HostError{} : SqliteFailure(db, "catalog");
}

// Succeeds when the table is absent or the file has no row, so a drop can call it for any file.
HostError DeleteFileCcsid(sqlite3* db, int64_t fileId) {
    Statement remove;
    if (!PrepareOnOptionalTable(db, "DELETE FROM hostdb_file_ccsids WHERE file_id = ?", remove)) return SqliteFailure(db, "drop");
    if (!remove) return {};
    remove.Bind(1, fileId);
    return remove.Step() == SQLITE_DONE ? HostError{} : SqliteFailure(db, "drop");
}

// File ids have no AUTOINCREMENT: if file 7 is the highest and its row is deleted, the next file
// becomes 7 again and would inherit details left behind.
HostError DeleteFieldDetails(sqlite3* db, int64_t fileId) {
    Statement remove;
    if (!PrepareOnOptionalTable(db, "DELETE FROM hostdb_field_details WHERE file_id = ?", remove)) {
        return SqliteFailure(db, "drop");
    }
    if (!remove) return {};
    remove.Bind(1, fileId);
    return remove.Step() == SQLITE_DONE ? HostError{} : SqliteFailure(db, "drop");
}

HostError SetFileCcsid(sqlite3* db, int64_t fileId, uint16_t ccsid) {
    // Creates the table in databases that lack it and does nothing in the others.
    if (HostError error = Execute(db, kCcsidTable)) return error;
    // file_id is the primary key, so a second call for the same file replaces its CCSID instead of
    // failing.
    Statement insert(db, "INSERT OR REPLACE INTO hostdb_file_ccsids(file_id, ccsid) VALUES (?, ?)");
    insert.Bind(1, fileId);
    insert.Bind(2, static_cast<int64_t>(ccsid));
    return insert.Step() == SQLITE_DONE ? HostError{} : SqliteFailure(db, "create file");
}

HostError InsertMember(sqlite3* db, int64_t fileId, const std::string& member,
                       std::string_view text, int64_t& memberId) {
    Statement insert(db, "INSERT INTO hostdb_members(file_id, name, text) VALUES (?, ?, ?)");
    insert.Bind(1, fileId);
    insert.Bind(2, member);
    insert.Bind(3, text);
    int rc = insert.Step();
    if (rc == SQLITE_CONSTRAINT_UNIQUE) return Refuse(kHostAlreadyExists, "Member " + member + " already exists.");
    if (rc != SQLITE_DONE) return SqliteFailure(db, "create member");
    // The limit below keeps keys positive: 2147483647 shifted left by 32, with the low half full,
    // is exactly the largest int64_t. The next id would run into the sign bit.
    memberId = sqlite3_last_insert_rowid(db);
    // The member is the high half of its records' keys. (Callers roll the insert back.)
    if (memberId > INT32_MAX) return Refuse(kHostValueDoesNotFit, "A host system holds at most 2147483647 members.");
    return {};
}

HostError CountRecords(sqlite3* db, int64_t fileId, int64_t memberId, int64_t& count) {
    Statement select(db, "SELECT count(*) FROM " + QuoteIdentifier(RecordTableName(fileId)) + " WHERE " +
                             MemberRecordsCondition(memberId));
    // count(*) gives one row even for an empty member, so anything other than a row is a failure.
    if (select.Step() != SQLITE_ROW) return SqliteFailure(db, "count records");
    count = select.Int(0);
    return {};
}

HostError LastRecordNumber(sqlite3* db, int64_t fileId, int64_t memberId, int64_t& number) {
    Statement select(db, "SELECT max(" + QuoteIdentifier(kRecordKeyColumn) + ") FROM " +
                             QuoteIdentifier(RecordTableName(fileId)) + " WHERE " + MemberRecordsCondition(memberId));
    if (select.Step() != SQLITE_ROW) return SqliteFailure(db, "record number");
    // max() over no rows gives one row holding NULL, which means no records. Otherwise the
    // member's part is subtracted: for member 1, the key 4294967299 less 4294967296 is record 3.
    number = sqlite3_column_type(select.get(), 0) == SQLITE_NULL ? 0 : select.Int(0) - RecordKey(memberId, 0);
    return {};
}

// Empties the member but keeps its catalog row and the table. Deleting nothing also succeeds, and
// LastRecordNumber then gives 0.
HostError DeleteRecords(sqlite3* db, int64_t fileId, int64_t memberId) {
    Statement remove(db, "DELETE FROM " + QuoteIdentifier(RecordTableName(fileId)) + " WHERE " +
                             MemberRecordsCondition(memberId));
    return remove.Step() == SQLITE_DONE ? HostError{} : SqliteFailure(db, "delete records");
}

Transaction::Transaction(sqlite3* db) : db_(db) {}
Transaction::~Transaction() {
    // Runs only after a successful Begin. If BEGIN failed because a transaction was already open
    // on the connection, that outer transaction is left alone.
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}
HostError Transaction::Begin() {
    if (HostError error = BeginWrite(db_)) return error;
    open_ = true;
    return {};
}
HostError Transaction::Commit() {
    if (HostError error = Execute(db_, "COMMIT")) return error;
    // Reached only when COMMIT succeeded. After a failed one `open_` stays true, and the
    // destructor rolls the changes back.
    open_ = false;
    return {};
}

}  // namespace vxfrpcs::hostdb
