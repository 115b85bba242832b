// The ODBC engine's catalog: the host's own tables in the source for the files it creates
// (hostdb_libraries, hostdb_files, hostdb_fields, hostdb_members), and the source's tables of
// other makers as SQLTables and SQLColumns describe them (odbc_types.h maps their columns).
// Names reach SQL only quoted as identifiers, values only as parameters.
#include <algorithm>
#include <set>

#include "hostdb/odbc/odbc_engine.h"
#include "hostdb/odbc/odbc_types.h"

namespace vxfrpcs::hostdb::odbc {
namespace {

// The ids are handed out by NextId, not by the source. No foreign keys tie the tables together, so
// whatever deletes a file must delete its rows in hostdb_fields and hostdb_members itself, as Drop
// does.
constexpr const char* kCatalogTables[] = {
    "CREATE TABLE hostdb_libraries(name VARCHAR(10) NOT NULL PRIMARY KEY, text VARCHAR(255) NOT NULL)",
    "CREATE TABLE hostdb_files(id INTEGER NOT NULL PRIMARY KEY, library VARCHAR(10) NOT NULL, name VARCHAR(10) NOT NULL, "
    "type INTEGER NOT NULL, text VARCHAR(255) NOT NULL, ccsid INTEGER NOT NULL, authority INTEGER NOT NULL, "
    "UNIQUE(library, name))",
    "CREATE TABLE hostdb_fields(file_id INTEGER NOT NULL, position INTEGER NOT NULL, name VARCHAR(10) NOT NULL, "
    "kind INTEGER NOT NULL, length INTEGER NOT NULL, decimals INTEGER NOT NULL, positive_sign INTEGER NOT NULL, "
    "text VARCHAR(255) NOT NULL, PRIMARY KEY(file_id, position))",
    "CREATE TABLE hostdb_members(id INTEGER NOT NULL PRIMARY KEY, file_id INTEGER NOT NULL, name VARCHAR(10) NOT NULL, "
    "text VARCHAR(255) NOT NULL, UNIQUE(file_id, name))",
};
// Shared by the catalog tables and the record tables. ListForeignTables skips every name that
// begins with it, in any letter case, so a file the host created is not found a second time as a
// table of another maker.
constexpr const char* kHostTablePrefix = "hostdb_";
// All members of a created file keep their records in one table. This column holds the member's
// id, and together with the record number it forms the primary key.
constexpr const char* kMemberColumn = "hostdb_member";
constexpr const char* kRecordColumn = "hostdb_rrn";
// The member of a table the host did not create.
constexpr int64_t kOnlyMember = 1;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// File 7 has its records in "hostdb_f7". Naming the table by id lets two libraries each hold a
// file of the same name.
std::string RecordTable(int64_t id) { return std::string(kHostTablePrefix) + "f" + std::to_string(id); }

// A null reads as 0. Any other text must begin with an integer, because std::stoll throws when it
// finds none.
int64_t Number(const std::optional<std::string>& text) { return text ? std::stoll(*text) : 0; }

}  // namespace

// A quote character inside the name is doubled, so with '"' as the quote the name a"b becomes
// "a""b" and cannot end the identifier early.
std::string OdbcEngine::Quote(std::string_view name) const {
    std::string quoted = quote_;
    for (char c : name) {
        if (std::string(1, c) == quote_) quoted += quote_;
        quoted.push_back(c);
    }
    return quoted + quote_;
}

// Tables the host created carry no schema, so they are named bare and the source resolves them in
// the connection's current schema.
std::string OdbcEngine::QualifiedName(const Table& table) const {
    return (table.schema.empty() ? "" : Quote(table.schema) + ".") + Quote(table.name);
}

HostError OdbcEngine::PrepareCatalog(bool create) {
    Diagnostic diagnostic;
    // Reading hostdb_files is the test for a catalog: if the query runs, the other three tables
    // are taken to be there too. That is why the four are made in one transaction below.
    if (connection_->Try("SELECT count(*) FROM hostdb_files", {}, nullptr, diagnostic)) {
        catalog_ = true;
        return {};
    }
    if (dialect_ == Dialect::Ibmi) return {};  // IBM i's own catalog describes its files
    if (HostError error = connection_->Begin()) return error;
    // The tables are tried whatever `create` says; it decides only whether a failure to make them
    // is an error. When it is false the engine goes on with catalog_ unset, and NeedCatalog then
    // refuses whatever would create or drop.
    for (const char* table : kCatalogTables) {
        if (!connection_->Try(table, {}, nullptr, diagnostic)) {
            connection_->Rollback();
            // A source the connection may only read serves its own tables alone.
            if (!create) return {};
            return Refuse(kHostSystemError, "The data source has no host catalog and it cannot be made: " + diagnostic.message + ".");
        }
    }
    if (HostError error = connection_->Commit()) return error;
    catalog_ = true;
    return {};
}

HostError OdbcEngine::NeedCatalog() const {
    if (catalog_) return {};
    return Refuse(kHostCannotCreate, "The data source has no host catalog (vxfr host init makes it), so the host cannot create here.");
}

// Lists the source's tables and views that can be served as host files. The schema is taken as the
// library and the table name as the file, both folded to upper case, while the original spellings
// are kept for use in SQL.
HostError OdbcEngine::ListForeignTables(std::vector<ForeignTable>& found) {
    found.clear();
    if (dialect_ == Dialect::Ibmi) return ListIbmiFiles(found);
    std::unique_ptr<Statement> statement;
    if (HostError error = connection_->NewStatement(statement)) return error;
    SQLCHAR types[] = "TABLE,VIEW";
    SQLCHAR all[] = "%";
    if (!Succeeded(SQLTables(statement->handle(), nullptr, 0, all, SQL_NTS, all, SQL_NTS, types, SQL_NTS))) {
        return statement->Failed("catalog");
    }
    std::vector<TextRow> rows;
    Diagnostic diagnostic;
    if (!FetchText(statement->handle(), rows, diagnostic)) return Failure(diagnostic, "catalog");
    std::set<std::pair<std::string, std::string>> seen;
    for (const TextRow& row : rows) {
        // SQLTables returns catalog, schema, name and type in that order, so the schema is at
        // index 1.
        const std::string schema = row[1].value_or(""), name = row[2].value_or(""), type = row[3].value_or("");
        if (Lower(name).rfind(kHostTablePrefix, 0) == 0 || SystemSchema(dialect_, schema)) continue;
        ForeignTable table{"", "", schema, name, type == "VIEW"};
        // A table whose schema or name breaks the host's name rule is passed over without an
        // error: "customer_orders" has 15 characters and cannot be a file name. A source without
        // schemas gets a library name fixed for its dialect.
        if (!NormalizeName(schema.empty() ? LibraryWithoutSchema(dialect_) : schema, table.library)) continue;
        // Folding can make two tables the same file, such as Orders and ORDERS in one schema. The
        // first one listed is kept and the others are passed over.
        if (!NormalizeName(name, table.file) || !seen.insert({table.library, table.file}).second) continue;
        found.push_back(table);
    }
    return {};
}

// A library exists if the catalog has a row for it or if at least one usable table of the source
// falls in it, so a schema with no such table is not found. Names are compared exactly; the caller
// passes them already in upper case.
HostError OdbcEngine::FindLibrary(std::string_view library) {
    if (catalog_) {
        std::vector<TextRow> rows;
        if (HostError error = connection_->Run("SELECT name FROM hostdb_libraries WHERE name = ?", {std::string(library)}, &rows, "catalog")) {
            return error;
        }
        if (!rows.empty()) return {};
    }
    std::vector<ForeignTable> tables;
    if (HostError error = ListForeignTables(tables)) return error;
    for (const ForeignTable& table : tables) {
        if (table.library == library) return {};
    }
    return Refuse(kHostNoLibrary, "Library " + std::string(library) + " not found.");
}

// Looks for the file among those the host created and among the source's own tables, and loads the
// single match. A member that is not found is no error here: memberId is set to 0 and the caller
// must check it. memberId may be null when the member does not matter.
HostError OdbcEngine::FindFile(const FileReference& reference, FileInfo& info, int64_t* memberId, bool countRecords) {
    if (!reference.library.empty()) {
        // Checked first so that a missing library is reported as such and not as a missing file.
        if (HostError error = FindLibrary(reference.library)) return error;
    }
    std::vector<int64_t> created;
    if (catalog_) {
        std::vector<TextRow> rows;
        const std::string sql = "SELECT id FROM hostdb_files WHERE name = ?" + std::string(reference.library.empty() ? "" : " AND library = ?");
        std::vector<Parameter> parameters{reference.file};
        if (!reference.library.empty()) parameters.emplace_back(reference.library);
        if (HostError error = connection_->Run(sql, parameters, &rows, "catalog")) return error;
        for (const TextRow& row : rows) created.push_back(Number(row[0]));
    }
    std::vector<ForeignTable> foreign;
    if (HostError error = ListForeignTables(foreign)) return error;
    // With no library in the reference, every library is searched, so only the file name has to
    // match.
    foreign.erase(std::remove_if(foreign.begin(), foreign.end(),
                                 [&](const ForeignTable& t) {
                                     return t.file != reference.file || (!reference.library.empty() && t.library != reference.library);
                                 }),
                  foreign.end());
    const size_t matches = created.size() + foreign.size();
    if (matches == 0) {
        return Refuse(kHostNoFile, reference.library.empty() ? "File " + reference.file + " not found."
                                                             : "File " + reference.file + " not found in library " + reference.library + ".");
    }
    // If SALES/ORDERS and STOCK/ORDERS both exist, a plain ORDERS is refused rather than one of
    // them being picked.
    if (matches > 1) return Refuse(kHostNoFile, "File " + reference.file + " is in more than one library; name its library.");
    // Loading also records the table in tables_ under info.id. The member search below, and later
    // calls such as MemberName and CreateMember, depend on that entry.
    if (HostError error = created.empty() ? LoadForeign(foreign.front(), info, countRecords)
                                          : LoadCreated(created.front(), info, countRecords)) {
        return error;
    }
    if (!memberId) return {};
    *memberId = 0;
    if (!created.empty()) {
        std::vector<TextRow> rows;
        // An empty member means the first one. NextId gives each new member an id above those
        // present, so order by id is the order in which they were added.
        const std::string sql = reference.member.empty() ? "SELECT id FROM hostdb_members WHERE file_id = ? ORDER BY id"
                                                         : "SELECT id FROM hostdb_members WHERE file_id = ? AND name = ?";
        std::vector<Parameter> parameters{info.id};
        if (!reference.member.empty()) parameters.emplace_back(reference.member);
        if (HostError error = connection_->Run(sql, parameters, &rows, "catalog")) return error;
        if (!rows.empty()) *memberId = Number(rows.front()[0]);
    } else if (dialect_ == Dialect::Ibmi) {
        // Members on IBM i have no stored id; theirs is the position in this list, counted from 1
        // so that 0 can still mean not found. An empty member matches the first name.
        const std::vector<std::string>& names = tables_[info.id].members;
        for (size_t i = 0; i < names.size() && *memberId == 0; ++i) {
            if (reference.member.empty() || names[i] == reference.member) *memberId = static_cast<int64_t>(i + 1);
        }
    } else if (reference.member.empty() || reference.member == info.name) {
        *memberId = kOnlyMember;
    }
    return {};
}

// Rebuilds the description of a created file from its rows in three catalog tables. The caller's
// info is left alone until all three queries have succeeded.
HostError OdbcEngine::LoadCreated(int64_t id, FileInfo& info, bool countRecords) {
    std::vector<TextRow> file, fields, members;
    if (HostError error = connection_->Run("SELECT library, name, type, text, ccsid, authority FROM hostdb_files WHERE id = ?", {id},
                                           &file, "catalog")) {
        return error;
    }
    if (file.size() != 1) return Refuse(kHostNoFile, "File " + std::to_string(id) + " is gone from the host catalog.");
    if (HostError error = connection_->Run("SELECT name, kind, length, decimals, positive_sign, text FROM hostdb_fields WHERE file_id = ? "
                                           "ORDER BY position",
                                           {id}, &fields, "catalog")) {
        return error;
    }
    if (HostError error = connection_->Run("SELECT id, name, text FROM hostdb_members WHERE file_id = ? ORDER BY id", {id},
                                           &members, "catalog")) {
        return error;
    }
    info = FileInfo{};
    info.id = id;
    info.library = file[0][0].value_or("");
    info.name = file[0][1].value_or("");
    // The type, authority and field kinds are stored as the numbers of their enumerators, so
    // changing an enumerator's value would change what existing catalogs say.
    info.type = Number(file[0][2]) == 1 ? FileType::Source : FileType::Data;
    info.text = file[0][3].value_or("");
    info.ccsid = static_cast<uint16_t>(Number(file[0][4]));
    info.authority = static_cast<PublicAuthority>(Number(file[0][5]));
    Table table{"", RecordTable(id), true, false, {}, {}};
    for (const TextRow& row : fields) {
        HostField field{row[0].value_or(""), static_cast<FieldKind>(Number(row[1])), static_cast<uint16_t>(Number(row[2])),
                        static_cast<uint8_t>(Number(row[3])), static_cast<uint8_t>(Number(row[4])), row[5].value_or("")};
        // Columns and fields are filled in step, so the same index means the same field in both.
        // The column name is lower case because CreateFile made it that way.
        table.columns.push_back(Lower(field.name));
        info.fields.push_back(field);
    }
    // The entry is in place before CountRecords runs, which is handed the FileInfo and the member
    // id but not the table.
    tables_[id] = std::move(table);
    for (const TextRow& row : members) {
        MemberInfo member{row[1].value_or(""), row[2].value_or(""), 0};
        // Without countRecords each member reports 0 records, which saves one count per member.
        if (countRecords) {
            if (HostError error = CountRecords(info, Number(row[0]), member.records)) return error;
        }
        info.members.push_back(member);
    }
    return {};
}

HostError OdbcEngine::LoadForeign(const ForeignTable& foreign, FileInfo& info, bool countRecords) {
    if (dialect_ == Dialect::Ibmi) return LoadIbmiFile(foreign, info, countRecords);
    Table table{foreign.schema, foreign.name, false, foreign.view, {}, {}};
    int64_t id = 0;
    // A table met before keeps its id, so an id a caller already holds still leads to it. A new
    // table takes the next number of a count that runs downward, whereas NextId counts upward from
    // 1.
    for (const auto& [known, kept] : tables_) {
        if (!kept.created && kept.schema == table.schema && kept.name == table.name) id = known;
    }
    if (id == 0) id = nextForeignId_--;
    std::unique_ptr<Statement> statement;
    if (HostError error = connection_->NewStatement(statement)) return error;
    // Copies are made because SQLColumns takes pointers to non-const characters. An empty schema
    // is passed as null, which leaves the search open to every schema.
    std::string schema = foreign.schema, name = foreign.name;
    if (!Succeeded(SQLColumns(statement->handle(), nullptr, 0, schema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(schema.data()),
                              schema.empty() ? 0 : SQL_NTS, reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS, nullptr, 0))) {
        return statement->Failed("catalog");
    }
    std::vector<TextRow> rows;
    Diagnostic diagnostic;
    if (!FetchText(statement->handle(), rows, diagnostic)) return Failure(diagnostic, "catalog");
    info = FileInfo{};
    info.id = id;
    info.library = foreign.library;
    info.name = foreign.file;
    // A view is offered for reading only, a table for every use.
    info.authority = foreign.view ? PublicAuthority::Read : PublicAuthority::All;
    std::set<std::string> names;
    for (const TextRow& row : rows) {
        const std::string column = row[3].value_or("");
        HostField field;
        // A column name that is not a valid host name, or that folds to one already taken (Id and
        // ID), refuses the whole file. A column whose type cannot be mapped costs only that
        // column, as handled below.
        if (!NormalizeName(column, field.name) || !names.insert(field.name).second) {
            return Refuse(kHostNoField, "Column \"" + column + "\" of table " + foreign.name +
                                            " has no host field name (1 to 10 letters, digits or _, a letter first).");
        }
        // In SQLColumns' result, index 4 is the data type, 5 its name in the source, 6 the column
        // size and 8 the decimal digits. A null size or digit count reads as 0.
        const ColumnShape shape{static_cast<SQLSMALLINT>(Number(row[4])), static_cast<SQLULEN>(Number(row[6])),
                                static_cast<SQLSMALLINT>(Number(row[8])), row[5].value_or("")};
        if (HostError error = MapColumn(shape, textLength_, field)) {
            table.leftOut[field.name] = error.text;  // left out of the file; a request naming it is refused
            continue;
        }
        // The source's own spelling is kept for SQL, while the field carries the upper-case host
        // name. Both lists grow together, so a column left out is missing from both and the
        // indexes still agree.
        table.columns.push_back(column);
        info.fields.push_back(field);
    }
    // A table of another maker appears as a file with one member, named like the file itself.
    MemberInfo member{info.name, "", 0};
    tables_[id] = std::move(table);
    if (countRecords) {
        if (HostError error = CountRecords(info, kOnlyMember, member.records)) return error;
    }
    info.members.push_back(member);
    return {};
}

// The file must have been loaded before, because its kind is read from tables_. Three cases
// follow: an id that is a position in the member list, a table of another maker whose one member
// has the file's name, and a created file whose member is looked up in the catalog.
HostError OdbcEngine::MemberName(const FileInfo& file, int64_t memberId, std::string& name) {
    const std::vector<std::string>& members = tables_[file.id].members;
    if (memberId >= 1 && static_cast<size_t>(memberId) <= members.size()) {
        name = members[static_cast<size_t>(memberId - 1)];
        return {};
    }
    if (!tables_[file.id].created) {
        name = file.name;
        return {};
    }
    std::vector<TextRow> rows;
    if (HostError error = connection_->Run("SELECT name FROM hostdb_members WHERE id = ?", {memberId}, &rows, "member")) return error;
    if (rows.size() != 1) return Refuse(kHostNoMember, "Member " + std::to_string(memberId) + " not found.");
    name = rows[0][0].value_or("");
    return {};
}

// With `members` set there is one entry per member, so a created file that has none does not
// appear. Otherwise there is one entry per file with an empty member name.
HostError OdbcEngine::ListCatalog(bool members, std::vector<CatalogEntry>& entries) {
    entries.clear();
    if (catalog_) {
        std::vector<TextRow> rows;
        const std::string sql = members ? "SELECT f.library, f.name, m.name FROM hostdb_files f JOIN hostdb_members m ON m.file_id = f.id "
                                          "ORDER BY f.library, f.name, m.id"
                                        : "SELECT library, name, '' FROM hostdb_files ORDER BY library, name";
        if (HostError error = connection_->Run(sql, {}, &rows, "listing")) return error;
        for (const TextRow& row : rows) entries.push_back({row[0].value_or(""), row[1].value_or(""), members ? row[2].value_or("") : ""});
    }
    if (members && dialect_ == Dialect::Ibmi) {
        if (HostError error = ListIbmiMembers(entries)) return error;
    } else {
        std::vector<ForeignTable> foreign;
        if (HostError error = ListForeignTables(foreign)) return error;
        for (const ForeignTable& table : foreign) entries.push_back({table.library, table.file, members ? table.file : ""});
    }
    // The sort has to be stable: it compares library and file only, and so keeps the members of a
    // file in the id order the query gave them.
    std::stable_sort(entries.begin(), entries.end(), [](const CatalogEntry& a, const CatalogEntry& b) {
        return std::tie(a.library, a.file) < std::tie(b.library, b.file);
    });
    return {};
}

HostError OdbcEngine::ListLibraries(std::vector<std::string>& libraries) {
    // The set removes a library found both in the catalog and among the source's schemas, and also
    // puts the names in order.
    std::set<std::string> names;
    if (catalog_) {
        std::vector<TextRow> rows;
        if (HostError error = connection_->Run("SELECT name FROM hostdb_libraries", {}, &rows, "catalog")) return error;
        for (const TextRow& row : rows) names.insert(row[0].value_or(""));
    }
    std::vector<ForeignTable> foreign;
    if (HostError error = ListForeignTables(foreign)) return error;
    for (const ForeignTable& table : foreign) names.insert(table.library);
    libraries.assign(names.begin(), names.end());
    return {};
}

HostError OdbcEngine::ListFiles(std::string_view library, std::vector<std::string>& files) {
    files.clear();
    // Lets an unknown library be refused, while a library that exists but holds no files gives an
    // empty list.
    if (HostError error = FindLibrary(library)) return error;
    std::vector<CatalogEntry> entries;
    if (HostError error = ListCatalog(false, entries)) return error;
    for (const CatalogEntry& entry : entries) {
        if (entry.library == library) files.push_back(entry.file);
    }
    return {};
}

// One above the highest id, or 1 for an empty table: ids 1, 2 and 5 give 6. The number is not
// reserved until the caller inserts its row, and the primary key refuses a second row with the
// same one. `table` goes into the SQL as it is, so pass only a fixed name.
HostError OdbcEngine::NextId(const char* table, int64_t& id) {
    std::vector<TextRow> rows;
    if (HostError error = connection_->Run(std::string("SELECT coalesce(max(id), 0) + 1 FROM ") + table, {}, &rows, "catalog")) return error;
    id = Number(rows.at(0)[0]);
    return {};
}

HostError OdbcEngine::CreateLibrary(const std::string& library, std::string_view text) {
    if (HostError error = NeedCatalog()) return error;
    // FindLibrary returns no error when the library is there, so success means the name is taken,
    // be it by a catalog row or by a schema of the source.
    if (!FindLibrary(library)) return Refuse(kHostAlreadyExists, "Library " + library + " already exists.");
    return connection_->Run("INSERT INTO hostdb_libraries(name, text) VALUES (?, ?)", {library, std::string(text)}, nullptr,
                            "create library");
}

// Makes the record table first and then the catalog rows that describe it. No transaction is
// opened here, so these statements stand or fall together only if the caller has one open.
HostError OdbcEngine::CreateFile(const std::string& library, const std::string& file, FileType type,
                                 const std::vector<HostField>& fields, PublicAuthority authority, std::string_view text, uint16_t ccsid,
                                 int64_t& fileId) {
    if (HostError error = NeedCatalog()) return error;
    std::vector<TextRow> rows;
    // Asks the catalog alone and not FindLibrary: a schema of the source counts as a library
    // elsewhere, but files can be created only in a library the host made.
    if (HostError error = connection_->Run("SELECT name FROM hostdb_libraries WHERE name = ?", {library}, &rows, "create file")) return error;
    if (rows.empty()) return Refuse(kHostNoLibrary, "Library " + library + " not found.");
    rows.clear();
    if (HostError error = connection_->Run("SELECT id FROM hostdb_files WHERE library = ? AND name = ?", {library, file}, &rows, "create file")) {
        return error;
    }
    if (!rows.empty()) return Refuse(kHostAlreadyExists, "File " + file + " already exists.");
    if (HostError error = NextId("hostdb_files", fileId)) return error;
    // For file 7 with a field AMOUNT this makes "hostdb_f7" with hostdb_member, hostdb_rrn and
    // "amount". LoadCreated derives the same table and column names again from the id and the
    // field names, so the two must change together.
    std::string sql = "CREATE TABLE " + Quote(RecordTable(fileId)) + "(" + kMemberColumn + " INTEGER NOT NULL, " + kRecordColumn +
                      " BIGINT NOT NULL";
    for (const HostField& field : fields) sql += ", " + Quote(Lower(field.name)) + " " + ColumnType(dialect_, field);
    sql += std::string(", PRIMARY KEY(") + kMemberColumn + ", " + kRecordColumn + "))";
    if (HostError error = connection_->Run(sql, {}, nullptr, "create file")) return error;
    if (HostError error = connection_->Run("INSERT INTO hostdb_files(id, library, name, type, text, ccsid, authority) VALUES (?, ?, ?, ?, ?, ?, ?)",
                                           {fileId, library, file, int64_t{static_cast<int>(type)}, std::string(text), int64_t{ccsid},
                                            int64_t{static_cast<int>(authority)}},
                                           nullptr, "create file")) {
        return error;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const HostField& field = fields[i];
        // The position keeps the order of the fields, which LoadCreated reads back with ORDER BY
        // position; the rows alone have no order.
        if (HostError error = connection_->Run("INSERT INTO hostdb_fields(file_id, position, name, kind, length, decimals, positive_sign, text) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                               {fileId, static_cast<int64_t>(i), field.name, int64_t{static_cast<int>(field.kind)},
                                                int64_t{field.length}, int64_t{field.decimals}, int64_t{field.positiveSign}, field.text},
                                               nullptr, "create file")) {
            return error;
        }
    }
    return {};
}

// Adds a catalog row and nothing else, since the records of every member go into the file's
// existing table under the member's id.
HostError OdbcEngine::CreateMember(const FileInfo& file, const std::string& member, std::string_view text, int64_t& memberId) {
    if (!tables_[file.id].created) {
        return Refuse(kHostCannotCreate, "File " + file.library + "/" + file.name + " was not created by the host; it has one member.");
    }
    std::vector<TextRow> rows;
    if (HostError error = connection_->Run("SELECT id FROM hostdb_members WHERE file_id = ? AND name = ?", {file.id, member}, &rows,
                                           "create member")) {
        return error;
    }
    if (!rows.empty()) return Refuse(kHostAlreadyExists, "Member " + member + " already exists.");
    if (HostError error = NextId("hostdb_members", memberId)) return error;
    return connection_->Run("INSERT INTO hostdb_members(id, file_id, name, text) VALUES (?, ?, ?, ?)",
                            {memberId, file.id, member, std::string(text)}, nullptr, "create member");
}

// The form of the text decides what goes: "SALES" is a library with all its created files,
// "SALES/ORDERS" a file, "SALES/ORDERS(JAN)" one member. Everything runs in one transaction, so a
// library is not left half dropped when one of its files fails.
HostError OdbcEngine::Drop(std::string_view text) {
    if (HostError error = Begin()) return error;
    auto dropFile = [&](int64_t id) -> HostError {
        if (HostError error = connection_->Run("DROP TABLE " + Quote(RecordTable(id)), {}, nullptr, "drop")) return error;
        for (const char* table : {"hostdb_fields", "hostdb_members"}) {
            if (HostError error = connection_->Run(std::string("DELETE FROM ") + table + " WHERE file_id = ?", {id}, nullptr, "drop")) return error;
        }
        return connection_->Run("DELETE FROM hostdb_files WHERE id = ?", {id}, nullptr, "drop");
    };
    auto run = [&]() -> HostError {
        if (HostError error = NeedCatalog()) return error;
        // A bare name is taken as a library, never as a file.
        if (text.find('/') == std::string_view::npos && text.find('(') == std::string_view::npos) {
            std::string library;
            if (!NormalizeName(text, library)) return Refuse(kHostMalformed, "\"" + std::string(text) + "\" is not a library name.");
            std::vector<TextRow> rows;
            if (HostError error = connection_->Run("SELECT name FROM hostdb_libraries WHERE name = ?", {library}, &rows, "drop")) return error;
            if (rows.empty()) return Refuse(kHostNoLibrary, "Library " + library + " not found.");
            rows.clear();
            if (HostError error = connection_->Run("SELECT id FROM hostdb_files WHERE library = ?", {library}, &rows, "drop")) return error;
            for (const TextRow& row : rows) {
                if (HostError error = dropFile(Number(row[0]))) return error;
            }
            return connection_->Run("DELETE FROM hostdb_libraries WHERE name = ?", {library}, nullptr, "drop");
        }
        FileReference reference;
        if (HostError error = ParseFileReference(text, reference)) return error;
        FileInfo info;
        int64_t memberId = 0;
        if (HostError error = FindFile(reference, info, &memberId)) return error;
        // FindFile also finds tables of other makers; this check keeps them from being dropped.
        if (!tables_[info.id].created) return Refuse(kHostCannotCreate, "Only files the host created can be dropped.");
        if (reference.member.empty()) return dropFile(info.id);
        if (memberId == 0) return Refuse(kHostNoMember, "Member " + reference.member + " not found.");
        // The members share one table, and NextId can hand out this id again if it was the
        // highest. Records left under it would then show up in a later member.
        if (HostError error = ClearMember(info, memberId)) return error;
        return connection_->Run("DELETE FROM hostdb_members WHERE id = ?", {memberId}, nullptr, "drop");
    };
    // The first error is the one returned, after the transaction has been undone.
    if (HostError error = run()) {
        Rollback();
        return error;
    }
    return Commit();
}

}  // namespace vxfrpcs::hostdb::odbc
