// The ODBC engine: a host system kept in any ODBC data source (unixODBC). Libraries are schemas
// and files are tables (views read-only), one member named like the file; a file the host
// creates is a table of its own with a member column and each record's number, its fields and
// members kept in the host's catalog tables in the source (odbc_catalog.cpp). The dialect
// (odbc_dialect.h) adds what a source needs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/host_engine.h"
#include "hostdb/odbc/odbc_connection.h"
#include "hostdb/odbc/odbc_dialect.h"

namespace vxfrpcs::hostdb::odbc {

struct OdbcConfig {
    std::string connection;  // "DSN=...;..." or "Driver=...;..."
    std::string dialect;     // empty: from the DBMS name
    uint16_t textLength = 0; // the length of text columns without one (0: they are left out)
};

class OdbcEngine : public HostEngine {
public:
    static HostError Open(const OdbcConfig& config, bool create, std::unique_ptr<OdbcEngine>& engine);
    ~OdbcEngine() override;
    Dialect dialect() const { return dialect_; }

    HostError Begin() override;
    HostError Commit() override;
    void Rollback() override;
    HostError UseSortSequence(SortSequence sequence) override;
    void UseQueryLimits(const QueryLimits& limits) override { limits_ = limits; }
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
    ArithmeticSpelling Arithmetic() const override;
    HostError RefuseMisjudgedSelect(std::string_view text, const std::vector<FileInfo>& named, const FieldLookup& lookup) const override;
    HostError OpenSelect(const std::string& sql, const std::map<std::string, std::string>& tables,
                         const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                         std::vector<ResultColumn>& columns, std::unique_ptr<RecordCursor>& cursor) override;
    HostError InsertRows(const FileInfo& file, int64_t memberId, const std::vector<RowValues>& rows) override;
    HostError ReadRows(const FileInfo& file, int64_t memberId, std::vector<RowValues>& rows) override;

    // A table as the engine found it.
    struct Table {
        std::string schema, name;  // schema empty: the source's default
        bool created = false;      // by the host: member column, record numbers, catalog entries
        bool view = false;
        std::vector<std::string> columns;               // real column names, in field order
        std::map<std::string, std::string> leftOut;     // host name -> why it has no host form
        std::vector<std::string> members = {};          // IBM i: by member id - 1, in creation order
    };

private:
    OdbcEngine(std::unique_ptr<Connection> connection, Dialect dialect, uint16_t textLength)
        : connection_(std::move(connection)), dialect_(dialect), textLength_(textLength) {}
    // The host's catalog tables, made where the source has none and may have them.
    HostError PrepareCatalog(bool create);
    HostError NeedCatalog() const;
    std::string Quote(std::string_view name) const;
    // The profile's time limit as the driver takes it: whole seconds, at least one.
    SQLULEN QueryTimeout() const;
    HostError RunRefusal(const Diagnostic& diagnostic) const;
    std::string QualifiedName(const Table& table) const;
    // Whether a member's subquery gives the field as an integer, which the source compares by value.
    bool ComparesAsWhole(const HostField& field, const Table& table) const;
    // Tables of other makers: by library and file, their real schema and name, views marked.
    struct ForeignTable {
        std::string library, file, schema, name;
        bool view = false;
    };
    HostError ListForeignTables(std::vector<ForeignTable>& tables);
    HostError LoadCreated(int64_t id, FileInfo& info, bool countRecords);
    HostError LoadForeign(const ForeignTable& table, FileInfo& info, bool countRecords);
    HostError NextId(const char* table, int64_t& id);
    HostError OpenInserter(const FileInfo& file, int64_t memberId, const std::vector<HostField>& fields, bool add,
                           bool numberSource, bool dateSource, std::unique_ptr<RecordWriter>& writer);
    // The checks of a select's text, then its read-only transaction (and its plan's check).
    HostError StartSelect(const std::string& sql, const std::map<std::string, FileInfo>& files);
    // The result's columns: a file's field, the exact arithmetic's type, a date or time, or an
    // expression typed from its values (`expressions`, with their SQL types).
    HostError DescribeResult(SQLHSTMT handle, const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                             std::vector<ResultColumn>& columns, std::vector<size_t>& expressions,
                             std::vector<SQLSMALLINT>& expressionTypes);
    HostError TypeExpressions(const std::string& sql, const std::vector<size_t>& expressions,
                              const std::vector<SQLSMALLINT>& types, std::vector<ResultColumn>& columns);
    // IBM i (odbc_ibmi_engine.cpp): files and members from the QSYS2 catalog views, a member
    // through an alias of its own in QTEMP.
    HostError ListIbmiFiles(std::vector<ForeignTable>& tables);
    HostError ListIbmiMembers(std::vector<CatalogEntry>& entries);
    HostError LoadIbmiFile(const ForeignTable& table, FileInfo& info, bool countRecords);
    HostError CountIbmiRecords(const FileInfo& file, int64_t memberId, int64_t& count);
    // Makes the alias of a member; its name.
    HostError IbmiAlias(const FileInfo& file, int64_t memberId, std::string& alias);
    std::string IbmiMemberSubquery(const FileInfo& file, int64_t memberId);
    HostError CreatePendingAliases();
    // A replace that cannot be rolled back is refused: the file must be journaled.
    HostError CheckJournaled(const FileInfo& file);
    // PostgreSQL's driver: the plan reads the tables of the files named (and what a view among
    // them reads) and calls no function in its from list, as on the native engine.
    // The INSERT into `into` (PostgreSQL) of a block's rows from one text array a column, each
    // element read as its column's type so that the column's own length and precision still hold.
    HostError PrepareColumnArrays(const Table& table, const std::string& into, const std::vector<std::string>& names,
                                  std::unique_ptr<Statement>& statement);
    HostError CheckPostgresPlan(const std::string& sql, const std::map<std::string, FileInfo>& files);
    HostError RefuseLeftOut(const std::string& sql, const std::map<std::string, FileInfo>& files) const;
    // A select whose decimal arithmetic the source would compute in floating point.
    HostError RefuseInexactArithmetic(const std::string& sql) const;

    std::unique_ptr<Connection> connection_;
    QueryLimits limits_;
    Dialect dialect_;
    uint16_t textLength_;
    bool catalog_ = false;           // the source holds the host's catalog tables
    std::string quote_ = "\"";
    std::string defaultSchema_;      // where the host's tables are made (PostgreSQL: current_schema())
    std::map<int64_t, Table> tables_;  // by file id: created files by catalog id, the others below 0
    int64_t nextForeignId_ = -1;
    struct PendingAlias {
        size_t index;
        std::string library, file, member;
    };
    std::vector<PendingAlias> pendingAliases_;  // of the select being rewritten
    size_t aliases_ = 0;                        // aliases made on the connection so far
};

}  // namespace vxfrpcs::hostdb::odbc
