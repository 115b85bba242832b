// The database below a host system: where its catalog and records are kept. The request
// language, the replies and the conversation are the host's own and the same for every engine;
// an engine answers catalog lookups, runs a rewritten select and stores a replace's records.
// Each engine has its folder (sqlite/, postgres/, odbc/) and a row of the engine table
// (engine_table.h), which opens it by name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/decimal_expressions.h"
#include "hostdb/host_database.h"
#include "hostdb/host_error.h"
#include "hostdb/host_field.h"
#include "hostdb/query_limits.h"
#include "hostdb/record_codec.h"
#include "hostdb/record_plan.h"
#include "hostdb/host_value_order.h"

namespace vxfrpcs::hostdb {

// Library, file and member names of a listing, in listing order; member empty for files.
struct CatalogEntry {
    std::string library, file, member;
};

// The rows of a running select, in host form.
class RecordCursor {
public:
    virtual ~RecordCursor() = default;
    // Moves to the next row; `row` false at the end.
    virtual HostError Next(bool& row) = 0;
    // The row's column `column` as the bytes of `field` in a host record.
    virtual HostError Encode(size_t column, const HostField& field, const RecordOptions& options, uint8_t* out) = 0;
    // The row's columns as one record of `plan`: by default column by column through Encode.
    virtual HostError EncodeRecord(const RecordPlan& plan, const RecordOptions& options, uint8_t* record);
};

// The records of a replace, in host form, on their way into the member.
class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    // One host record holding the writer's fields in order (a PC-form record: see RecordOptions);
    // `sequence` is the SRCSEQ the host gives it (0: none).
    virtual HostError Write(const uint8_t* record, const RecordOptions& options, int64_t sequence) = 0;
    // Everything written is in the database (inside the engine's transaction).
    virtual HostError Finish() = 0;
};

// A column of a select's result: the file's field it reads, or an expression typed from the
// result; `label` is the name the database gives it.
struct ResultColumn {
    HostField field;
    bool fileField = false;
    std::string label;
};

// What a replace writes: the member, the fields each record carries, and for a source file
// whether the host numbers SRCSEQ (and dates SRCDAT with 0).
struct WriteTarget {
    FileInfo file;
    int64_t memberId = 0;
    std::vector<HostField> fields;
    bool numberSource = false;
    bool dateSource = false;
    DateTimeOptions dateTime;  // the record form of date and time fields
    bool add = false;          // the records follow the member's own, numbered after its last
};

class HostEngine {
public:
    virtual ~HostEngine() = default;

    // The guard that bounds this engine's selects (query_limits.h); null where the server
    // bounds them itself (PostgreSQL: the select's statement_timeout).
    virtual QueryGuard* Guard() { return nullptr; }
    // The host system's limits, for an engine whose server bounds its selects itself: the
    // memory a select may take, how long a request waits for a member that another transfer
    // holds, and whom it tells of the wait. An engine with a guard (SQLite) takes them from it.
    virtual void UseQueryLimits(const QueryLimits&) {}

    // One transaction at a time; a transaction that is not committed rolls back.
    virtual HostError Begin() = 0;
    virtual HostError Commit() = 0;
    virtual void Rollback() = 0;

    // The sort sequence of character comparisons from now on (the options clause).
    virtual HostError UseSortSequence(SortSequence sequence) = 0;

    virtual HostError FindLibrary(std::string_view library) = 0;
    // Resolves a file (library optional when one library alone has it) with its fields, members
    // and the public authority the connection has to it. `memberId` (may be null) receives the
    // id of the reference's member, or of the first member; 0 when there is none.
    virtual HostError FindFile(const FileReference& reference, FileInfo& info, int64_t* memberId,
                               bool countRecords = false) = 0;
    virtual HostError MemberName(const FileInfo& file, int64_t memberId, std::string& name) = 0;
    // Every file (or every member) of every library, ordered by library, file, member creation.
    virtual HostError ListCatalog(bool members, std::vector<CatalogEntry>& entries) = 0;
    virtual HostError ListLibraries(std::vector<std::string>& libraries) = 0;
    virtual HostError ListFiles(std::string_view library, std::vector<std::string>& files) = 0;

    virtual HostError CreateLibrary(const std::string& library, std::string_view text) = 0;
    // Inside a transaction: a new file with its record table (`ccsid`: its own CCSID, kept in the
    // host's catalog; 0: it takes the host system's), and a member of a file.
    virtual HostError CreateFile(const std::string& library, const std::string& file, FileType type,
                                 const std::vector<HostField>& fields, PublicAuthority authority,
                                 std::string_view text, uint16_t ccsid, int64_t& fileId) = 0;
    virtual HostError CreateMember(const FileInfo& file, const std::string& member, std::string_view text,
                                   int64_t& memberId) = 0;
    // Drops "LIB" (with its files), "LIB/FILE" or "LIB/FILE(MBR)".
    virtual HostError Drop(std::string_view reference) = 0;

    virtual HostError CountRecords(const FileInfo& file, int64_t memberId, int64_t& count) = 0;
    // Inside a transaction: waits for any other replace of the member, then removes its records.
    virtual HostError ClearMember(const FileInfo& file, int64_t memberId) = 0;
    // Inside a transaction: waits for any other replace of the member, which keeps its records.
    virtual HostError ReserveMember(const FileInfo& file, int64_t memberId) = 0;
    // The highest SRCSEQ of a source member's records, whole; 0 when it has none.
    virtual HostError LastSourceSequence(const FileInfo& file, int64_t memberId, int64_t& sequence) = 0;
    virtual HostError OpenWriter(const WriteTarget& target, std::unique_ptr<RecordWriter>& writer) = 0;

    // The SQL that stands for a member of a file in a select's from list, and the table it reads.
    virtual std::string MemberSubquery(const FileInfo& file, int64_t memberId, std::string& table) = 0;
    // How a select's decimal arithmetic is written so that this engine computes it exactly.
    virtual ArithmeticSpelling Arithmetic() const = 0;
    // Refuses a select (its file references still placeholders, `named` the files they name) whose
    // answer this engine would get wrong; engines that compare every type by value accept all.
    virtual HostError RefuseMisjudgedSelect(std::string_view, const std::vector<FileInfo>&, const FieldLookup&) const { return {}; }
    // Runs a rewritten select read-only under the guard: `tables` are the tables it may read,
    // `files` their host files (by table); an expression column that `typed` names takes that
    // type (the exact arithmetic's), the others are typed from the result.
    virtual HostError OpenSelect(const std::string& sql, const std::map<std::string, std::string>& tables,
                                 const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                                 std::vector<ResultColumn>& columns, std::unique_ptr<RecordCursor>& cursor) = 0;

    // Host commands: rows as texts (host_database.h).
    virtual HostError InsertRows(const FileInfo& file, int64_t memberId, const std::vector<RowValues>& rows) = 0;
    virtual HostError ReadRows(const FileInfo& file, int64_t memberId, std::vector<RowValues>& rows) = 0;
};

// The refusal of a result column computed in floating point (`column` from 0), which no decimal
// type would hold exactly.
HostError RefuseFloatingPoint(size_t column);

// Where a host system is kept: the engine's name (engine_table.h) and its place, a database
// file or a connection string (PostgreSQL's empty: the PG* environment and ~/.pgpass decide);
// for an ODBC source also its dialect (empty: from the source) and the length of text columns
// without one (0: such columns are left out).
struct EngineConfig {
    std::string engine = "sqlite";
    std::string database;
    std::string conninfo;
    std::string dialect = {};
    uint16_t textLength = 0;
};
// Opens the engine of a host system by the engine table; `create` makes a new host system kept
// in a database file, or the host's own catalog where a server's database has none yet.
HostError OpenEngine(const EngineConfig& config, bool create, std::unique_ptr<HostEngine>& engine);

}  // namespace vxfrpcs::hostdb
