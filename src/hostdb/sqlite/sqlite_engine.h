// The embedded engine: one SQLite database file is one host system, with the host's catalog
// tables (sqlite_catalog.h) and a record table per file whose keys place each member's records
// together.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "hostdb/host_engine.h"
#include "hostdb/sqlite/sqlite_query_guard.h"

namespace vxfrpcs::hostdb {

class SqliteEngine : public HostEngine {
public:
    // Opens an existing host system (`create`: makes a new one in a file that does not exist).
    static HostError Open(const std::string& path, bool create, std::unique_ptr<SqliteEngine>& engine);
    ~SqliteEngine() override;

    sqlite3* handle() const { return db_; }
    QueryGuard* Guard() override { return &guard_; }

    HostError Begin() override;
    HostError Commit() override;
    void Rollback() override;
    HostError UseSortSequence(SortSequence sequence) override;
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
    ArithmeticSpelling Arithmetic() const override { return ArithmeticSpelling::kSqliteFunctions; }
    HostError OpenSelect(const std::string& sql, const std::map<std::string, std::string>& tables,
                         const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                         std::vector<ResultColumn>& columns, std::unique_ptr<RecordCursor>& cursor) override;
    HostError InsertRows(const FileInfo& file, int64_t memberId, const std::vector<RowValues>& rows) override;
    HostError ReadRows(const FileInfo& file, int64_t memberId, std::vector<RowValues>& rows) override;

private:
    SqliteEngine() = default;
    // Opens `name` with `flags` in place of any connection before, and prepares it.
    HostError Connect(const std::string& name, int flags);
    // The database can be read (a read-only file of WAL mode cannot where its folder is too).
    bool Readable();
    sqlite3* db_ = nullptr;
    // Read by the HOSTCHAR collation at every comparison; it must live as long as the connection.
    std::unique_ptr<SortSequence> sortSequence_ = std::make_unique<SortSequence>(SortSequence::Hex);
    bool inTransaction_ = false;
    SqliteQueryGuard guard_;  // its progress handler lives as long as the connection
};

}  // namespace vxfrpcs::hostdb
