// The catalog tables of a host database and the operations on them that both the host commands
// and the transfer conversations use: schema, lookups of libraries, files and members, creation
// and removal. Record tables are named by file id; field columns by field name, quoted.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "hostdb/host_database.h"
#include "hostdb/host_error.h"
#include "hostdb/host_field.h"
#include "hostdb/sqlite/sql_collations.h"

namespace vxfrpcs::hostdb {

// A record's key, the rowid of its file's record table: its member in the high 32 bits, its
// arrival number (from 1) in the low 32. A member's records lie together in order, a send
// appends to the end of the table, and no index of members is kept up.
inline constexpr const char* kRecordKeyColumn = "hostdb_key";
inline constexpr int64_t kMaxRecordNumber = 0xFFFFFFFF;
constexpr int64_t RecordKey(int64_t memberId, int64_t number) { return memberId << 32 | number; }
// The SQL condition that selects a member's records (our own numbers only).
std::string MemberRecordsCondition(int64_t memberId);

std::string QuoteIdentifier(std::string_view name);
std::string RecordTableName(int64_t fileId);  // unquoted
// The declared column type that gives a field its stored form and its comparison.
std::string ColumnDeclaration(const HostField& field);

HostError SqliteFailure(sqlite3* db, std::string_view what);

// Every connection to a host database: collations, limits, no extension loading, defensive mode.
HostError PrepareConnection(sqlite3* db, const SortSequence* sequence);
HostError CreateSchema(sqlite3* db);
HostError CheckSchema(sqlite3* db);  // refuses a database that is not a host system

// Resolves a file (library optional when one library alone has the file) into `info`, with its
// fields and members. `member` (may be null) receives the member id of the reference's member,
// or of the first member; 0 when the file has none.
// The members' record counts are filled in only when asked for: counting reads every record.
HostError FindFile(sqlite3* db, const FileReference& reference, FileInfo& info, int64_t* memberId,
                   bool countRecords = false);
HostError FindLibrary(sqlite3* db, std::string_view library, int64_t& libraryId);

HostError InsertLibrary(sqlite3* db, const std::string& library, std::string_view text);
HostError InsertFile(sqlite3* db, int64_t libraryId, const std::string& file, FileType type,
                     const std::vector<HostField>& fields, PublicAuthority authority,
                     std::string_view text, int64_t& fileId);
// A file's own CCSID (one the host's tables hold: the caller checks); 0, the host system's, for a
// file without one. Host systems made before files had their own CCSID lack the table until a
// file is given one.
HostError SetFileCcsid(sqlite3* db, int64_t fileId, uint16_t ccsid);
HostError ReadFileCcsid(sqlite3* db, int64_t fileId, uint16_t& ccsid);
HostError DeleteFileCcsid(sqlite3* db, int64_t fileId);
// The positive signs and texts of a dropped file's fields (a new file may take its id).
HostError DeleteFieldDetails(sqlite3* db, int64_t fileId);

HostError InsertMember(sqlite3* db, int64_t fileId, const std::string& member,
                       std::string_view text, int64_t& memberId);
HostError CountRecords(sqlite3* db, int64_t fileId, int64_t memberId, int64_t& count);
// The record number of a member's last record; 0 when it has none.
HostError LastRecordNumber(sqlite3* db, int64_t fileId, int64_t memberId, int64_t& number);
HostError DeleteRecords(sqlite3* db, int64_t fileId, int64_t memberId);

// Runs a statement without results; the text is our own, never request text.
HostError Execute(sqlite3* db, const std::string& sql);
// BEGIN IMMEDIATE: the write lock, or the refusal of a database that cannot be written.
HostError BeginWrite(sqlite3* db);

class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();  // rolls back unless committed
    HostError Begin();
    HostError Commit();

private:
    sqlite3* db_;
    bool open_ = false;
};

}  // namespace vxfrpcs::hostdb
