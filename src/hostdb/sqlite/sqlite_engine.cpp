// The SQLite engine: the host catalog's tables, the guarded select through one prepared cursor,
// and a replace's records appended by its writer (sqlite_writer.h).
#include "hostdb/sqlite/sqlite_engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "hostdb/sqlite/sqlite_catalog.h"
#include "hostdb/sqlite/lock_holder.h"
#include "hostdb/sqlite/sqlite_select_guard.h"
#include "hostdb/sqlite/sqlite_statement.h"
#include "hostdb/sqlite/sqlite_values.h"
#include "hostdb/sqlite/sqlite_writer.h"

namespace vxfrpcs::hostdb {
namespace {

// Hands out the rows of one prepared select. Next moves to a row, and the two encoding methods
// read the columns of that row straight from the statement, so they may be called only after Next
// has reported a row.
class SqliteCursor : public RecordCursor {
public:
    SqliteCursor(sqlite3* db, Statement statement) : db_(db), statement_(std::move(statement)) {}
    HostError Next(bool& row) override {
        int rc = statement_.Step();
        // Set ahead of the error check, so the caller sees false on a failure as well as at the
        // end.
        row = rc == SQLITE_ROW;
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            if (!row) statement_ = Statement();  // ends the read transaction at once
            return {};
        }
        return Refuse(kHostMalformed, std::string("The query failed: ") + sqlite3_errmsg(db_) + ".");
    }
    HostError Encode(size_t column, const HostField& field, const RecordOptions& options, uint8_t* out) override {
        return EncodeHostField(statement_.get(), static_cast<int>(column), field, options, out);
    }
    HostError EncodeRecord(const RecordPlan& plan, const RecordOptions& options, uint8_t* record) override {
        return EncodePlannedRecord(statement_.get(), plan, options, record);
    }

private:
    // Borrowed from the engine for error messages; the engine must outlive the cursor.
    sqlite3* db_;
    Statement statement_;
};

// Columns that are expressions take their type from their values: one pass over the result,
// then the cursor starts again. Text takes the longest value's length.
HostError TypeExpressions(sqlite3* db, sqlite3_stmt* statement, const std::vector<int>& expressionColumns,
                          std::vector<ResultColumn>& columns) {
    // What one expression column has shown so far. The flags only ever go from false to true, so
    // the order of the rows does not matter.
    struct Seen {
        bool text = false, real = false, wide = false;
        size_t characters = 0;
    };
    std::vector<Seen> seen(expressionColumns.size());
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (size_t k = 0; k < expressionColumns.size(); ++k) {
            int column = expressionColumns[k];
            // The type must be read before sqlite3_column_text below, because that call may
            // convert the value in place and the type is undefined afterwards.
            int type = sqlite3_column_type(statement, column);
            // NULL says nothing about the type. A column with only NULLs, or a result without
            // rows, keeps all flags false and becomes the 32-bit binary field below.
            if (type == SQLITE_NULL) continue;
            if (type == SQLITE_INTEGER) {
                int64_t value = sqlite3_column_int64(statement, column);
                // 2147483647 still fits the binary field; 2147483648 marks the column as wide.
                if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) seen[k].wide = true;
            }
            if (type == SQLITE_FLOAT) seen[k].real = true;
            if (type == SQLITE_TEXT || type == SQLITE_BLOB) seen[k].text = true;
            // Numbers are measured in their text form too: if a column holds both 12345 and 'AB',
            // it becomes a character field of length 5, with room for the digits.
            const unsigned char* text = sqlite3_column_text(statement, column);
            size_t bytes = static_cast<size_t>(sqlite3_column_bytes(statement, column));
            if (text) seen[k].characters = std::max(seen[k].characters, codec::HostCharset::CharacterCount({reinterpret_cast<const char*>(text), bytes}));
        }
    }
    if (rc != SQLITE_DONE) return Refuse(kHostMalformed, std::string("The query failed: ") + sqlite3_errmsg(db) + ".");
    // Rewinds the statement so that the cursor, which takes it over next, begins at the first row
    // again.
    sqlite3_reset(statement);
    for (size_t k = 0; k < expressionColumns.size(); ++k) {
        HostField& column = columns[static_cast<size_t>(expressionColumns[k])].field;
        // The order of these tests ranks the types. One text value makes the whole column
        // character, even beside floating-point values; a real without text is refused; integers
        // pick the packed or the binary field by their range.
        if (seen[k].text) {
            if (seen[k].characters > kMaxCharacterLength) return Refuse(kHostTooLong, "A result value is longer than 4096 characters.");
            column.kind = FieldKind::Character;
            // A character field has at least one position, so a column of empty strings gets
            // length 1.
            column.length = static_cast<uint16_t>(std::max<size_t>(1, seen[k].characters));
            column.decimals = 0;
        } else if (seen[k].real) {
            return RefuseFloatingPoint(static_cast<size_t>(expressionColumns[k]));
        } else if (seen[k].wide) {
            column.kind = FieldKind::Packed;
            column.length = 31;
            column.decimals = 0;
        } else {
            column.kind = FieldKind::Binary;
            column.length = 9;  // a word: every value of the 32-bit range
            column.decimals = 0;
        }
    }
    return {};
}

// The URI of a database file that nothing changes while it is open (read-only media).
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    // The unsigned type matters: std::isalnum is undefined for negative values, and the shift
    // below must give a table index from 0 to 15 for bytes above 127.
    for (unsigned char c : path) {
        // Everything else is escaped, because in a URI '?' and '#' would end the path and '%'
        // would start an escape. "/a b?.db" becomes "file:/a%20b%3F.db?immutable=1".
        if (std::isalnum(c) || std::strchr("/-_.~", c)) {
            uri += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    // With immutable=1 SQLite takes no locks and looks for no log, which is why Open checks the
    // log before it uses this form.
    return uri + "?immutable=1";
}

// Puts the normalized name in `upper`, or refuses with the name as it was given; `what` completes
// the message, as in "is not a library name".
HostError NeedName(std::string_view name, const char* what, std::string& upper) {
    if (!NormalizeName(name, upper)) {
        return Refuse(kHostMalformed, "\"" + std::string(name) + "\" is not a " + what + " name.");
    }
    return {};
}

}  // namespace

HostError SqliteEngine::Open(const std::string& path, bool create, std::unique_ptr<SqliteEngine>& engine) {
    // The caller's pointer is emptied first and filled only at the end, so a failure at any step
    // leaves it null and the half-opened engine closes itself.
    engine.reset();
    if (create) {
        // SQLITE_OPEN_CREATE alone would open an existing file without complaint, so the refusal
        // has to come from this test.
        struct stat existing {};
        if (stat(path.c_str(), &existing) == 0) {
            return Refuse(kHostAlreadyExists, "Host database " + path + " already exists.");
        }
    }
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<SqliteEngine> opened(new SqliteEngine());
    // A connection serves one conversation or one host command at a time, so SQLite's own
    // locking of each call would only cost time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (HostError error = opened->Connect(path, flags)) return error;
    // SQLite falls back to read-only when a file cannot be written, without reporting an error.
    // That alone is acceptable; the second open is needed only if reading fails too.
    if (!create && sqlite3_db_readonly(opened->db_, "main") == 1 && !opened->Readable()) {
        // Read-only media: no folder to put the log and lock files of WAL mode in. With no log
        // left behind, the file alone holds every committed record and may be read as it is.
        struct stat log {};
        std::string logPath = path + "-wal";
        // An empty log holds no changes and does not stand in the way.
        if (stat(logPath.c_str(), &log) == 0 && log.st_size > 0) {
            return Refuse(kHostSystemError, "The host database is read-only and its log " + logPath +
                                                " holds changes that cannot be read without writing.");
        }
        if (HostError error = opened->Connect(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX |
                                                                      SQLITE_OPEN_URI)) {
            return error;
        }
    }
    if (HostError error = create ? CreateSchema(opened->db_) : CheckSchema(opened->db_)) return error;
    // The guard is attached last because Connect may have replaced the connection above; attached
    // earlier, it would belong to one already closed.
    if (HostError error = opened->guard_.Attach(opened->db_)) return error;
    engine = std::move(opened);
    return {};
}

HostError SqliteEngine::Connect(const std::string& name, int flags) {
    // Closing a null handle does nothing, so the first call needs no special case.
    sqlite3_close(db_);
    db_ = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message. It stays in db_
        // and is closed by the next Connect or by the destructor; it is null only when memory ran
        // out.
        return Refuse(kHostSystemError, "Cannot open host database " + name + ": " +
                                            (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    }
    // The connection receives the address of the sort sequence, not its value, so a later change
    // reaches it without preparing the connection again.
    return PrepareConnection(db_, sortSequence_.get());
}

// Opening a database does not yet read the file, so a real query is needed to find out. An empty
// schema table answers SQLITE_DONE and counts as readable.
bool SqliteEngine::Readable() {
    Statement probe(db_, "SELECT 1 FROM sqlite_schema LIMIT 1");
    if (!probe) return false;
    int rc = probe.Step();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

SqliteEngine::~SqliteEngine() {
    // An open transaction is undone before the close. The members are destroyed only after this
    // body, so the sort sequence and the guard outlive the connection. Cursors must be gone by
    // now, since sqlite3_close refuses while statements are open.
    Rollback();
    sqlite3_close(db_);
}

HostError SqliteEngine::Begin() {
    if (HostError error = BeginWrite(db_)) return error;
    inTransaction_ = true;
    return {};
}

HostError SqliteEngine::Commit() {
    // On failure the flag stays set, so the caller can still roll back.
    if (HostError error = Execute(db_, "COMMIT")) return error;
    inTransaction_ = false;
    ClearLockHolder(db_);
    return {};
}

void SqliteEngine::Rollback() {
    // The result is ignored because SQLite may already have ended the transaction itself after
    // some errors. Without a transaction the whole call does nothing.
    if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (inTransaction_) ClearLockHolder(db_);
    inTransaction_ = false;
}

HostError SqliteEngine::UseSortSequence(SortSequence sequence) {
    *sortSequence_ = sequence;
    return {};
}

HostError SqliteEngine::FindLibrary(std::string_view library) {
    int64_t libraryId = 0;
    // The hostdb:: prefix is required: the method's own name hides the free function. Only the
    // outcome matters here, so the id is dropped.
    return hostdb::FindLibrary(db_, library, libraryId);
}

HostError SqliteEngine::FindFile(const FileReference& reference, FileInfo& info, int64_t* memberId, bool countRecords) {
    return hostdb::FindFile(db_, reference, info, memberId, countRecords);
}

HostError SqliteEngine::MemberName(const FileInfo&, int64_t memberId, std::string& name) {
    Statement select(db_, "SELECT name FROM hostdb_members WHERE id = ?");
    select.Bind(1, memberId);
    // No row is an error as well: the id is expected to come from an earlier lookup.
    if (select.Step() != SQLITE_ROW) return SqliteFailure(db_, "member");
    name = select.Text(0);
    return {};
}

HostError SqliteEngine::ListCatalog(bool members, std::vector<CatalogEntry>& entries) {
    entries.clear();
    // The listing without members selects an empty third column so that both queries fill the same
    // three fields. Members follow their ids within a file, not their names.
    Statement select(db_, members ? "SELECT l.name, f.name, m.name FROM hostdb_members m JOIN hostdb_files f ON f.id = m.file_id "
                                    "JOIN hostdb_libraries l ON l.id = f.library_id ORDER BY l.name, f.name, m.id"
                                  : "SELECT l.name, f.name, '' FROM hostdb_files f JOIN hostdb_libraries l ON l.id = f.library_id "
                                    "ORDER BY l.name, f.name");
    if (!select) return SqliteFailure(db_, "listing");
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) entries.push_back({select.Text(0), select.Text(1), select.Text(2)});
    return rc == SQLITE_DONE ? HostError{} : SqliteFailure(db_, "listing");
}

HostError SqliteEngine::ListLibraries(std::vector<std::string>& libraries) {
    libraries.clear();
    Statement select(db_, "SELECT name FROM hostdb_libraries ORDER BY name");
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) libraries.push_back(select.Text(0));
    return rc == SQLITE_DONE ? HostError{} : SqliteFailure(db_, "listing");
}

HostError SqliteEngine::ListFiles(std::string_view library, std::vector<std::string>& files) {
    files.clear();
    int64_t libraryId = 0;
    if (HostError error = hostdb::FindLibrary(db_, library, libraryId)) return error;
    Statement select(db_, "SELECT name FROM hostdb_files WHERE library_id = ? ORDER BY name");
    select.Bind(1, libraryId);
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) files.push_back(select.Text(0));
    return rc == SQLITE_DONE ? HostError{} : SqliteFailure(db_, "listing");
}

HostError SqliteEngine::CreateLibrary(const std::string& library, std::string_view text) {
    return InsertLibrary(db_, library, text);
}

HostError SqliteEngine::CreateFile(const std::string& library, const std::string& file, FileType type,
                                   const std::vector<HostField>& fields, PublicAuthority authority,
                                   std::string_view text, uint16_t ccsid, int64_t& fileId) {
    int64_t libraryId = 0;
    if (HostError error = hostdb::FindLibrary(db_, library, libraryId)) return error;
    if (HostError error = InsertFile(db_, libraryId, file, type, fields, authority, text, fileId)) return error;
    // Zero means that no CCSID was given, and then none is recorded.
    return ccsid != 0 ? SetFileCcsid(db_, fileId, ccsid) : HostError{};
}

HostError SqliteEngine::CreateMember(const FileInfo& file, const std::string& member, std::string_view text,
                                     int64_t& memberId) {
    return InsertMember(db_, file.id, member, text, memberId);
}

HostError SqliteEngine::Drop(std::string_view text) {
    // One transaction covers the catalog rows and the record tables, so that they change together.
    // Both successful paths must reach Commit.
    Transaction transaction(db_);
    if (HostError error = transaction.Begin()) return error;
    std::vector<int64_t> files;
    // The text alone decides the form: "LIB" drops a library with all its files, "LIB/FILE" one
    // file, and "LIB/FILE(MBR)" one member.
    if (text.find('/') == std::string_view::npos && text.find('(') == std::string_view::npos) {
        std::string library;
        if (HostError error = NeedName(text, "library", library)) return error;
        int64_t libraryId = 0;
        if (HostError error = hostdb::FindLibrary(db_, library, libraryId)) return error;
        // The ids are collected first and this statement ends with its block, because SQLite
        // refuses DROP TABLE while a select on the same connection is still running.
        Statement select(db_, "SELECT id FROM hostdb_files WHERE library_id = ?");
        select.Bind(1, libraryId);
        int rc;
        while ((rc = select.Step()) == SQLITE_ROW) files.push_back(select.Int(0));
        if (rc != SQLITE_DONE) return SqliteFailure(db_, "drop");
        Statement remove(db_, "DELETE FROM hostdb_libraries WHERE id = ?");
        remove.Bind(1, libraryId);
        if (remove.Step() != SQLITE_DONE) return SqliteFailure(db_, "drop");
    } else {
        FileReference reference;
        if (HostError error = ParseFileReference(text, reference)) return error;
        FileInfo info;
        int64_t memberId = 0;
        if (HostError error = hostdb::FindFile(db_, reference, info, &memberId)) return error;
        if (!reference.member.empty()) {
            // FindFile reports success although the member is absent; an id still at 0 shows it.
            if (memberId == 0) return Refuse(kHostNoMember, "Member " + reference.member + " not found.");
            if (HostError error = DeleteRecords(db_, info.id, memberId)) return error;
            Statement remove(db_, "DELETE FROM hostdb_members WHERE id = ?");
            remove.Bind(1, memberId);
            if (remove.Step() != SQLITE_DONE) return SqliteFailure(db_, "drop");
            // A single member is finished here. Its file and the record table stay, so the loop
            // below must not run.
            return transaction.Commit();
        }
        files.push_back(info.id);
    }
    // Empty for a library without files; then only the library row goes.
    for (int64_t fileId : files) {
        for (const char* table : {"hostdb_fields", "hostdb_members"}) {
            // A table name cannot be a bound parameter; joining it in is possible because it comes
            // from the fixed list above.
            Statement remove(db_, std::string("DELETE FROM ") + table + " WHERE file_id = ?");
            remove.Bind(1, fileId);
            if (remove.Step() != SQLITE_DONE) return SqliteFailure(db_, "drop");
        }
        if (HostError error = DeleteFileCcsid(db_, fileId)) return error;
        if (HostError error = DeleteFieldDetails(db_, fileId)) return error;
        Statement remove(db_, "DELETE FROM hostdb_files WHERE id = ?");
        remove.Bind(1, fileId);
        if (remove.Step() != SQLITE_DONE) return SqliteFailure(db_, "drop");
        // The records of all members lie in this one table, so they go with it and need no
        // deletion of their own.
        if (HostError error = Execute(db_, "DROP TABLE " + QuoteIdentifier(RecordTableName(fileId)))) return error;
    }
    return transaction.Commit();
}

HostError SqliteEngine::CountRecords(const FileInfo& file, int64_t memberId, int64_t& count) {
    return hostdb::CountRecords(db_, file.id, memberId, count);
}

HostError SqliteEngine::ClearMember(const FileInfo& file, int64_t memberId) {
    // BEGIN IMMEDIATE already holds the database's write lock.
    if (HostError error = ReserveMember(file, memberId)) return error;
    // Only the records go; the member keeps its catalog row and its id.
    return DeleteRecords(db_, file.id, memberId);
}

HostError SqliteEngine::ReserveMember(const FileInfo& file, int64_t memberId) {
    // BEGIN IMMEDIATE already holds the database's write lock: a transfer that waits for it
    // learns for which member.
    std::string member;
    // The name serves only the note for others who wait. If it cannot be read, the note says
    // "LIB/FILE()" and the work goes on.
    if (MemberName(file, memberId, member)) member.clear();
    NoteLockHolder(db_, file.library + "/" + file.name + "(" + member + ")");
    return {};
}

HostError SqliteEngine::LastSourceSequence(const FileInfo& file, int64_t memberId, int64_t& sequence) {
    // Numbers are compared as REAL because as text "9" would rank above "10". The cast back cuts
    // the fraction, so a highest value of 12.50 gives 12. A member without records gives 0 through
    // coalesce.
    Statement last(db_, "SELECT CAST(coalesce(max(CAST(\"SRCSEQ\" AS REAL)), 0) AS INTEGER) FROM " +
                            QuoteIdentifier(RecordTableName(file.id)) + " WHERE " + MemberRecordsCondition(memberId));
    if (last.Step() != SQLITE_ROW) return SqliteFailure(db_, "source sequence");
    sequence = last.Int(0);
    return {};
}

HostError SqliteEngine::OpenWriter(const WriteTarget& target, std::unique_ptr<RecordWriter>& writer) {
    // Stays 0 unless records are added; with `add` the writer continues from the member's last
    // record number.
    int64_t lastRecord = 0;
    if (target.add) {
        if (HostError error = LastRecordNumber(db_, target.file.id, target.memberId, lastRecord)) return error;
    }
    return OpenSqliteWriter(db_, target, lastRecord, writer);
}

std::string SqliteEngine::MemberSubquery(const FileInfo& file, int64_t memberId, std::string& table) {
    table = RecordTableName(file.id);
    std::string sql = "(SELECT ";
    // Naming the fields keeps the record key column out of the result, so a SELECT * over the
    // subquery shows only the file's own fields.
    for (size_t i = 0; i < file.fields.size(); ++i) sql += (i ? ", " : "") + QuoteIdentifier(file.fields[i].name);
    return sql + " FROM " + QuoteIdentifier(table) + " WHERE " + MemberRecordsCondition(memberId) + ")";
}

HostError SqliteEngine::OpenSelect(const std::string& sql, const std::map<std::string, std::string>& tables,
                                   const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                                   std::vector<ResultColumn>& columns, std::unique_ptr<RecordCursor>& cursor) {
    Statement select;
    // The statement is filled in through out() and owned by `select`, so each early return below
    // also releases it.
    if (HostError error = PrepareGuardedSelect(db_, sql, tables, select.out())) return error;
    sqlite3_stmt* statement = select.get();
    std::vector<int> expressions;
    columns.clear();
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        // These two calls see through subqueries to the stored column and give null for an
        // expression. They exist only in an SQLite built with SQLITE_ENABLE_COLUMN_METADATA.
        const char* table = sqlite3_column_table_name(statement, i);
        const char* origin = sqlite3_column_origin_name(statement, i);
        ResultColumn column;
        if (table && origin) {
            // The map is keyed by record table name, the name that SQLite reports, and not by the
            // host's file name.
            if (auto file = files.find(table); file != files.end()) {
                for (const HostField& field : file->second.fields) {
                    if (field.name == origin) {
                        column.field = field;
                        column.fileField = true;
                    }
                }
            }
        }
        // A column's type is sought in three places: the file's field, then the type worked out
        // for exact arithmetic, and last the values themselves.
        if (!column.fileField) {
            if (const HostField* type = TypedResult(typed, static_cast<size_t>(i))) {
                column.field = *type;  // the exact arithmetic's result type
            } else {
                expressions.push_back(i);
            }
        }
        const char* label = sqlite3_column_name(statement, i);
        column.label = label ? label : "";
        // One entry per statement column, in order, even where the type is still open;
        // TypeExpressions finds its entries by column index.
        columns.push_back(column);
    }
    // This reads the whole result once before the first row is delivered, so it is done only when
    // some column needs it.
    if (!expressions.empty()) {
        if (HostError error = TypeExpressions(db_, statement, expressions, columns)) return error;
    }
    // Ownership moves to the cursor, and the statement must be at its start by now.
    cursor = std::make_unique<SqliteCursor>(db_, std::move(select));
    return {};
}

HostError SqliteEngine::InsertRows(const FileInfo& info, int64_t memberId, const std::vector<RowValues>& rows) {
    // The key comes first, so it is parameter 1 and the fields follow from 2.
    std::string sql = "INSERT INTO " + QuoteIdentifier(RecordTableName(info.id)) + "(" + QuoteIdentifier(kRecordKeyColumn);
    std::string values = "?";
    for (const HostField& field : info.fields) {
        sql += ", " + QuoteIdentifier(field.name);
        values += ", ?";
    }
    sql += ") VALUES (" + values + ")";
    Statement insert(db_, sql);
    if (!insert) return SqliteFailure(db_, "insert");
    int64_t recordNumber = 0;
    // Read once; the loop counts on from there. After a last record 5 the new rows become 6, 7 and
    // so on.
    if (HostError error = LastRecordNumber(db_, info.id, memberId, recordNumber)) return error;
    size_t rowNumber = 0;
    for (const RowValues& row : rows) {
        ++rowNumber;
        // A statement must be reset before it can run and be bound again; on the first round this
        // changes nothing. A reset keeps the old bindings, so each row has to bring a value for
        // every field, in field order.
        sqlite3_reset(insert.get());
        // Tested before the increment, so the highest number itself is still given out.
        if (recordNumber == kMaxRecordNumber) {
            return Refuse(kHostValueDoesNotFit, "A member holds at most " + std::to_string(kMaxRecordNumber) + " records.");
        }
        insert.Bind(1, RecordKey(memberId, ++recordNumber));
        for (size_t i = 0; i < row.size(); ++i) {
            if (HostError error = BindTextValue(insert.get(), static_cast<int>(i) + 2, info.fields[i], row[i])) {
                // Rows are counted from 1 for the message. Rows inserted before the failing one
                // are not undone here; that is left to the caller's transaction.
                error.text = "Row " + std::to_string(rowNumber) + ": " + error.text;
                return error;
            }
        }
        if (insert.Step() != SQLITE_DONE) return SqliteFailure(db_, "insert");
    }
    return {};
}

HostError SqliteEngine::ReadRows(const FileInfo& info, int64_t memberId, std::vector<RowValues>& rows) {
    std::string sql = "SELECT ";
    for (size_t i = 0; i < info.fields.size(); ++i) sql += (i ? ", " : "") + QuoteIdentifier(info.fields[i].name);
    // The key is built from member and record number, so its order is the order in which the
    // records were numbered.
    sql += " FROM " + QuoteIdentifier(RecordTableName(info.id)) + " WHERE " + MemberRecordsCondition(memberId) +
           " ORDER BY " + QuoteIdentifier(kRecordKeyColumn);
    Statement select(db_, sql);
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
        RowValues row;
        for (size_t i = 0; i < info.fields.size(); ++i) row.push_back(StoredValueText(select.get(), static_cast<int>(i), info.fields[i]));
        // Rows are added behind whatever the caller's vector already holds; it is not cleared
        // first as in the listing methods.
        rows.push_back(std::move(row));
    }
    return rc == SQLITE_DONE ? HostError{} : SqliteFailure(db_, "records");
}

}  // namespace vxfrpcs::hostdb
