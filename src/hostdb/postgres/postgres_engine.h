// The PostgreSQL engine: a host system served by a database server through libpq. Libraries are
// schemas and files are tables (views read-only). A file the host creates stores exact types
// (postgres_types.h) with a member column and each record's number, and the host keeps its
// fields' host types and its members in a catalog of its own (schema hostdb_catalog); any other
// table is a file of one member named like the file. Authority is what the server grants the
// connecting role.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "hostdb/host_engine.h"
#include "hostdb/query_limits.h"

namespace vxfrpcs::hostdb {

// libpq's connection, kept out of this header: choosing an engine does not reach libpq.
struct PostgresConnection;

// A connection string as it may be shown: every password value replaced by ****.
std::string MaskedConninfo(const std::string& conninfo);

class PostgresEngine : public HostEngine {
public:
    // Connects (`conninfo` empty: the PG* environment and ~/.pgpass) and makes the host's
    // catalog where the database has none yet.
    static HostError Open(const std::string& conninfo, bool create, std::unique_ptr<PostgresEngine>& engine);
    ~PostgresEngine() override;

    HostError Begin() override;
    HostError Commit() override;
    void Rollback() override;
    HostError UseSortSequence(SortSequence sequence) override;
    void UseQueryLimits(const QueryLimits& limits) override {
        memoryBytes_ = limits.memoryBytes;
        lockWait_ = limits;
    }
    HostError FindLibrary(std::string_view library) override;
    HostError FindFile(const FileReference& reference, FileInfo& info, int64_t* memberId,
                       bool countRecords = false) override;
    HostError MemberName(const FileInfo& file, int64_t memberId, std::string& name) override;
    HostError ListCatalog(bool members, std::vector<CatalogEntry>& entries) override;
    HostError ListLibraries(std::vector<std::string>& libraries) override;
    HostError ListFiles(std::string_view library, std::vector<std::string>& files) override;
    HostError CreateLibrary(const std::string& library, std::string_view text) override;
    HostError CreateFile(const std::string& library, const std::string& file, FileType type,
                         const std::vector<HostField>& fields, PublicAuthority authority, std::string_view text, uint16_t ccsid,
                         int64_t& fileId) override;
    HostError CreateMember(const FileInfo& file, const std::string& member, std::string_view text,
                           int64_t& memberId) override;
    HostError Drop(std::string_view reference) override;
    HostError CountRecords(const FileInfo& file, int64_t memberId, int64_t& count) override;
    HostError ClearMember(const FileInfo& file, int64_t memberId) override;
    HostError ReserveMember(const FileInfo& file, int64_t memberId) override;
    HostError LastSourceSequence(const FileInfo& file, int64_t memberId, int64_t& sequence) override;
    HostError OpenWriter(const WriteTarget& target, std::unique_ptr<RecordWriter>& writer) override;
    std::string MemberSubquery(const FileInfo& file, int64_t memberId, std::string& table) override;
    ArithmeticSpelling Arithmetic() const override { return ArithmeticSpelling::kPostgresNumeric; }
    HostError OpenSelect(const std::string& sql, const std::map<std::string, std::string>& tables,
                         const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                         std::vector<ResultColumn>& columns, std::unique_ptr<RecordCursor>& cursor) override;
    HostError InsertRows(const FileInfo& file, int64_t memberId, const std::vector<RowValues>& rows) override;
    HostError ReadRows(const FileInfo& file, int64_t memberId, std::vector<RowValues>& rows) override;

    // A table as the engine found it: its real names and, by field position, its columns.
    struct Table {
        std::string schema, name;
        bool created = false;   // by the host: member column, record numbers, catalog entries
        bool view = false;
        std::vector<std::string> columns;  // real column names, in field order
        std::vector<int> attributes;       // their attribute numbers
        std::vector<bool> keepsBlanks;     // VARCHAR or TEXT: a trailing blank is part of the value
        // Created by the host: each column has the type the host gives its field, and the member
        // and record numbers theirs, so a send may write binary COPY (a column altered since not).
        bool hostTypes = false;
    };

private:
    explicit PostgresEngine(std::unique_ptr<PostgresConnection> connection);
    HostError LoadTable(uint32_t oid, const std::string& library, FileInfo& info, bool countRecords);
    HostError RefuseValuesRecordsLose(const FileInfo& file, const Table& table);
    // COMMENT ON `object` (its kind and quoted name) with a text, as a literal made by libpq.
    HostError Comment(const std::string& object, std::string_view text);
    HostError WriteRecords(const FileInfo& file, int64_t memberId, const std::vector<RowValues>* rows,
                           const WriteTarget* target, std::unique_ptr<RecordWriter>& writer);

    std::unique_ptr<PostgresConnection> connection_;
    QueryLimits lockWait_;  // its lock-wait limit and waiting notice
    bool inTransaction_ = false;
    std::map<int64_t, Table> tables_;  // by table oid, the file id
    // The signs and texts of a created table's fields; `id` is its oid.
    HostError SetFieldDetails(const std::string& id, const std::vector<HostField>& fields);
    HostError LoadFieldDetails(const std::string& id, std::vector<HostField>& fields);
    bool fileCcsids_ = false;          // the catalog has its table of file CCSIDs
    bool fieldDetails_ = false;        // the catalog has its table of field signs and texts
    int64_t memoryBytes_ = QueryLimits{}.memoryBytes;
};

}  // namespace vxfrpcs::hostdb
