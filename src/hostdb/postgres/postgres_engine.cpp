// The PostgreSQL engine. Every SQL text here is our own: names reach it only quoted as
// identifiers (PQescapeIdentifier rules) and values only as parameters; a select's text is the
// host's rewrite, run read-only in a transaction of its own (postgres_select.cpp).
#include "hostdb/postgres/postgres_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>

#include "hostdb/postgres/postgres_catalog_sql.h"
#include "hostdb/postgres/postgres_connection.h"
#include "hostdb/postgres/postgres_copy_writer.h"
#include "hostdb/postgres/postgres_select_guard.h"
#include "hostdb/postgres/postgres_server_value.h"
#include "hostdb/postgres/postgres_types.h"
#include "hostdb/query_cancel.h"

namespace vxfrpcs::hostdb {
namespace {

// How often a replace asks again for a member that another transfer holds.
constexpr std::chrono::milliseconds kLockRetry{100};
// The member of a table the host did not create.
constexpr int64_t kOnlyMember = 1;

// The cast is needed because tolower is undefined for negative values, which bytes above 0x7F
// would be where char is signed.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The library of a schema name, or empty when the name is not a host name.
std::string LibraryName(const std::string& schema) {
    std::string name;
    return NormalizeName(schema, name) ? name : std::string();
}

// Both parts are quoted separately, so a dot or a capital letter inside a name stays part of that
// name.
std::string QualifiedName(const PostgresEngine::Table& table) { return Quote(table.schema) + "." + Quote(table.name); }

// A table's catalog entry: its names, kind and text, whether the host created it, what the
// connecting role may do with it, and its CCSID. `read`: the role may read its rows.
HostError ReadTableEntry(PGconn* connection, const std::string& id, bool fileCcsids, PostgresEngine::Table& found, bool& read,
                         FileInfo& info) {
    // The LEFT JOIN keeps the row of a table that the host's catalog doesn't know, with its `f`
    // columns null. Where the CCSID table is missing, a plain NULL takes its place, so that the
    // result has column 8 either way and the statement doesn't name a table that isn't there.
    PgResult table = Run(connection,
                         std::string("SELECT n.nspname, c.relname, c.relkind, f.type, f.text, coalesce(obj_description(c.oid, 'pg_class'), ''), "
                                     "has_schema_privilege(n.oid, 'USAGE') AND has_table_privilege(c.oid, 'SELECT'), "
                                     "has_schema_privilege(n.oid, 'USAGE') AND has_table_privilege(c.oid, 'INSERT') AND "
                                     "has_table_privilege(c.oid, 'DELETE') AND c.relkind IN ('r', 'p'), ") +
                             (fileCcsids ? "(SELECT x.ccsid FROM hostdb_catalog.file_ccsids x WHERE x.table_oid = c.oid) " : "NULL ") +
                             "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "LEFT JOIN hostdb_catalog.files f ON f.table_oid = c.oid WHERE c.oid = $1",
                         {id});
    // The oid selects one row at most; none means that the table has gone since its oid was looked
    // up.
    if (!table.ok() || table.rows() != 1) return Failure(table, "catalog");
    found.schema = table.text(0, 0);
    found.name = table.text(0, 1);
    found.view = table.text(0, 2) == "v" || table.text(0, 2) == "m";
    // The catalog's type column doubles as the mark of a table the host created: it is null when
    // the LEFT JOIN found no entry.
    found.created = !table.null(0, 3);
    info = FileInfo{};
    info.type = found.created && table.number(0, 3) == 1 ? FileType::Source : FileType::Data;
    info.text = found.created ? table.text(0, 4) : table.text(0, 5);
    read = table.text(0, 6) == "t";
    const bool write = table.text(0, 7) == "t";
    // Reading comes first: a role that may write but not read gets None. All needs INSERT and
    // DELETE together on an ordinary or partitioned table; INSERT alone leaves Read.
    info.authority = !read ? PublicAuthority::None : write ? PublicAuthority::All : PublicAuthority::Read;
    // 0 stands for a file without a CCSID of its own.
    info.ccsid = !found.created || table.null(0, 8) ? 0 : static_cast<uint16_t>(table.number(0, 8));
    return {};
}

// The fields of a table the host created, as its catalog keeps them, each with its column.
HostError ReadCreatedFields(PGconn* connection, const std::string& id, const PgResult& columns, PostgresEngine::Table& found,
                            FileInfo& info) {
    PgResult fields = Run(connection,
                          "SELECT name, kind, length, decimals FROM hostdb_catalog.fields WHERE table_oid = $1 ORDER BY position", {id});
    if (!fields.ok()) return Failure(fields, "catalog");
    // Starts true and is turned off by the first column whose type isn't the one the host would
    // give it. WriteRecords sends binary COPY only while it holds, because the server doesn't
    // convert binary values from one type to another.
    found.hostTypes = true;
    for (int k = 0; k < columns.rows(); ++k) {
        const auto type = static_cast<uint32_t>(columns.number(k, 2));
        if (columns.text(k, 0) == kMemberColumn) found.hostTypes = found.hostTypes && type == kPgInt4;
        if (columns.text(k, 0) == kRecordColumn) found.hostTypes = found.hostTypes && type == kPgInt8;
    }
    for (int i = 0; i < fields.rows(); ++i) {
        HostField field{fields.text(i, 0), static_cast<FieldKind>(fields.number(i, 1)),
                        static_cast<uint16_t>(fields.number(i, 2)), static_cast<uint8_t>(fields.number(i, 3))};
        int attribute = 0;
        // Fields and columns are paired by the lowercase name, not by position, so the member and
        // record columns don't shift the pairing. `attribute` can use 0 for "not found" because
        // LoadTable selects attribute numbers above 0 only.
        for (int k = 0; k < columns.rows(); ++k) {
            if (columns.text(k, 0) != Lower(field.name)) continue;
            attribute = static_cast<int>(columns.number(k, 1));
            found.hostTypes = found.hostTypes && static_cast<uint32_t>(columns.number(k, 2)) == PostgresColumnOid(field);
        }
        if (attribute == 0) return Refuse(kHostSystemError, "Field " + field.name + " of file " + info.library + "/" + info.name + " has no column.");
        // `columns`, `attributes` and `info.fields` grow together: entry i of each belongs to the
        // same field, which MemberSubquery, ReadRows and WriteRecords rely on.
        found.columns.push_back(Lower(field.name));
        found.attributes.push_back(attribute);
        info.fields.push_back(field);
    }
    return {};
}

// The members of a table the host created, with their records counted where asked.
HostError ReadCreatedMembers(PGconn* connection, const std::string& id, const PostgresEngine::Table& found, bool countRecords,
                             FileInfo& info) {
    PgResult members = Run(connection, "SELECT id, name, text FROM hostdb_catalog.members WHERE table_oid = $1 ORDER BY id", {id});
    if (!members.ok()) return Failure(members, "catalog");
    // The members go in with 0 records, in the order of the result, so that row i below is also
    // entry i of `info.members`. This needs `info.members` to be empty at the start, which
    // ReadTableEntry's reset of `info` sees to.
    for (int i = 0; i < members.rows(); ++i) info.members.push_back({members.text(i, 1), members.text(i, 2), 0});
    if (!countRecords) return {};
    // One count for each member, so a file with 20 members costs 20 more statements; callers that
    // don't need the counts leave `countRecords` off.
    for (int i = 0; i < members.rows(); ++i) {
        PgResult count = Run(connection, "SELECT count(*) FROM " + QualifiedName(found) + " WHERE " + kMemberColumn + " = $1",
                             {members.text(i, 0)});
        if (!count.ok()) return Failure(count, "count records");
        info.members[static_cast<size_t>(i)].records = count.number(0, 0);
    }
    return {};
}

// The longest values of the columns whose length they decide, in one pass; none when no column
// takes its length so or the role may not read the rows.
HostError LongestValues(PGconn* connection, const PgResult& columns, bool read, const PostgresEngine::Table& found,
                        std::unique_ptr<PgResult>& lengths) {
    // Collects one max() for each column that qualifies, in column order. If the first and third
    // of three columns qualify, their lengths are result columns 0 and 1; FieldsOfColumns counts
    // along in the same way.
    std::string longest;
    for (int k = 0; k < columns.rows(); ++k) {
        const auto type = static_cast<uint32_t>(columns.number(k, 2));
        if (!LengthFromValues(type, static_cast<int32_t>(columns.number(k, 3)))) continue;
        longest += std::string(longest.empty() ? "" : ", ") + "max(octet_length(" + Quote(columns.text(k, 0)) + "))";
    }
    // `lengths` stays null here, and the caller then maps the columns without a measured length.
    if (longest.empty() || !read) return {};
    lengths = std::make_unique<PgResult>(Exec(connection, ("SELECT " + longest + " FROM " + QualifiedName(found)).c_str()));
    return lengths->ok() ? HostError{} : Failure(*lengths, "catalog");
}

// The fields of a table the host did not create: one a column, named like it and typed from its
// type (postgres_types.h).
HostError FieldsOfColumns(PGconn* connection, const PgResult& columns, bool read, PostgresEngine::Table& found, FileInfo& info) {
    std::unique_ptr<PgResult> lengths;
    if (HostError error = LongestValues(connection, columns, read, found, lengths)) return error;
    // The place in the result of LongestValues, which has no entry for the columns that don't
    // qualify and so runs behind `k`.
    int measured = 0;
    std::set<std::string> names;
    for (int k = 0; k < columns.rows(); ++k) {
        HostField field;
        const std::string column = columns.text(k, 0);
        // Two column names can normalize to one field name; the set's failed insert catches the
        // second, since a field name has to lead to one column.
        if (!NormalizeName(column, field.name) || !names.insert(field.name).second) {
            return Refuse(kHostNoField, "Column \"" + column + "\" of table " + found.schema + "." + found.name +
                                            " has no host field name (" + kNameRule + ").");
        }
        const auto type = static_cast<uint32_t>(columns.number(k, 2));
        const auto typmod = static_cast<int32_t>(columns.number(k, 3));
        std::optional<size_t> length;
        // The condition must stay the same as in LongestValues, or the lengths would go to the
        // wrong columns. `measured` moves on even when there is no length. In a table without
        // rows, or with only nulls in the column, max() is null and `length` stays unset.
        if (LengthFromValues(type, typmod)) {
            if (lengths && !lengths->null(0, measured)) length = static_cast<size_t>(lengths->number(0, measured));
            ++measured;
        }
        if (HostError error = MapPostgresColumn(type, typmod, length, field)) {
            error.text = "File " + info.library + "/" + info.name + ": " + error.text;
            return error;
        }
        // The column keeps its own spelling here, because a table made elsewhere may have capitals
        // in its column names that quoting must reproduce.
        found.columns.push_back(column);
        found.attributes.push_back(static_cast<int>(columns.number(k, 1)));
        // Filled for tables the host did not create only; RefuseValuesRecordsLose, its one reader
        // here, is called for those alone.
        found.keepsBlanks.push_back(type == kPgVarchar || type == kPgText);
        info.fields.push_back(field);
    }
    return {};
}

// The one member of a table the host did not create, named like the file.
HostError ReadOnlyMember(PGconn* connection, const PostgresEngine::Table& found, bool read, bool countRecords, FileInfo& info) {
    MemberInfo member{info.name, "", 0};
    // A role that may not read the rows gets a count of 0 instead of a failure, so that the file
    // can still be described.
    if (countRecords && read) {
        PgResult count(Exec(connection, ("SELECT count(*) FROM " + QualifiedName(found)).c_str()));
        if (!count.ok()) return Failure(count, "count records");
        member.records = count.number(0, 0);
    }
    info.members.push_back(member);
    return {};
}

}  // namespace

// Lets libpq take the string apart, so that the keyword form and the URI form are masked by the
// same rule. The result is for messages, not for connecting.
std::string MaskedConninfo(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    // The fixed text repeats nothing of the input, which could hold a password in a place the
    // parser didn't recognize.
    if (!options) {
        PQfreemem(error);
        return "(a connection string that cannot be read)";
    }
    std::string shown;
    // The array ends with an entry whose keyword is null. Options without a value are left out, so
    // the text shows what the string sets and what libpq filled in.
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val) continue;
        if (!shown.empty()) shown += ' ';
        // libpq marks options to be hidden with "*" in dispchar, which covers secrets other than
        // the one named password.
        const bool secret = std::strcmp(option->keyword, "password") == 0 || option->dispchar[0] == '*';
        shown += std::string(option->keyword) + "=" + (secret ? "****" : option->val);
    }
    PQconninfoFree(options);
    return shown;
}

// `engine` is emptied first and set only in the last step, so a caller never gets an engine whose
// session settings or catalog check failed.
HostError PostgresEngine::Open(const std::string& conninfo, bool create, std::unique_ptr<PostgresEngine>& engine) {
    engine.reset();
    PGconn* connection = PQconnectdb(conninfo.c_str());
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        // The message belongs to the connection and is copied before PQfinish frees it. libpq ends
        // its messages with a line end, which would break the sentence built below.
        std::string reason = connection ? PQerrorMessage(connection) : "out of memory";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        PQfinish(connection);
        return Refuse(kHostSystemError, "Cannot connect to the PostgreSQL host system (" + MaskedConninfo(conninfo) +
                                            "): " + reason);
    }
    std::unique_ptr<PostgresEngine> opened(new PostgresEngine(std::make_unique<PostgresConnection>(connection)));
    // Names are always qualified, so no schema of the search path can stand in for pg_catalog.
    if (HostError error = Execute(connection,
                                  "SET search_path = pg_catalog, pg_temp; SET standard_conforming_strings = on; SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; "
                                  "SET IntervalStyle = 'iso_8601'; SET extra_float_digits = 3; SET bytea_output = 'hex'",
                                  "session")) {
        return error;
    }
    // to_regclass and to_regnamespace give NULL for a name that doesn't exist instead of failing.
    // The two tables are asked for separately because a catalog may exist without them.
    PgResult catalog = Run(connection, "SELECT to_regnamespace('hostdb_catalog') IS NOT NULL, "
                                     "to_regclass('hostdb_catalog.file_ccsids') IS NOT NULL, "
                                     "to_regclass('hostdb_catalog.field_details') IS NOT NULL");
    if (!catalog.ok()) return Failure(catalog, "catalog");
    opened->fileCcsids_ = catalog.text(0, 1) == "t";
    opened->fieldDetails_ = catalog.text(0, 2) == "t";
    // Without a schema the whole catalog is made, whatever `create` says; that parameter only
    // changes the wording of the refusal.
    if (catalog.text(0, 0) != "t") {
        // All parts go in one transaction, so the catalog exists whole or not at all, and one
        // result answers for both flags.
        PgResult made(Exec(connection, (std::string("BEGIN;") + kCatalogSql + kFileCcsidsSql + kFieldDetailsSql + "COMMIT;").c_str()));
        opened->fileCcsids_ = made.ok();
        opened->fieldDetails_ = made.ok();
        if (!made.ok()) {
            // The failing statement skips the rest of the string, COMMIT included, and leaves the
            // session in a failed transaction that refuses further statements until it is rolled
            // back. `made` still holds its own message after that.
            PgResult(Exec(connection, "ROLLBACK"));
            return Refuse(kHostSystemError, std::string("The database has no host catalog") +
                                                (create ? "" : " (vxfr host init makes it)") + " and it cannot be made: " +
                                                made.message() + ".");
        }
    }
    if (!opened->fileCcsids_) {
        // Only the catalog's owner may add to it; for any other role the catalog stays as it is.
        PgResult added(Exec(connection, (std::string("BEGIN;") + kFileCcsidsSql + "COMMIT;").c_str()));
        if (!added.ok()) PgResult(Exec(connection, "ROLLBACK"));
        // A failure here is no error: the flag stays false, and ReadTableEntry, CreateFile and
        // Drop look at it before they touch the CCSID table.
        opened->fileCcsids_ = added.ok();
    }
    // Runs in a transaction of its own, so that a failure here doesn't undo the CCSID table just
    // added, and the other way round.
    if (!opened->fieldDetails_) {
        PgResult added(Exec(connection, (std::string("BEGIN;") + kFieldDetailsSql + "COMMIT;").c_str()));
        if (!added.ok()) PgResult(Exec(connection, "ROLLBACK"));
        opened->fieldDetails_ = added.ok();
    }
    engine = std::move(opened);
    return {};
}

PostgresEngine::PostgresEngine(std::unique_ptr<PostgresConnection> connection) : connection_(std::move(connection)) {}

// The body runs before the members are destroyed, so the connection is still there for the
// ROLLBACK.
PostgresEngine::~PostgresEngine() { Rollback(); }

HostError PostgresEngine::Begin() {
    if (HostError error = Execute(connection_->pq, "BEGIN", "transaction")) return error;
    // Set before the next statement: if that one fails, the server is already in a transaction,
    // and Rollback must know it.
    inTransaction_ = true;
    // Any other lock a transfer waits for (a table another session locked) waits no longer than
    // the host system's limit either.
    const long milliseconds = std::lround(lockWait_.lockWaitSeconds * 1000);
    // SET LOCAL ends with the transaction, so the limit has to be set again in each Begin. A wait
    // of 1.5 seconds becomes 1500.
    return Execute(connection_->pq, "SET LOCAL lock_timeout = " + std::to_string(milliseconds), "transaction");
}

HostError PostgresEngine::Commit() {
    PgResult result(Exec(connection_->pq, "COMMIT"));
    // Cleared whatever the outcome, because the server has left the transaction after either
    // answer; a Rollback that follows then does nothing.
    inTransaction_ = false;
    // A transaction that failed answers COMMIT with a rollback.
    if (!result.ok() || std::strcmp(PQcmdStatus(result.result), "ROLLBACK") == 0) {
        return Refuse(kHostSystemError, "The host database failed (commit): " +
                                            (result.ok() ? std::string("the transaction had failed") : result.message()) + ".");
    }
    return {};
}

// May be called at any time and more than once: without an open transaction it returns at once.
// The result of the ROLLBACK is dropped, since the caller is already on its way out with an error
// or closing the engine.
void PostgresEngine::Rollback() {
    if (!inTransaction_) return;
    PgResult(Exec(connection_->pq, "ROLLBACK"));
    inTransaction_ = false;
}

// Changes nothing in the session: the one sequence accepted is the one that needs no setting.
HostError PostgresEngine::UseSortSequence(SortSequence sequence) {
    if (sequence != SortSequence::Hex) {
        return Refuse(kHostUnsupportedOption, "A PostgreSQL host system compares characters by their code only (SRTSEQ(*HEX)).");
    }
    return {};
}

// COMMENT ON takes no parameters, so the text must go in as an escaped literal. `object` is put
// into the statement as it is, so the caller passes it with its names already quoted.
HostError PostgresEngine::Comment(const std::string& object, std::string_view text) {
    if (text.empty()) return {};
    char* literal = PQescapeLiteral(connection_->pq, text.data(), text.size());
    // libpq gives null when it cannot escape the text, for example when its bytes are not valid in
    // the client encoding.
    if (!literal) return Refuse(kHostSystemError, "The text cannot be stored.");
    HostError error = Execute(connection_->pq, "COMMENT ON " + object + " IS " + literal, "text");
    PQfreemem(literal);
    return error;
}

// upper() in the statement only narrows the choice; LibraryName then decides by the host's own
// rule whether the schema counts as that library. An empty HostError means found, which
// CreateLibrary uses the other way round.
HostError PostgresEngine::FindLibrary(std::string_view library) {
    PgResult schemas = Run(connection_->pq, std::string("SELECT n.nspname FROM pg_namespace n WHERE upper(n.nspname) = $1 AND ") + kLibrarySchemas,
                         {std::string(library)});
    if (!schemas.ok()) return Failure(schemas, "catalog");
    for (int i = 0; i < schemas.rows(); ++i) {
        if (LibraryName(schemas.text(i, 0)) == library) return {};
    }
    return Refuse(kHostNoLibrary, "Library " + std::string(library) + " not found.");
}

// `memberId` may be null when the caller has no use for a member. A file that is found without the
// member asked for is not an error: `*memberId` is then 0 and the caller decides.
HostError PostgresEngine::FindFile(const FileReference& reference, FileInfo& info, int64_t* memberId, bool countRecords) {
    if (!reference.library.empty()) {
        // Checked first so that a wrong library is reported as such and not as a missing file.
        if (HostError error = FindLibrary(reference.library)) return error;
    }
    // Partitions are left out, so that a partitioned table appears once, by its parent. The $2
    // condition and the second parameter depend on the same test and must change together, or the
    // server refuses the statement for its number of parameters.
    PgResult found = Run(connection_->pq,
                       std::string("SELECT c.oid, n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT c.relispartition AND upper(c.relname) = $1 AND ") +
                           kLibrarySchemas + (reference.library.empty() ? "" : " AND upper(n.nspname) = $2") + " ORDER BY n.nspname",
                       reference.library.empty() ? std::initializer_list<std::string>{reference.file}
                                                 : std::initializer_list<std::string>{reference.file, reference.library});
    if (!found.ok()) return Failure(found, "catalog");
    int64_t oid = 0;
    std::string library;
    int matches = 0;
    // Goes through all rows, even after a match, because the refusal of an ambiguous name needs
    // the count. `oid` and `library` hold the last match, which is used only when it was the only
    // one.
    for (int i = 0; i < found.rows(); ++i) {
        std::string schema = LibraryName(found.text(i, 1)), name;
        if (schema.empty() || !NormalizeName(found.text(i, 2), name) || name != reference.file) continue;
        ++matches;
        oid = found.number(i, 0);
        library = schema;
    }
    if (matches == 0) {
        return Refuse(kHostNoFile, reference.library.empty() ? "File " + reference.file + " not found."
                                                             : "File " + reference.file + " not found in library " + reference.library + ".");
    }
    if (matches > 1) {
        return Refuse(kHostNoFile, "File " + reference.file + " is in more than one library; name its library.");
    }
    // Puts the table into `tables_`, which the member lookup below reads.
    if (HostError error = LoadTable(static_cast<uint32_t>(oid), library, info, countRecords)) return error;
    if (memberId) {
        *memberId = 0;
        const Table& table = tables_[info.id];
        if (!table.created) {
            // A table the host did not create has one member. It is meant by no name, by the
            // last-member name or by the file's own name; another name leaves 0.
            if (reference.member.empty() || reference.member == kLastMember || reference.member == info.name) *memberId = kOnlyMember;
        } else {
            // Ids decide the order of members: no name takes the lowest id and `kLastMember` the
            // highest. With members of ids 4, 7 and 9 that is 4 and 9.
            const bool named = !reference.member.empty() && reference.member != kLastMember;
            PgResult member = named ? Run(connection_->pq, "SELECT id FROM hostdb_catalog.members WHERE table_oid = $1 AND name = $2",
                                        {std::to_string(oid), reference.member})
                                  : Run(connection_->pq, std::string("SELECT id FROM hostdb_catalog.members WHERE table_oid = $1 ORDER BY id") +
                                                         (reference.member.empty() ? "" : " DESC") + " LIMIT 1",
                                        {std::to_string(oid)});
            if (!member.ok()) return Failure(member, "catalog");
            if (member.rows() > 0) *memberId = member.number(0, 0);
        }
    }
    return {};
}

HostError PostgresEngine::LoadTable(uint32_t oid, const std::string& library, FileInfo& info, bool countRecords) {
    const std::string id = std::to_string(oid);
    PGconn* connection = connection_->pq;
    Table found;
    bool read = false;
    // Must come first: it resets `info`, which would wipe the id, library and name set below.
    // Those in turn are needed before the fields are read, because the refusals name the file by
    // them.
    if (HostError error = ReadTableEntry(connection, id, fileCcsids_, found, read, info)) return error;
    info.id = oid;
    info.library = library;
    NormalizeName(found.name, info.name);
    // The helpers read this result by position: 0 name, 1 attribute number, 2 type oid, 3 type
    // modifier. System columns have numbers below 1, and dropped columns stay in pg_attribute with
    // a mark, so both are filtered out.
    PgResult columns = Run(connection,
                           "SELECT a.attname, a.attnum, a.atttypid, a.atttypmod FROM pg_attribute a "
                           "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                           {id});
    if (!columns.ok()) return Failure(columns, "catalog");
    if (found.created) {
        if (HostError error = ReadCreatedFields(connection, id, columns, found, info)) return error;
        if (HostError error = LoadFieldDetails(id, info.fields)) return error;
        // Comes after `found` has its names, since counting the records needs the qualified table
        // name.
        if (HostError error = ReadCreatedMembers(connection, id, found, countRecords, info)) return error;
    } else {
        if (HostError error = FieldsOfColumns(connection, columns, read, found, info)) return error;
        if (HostError error = ReadOnlyMember(connection, found, read, countRecords, info)) return error;
        if (found.view) info.authority = read ? PublicAuthority::Read : PublicAuthority::None;
    }
    // Replaces what an earlier load left, and only after all reads have succeeded. The methods
    // that take a FileInfo look their table up by its id, so the file must have been loaded here
    // before it is passed to them.
    tables_[info.id] = std::move(found);
    return {};
}

// A table without a catalog entry has no member rows to ask for, so its member answers to the
// file's name whatever `memberId` is.
HostError PostgresEngine::MemberName(const FileInfo& file, int64_t memberId, std::string& name) {
    const Table& table = tables_[file.id];
    if (!table.created) {
        name = file.name;
        return {};
    }
    PgResult member = Run(connection_->pq, "SELECT name FROM hostdb_catalog.members WHERE id = $1", {std::to_string(memberId)});
    if (!member.ok() || member.rows() != 1) return Failure(member, "member");
    name = member.text(0, 0);
    return {};
}

HostError PostgresEngine::ListCatalog(bool members, std::vector<CatalogEntry>& entries) {
    entries.clear();
    // Without members, a join that never matches supplies null `m.name` and `m.id`. The select
    // list and the ORDER BY can then stay the same, and a table with several members still gives
    // one row.
    PgResult listed(Exec(connection_->pq, (std::string("SELECT n.nspname, c.relname, f.table_oid IS NOT NULL, m.name "
                                                   "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                   "LEFT JOIN hostdb_catalog.files f ON f.table_oid = c.oid ") +
                                       (members ? "LEFT JOIN hostdb_catalog.members m ON m.table_oid = c.oid "
                                                : "LEFT JOIN (SELECT NULL::text AS name, NULL::integer AS id) m ON false ") +
                                       "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT c.relispartition AND " + kLibrarySchemas +
                                       " ORDER BY upper(n.nspname), upper(c.relname), m.id")
                                          .c_str()));
    if (!listed.ok()) return Failure(listed, "listing");
    for (int i = 0; i < listed.rows(); ++i) {
        CatalogEntry entry{LibraryName(listed.text(i, 0)), "", ""};
        // Tables and schemas whose names cannot be host names are skipped silently, since no file
        // reference could lead to them.
        if (entry.library.empty() || !NormalizeName(listed.text(i, 1), entry.file)) continue;
        if (members) {
            const bool created = listed.text(i, 2) == "t";
            // The LEFT JOIN gives such a file one row with a null name; as it has no member to
            // list, the row is dropped.
            if (created && listed.null(i, 3)) continue;  // a file without members
            entry.member = created ? listed.text(i, 3) : entry.file;
        }
        entries.push_back(entry);
    }
    return {};
}

HostError PostgresEngine::ListLibraries(std::vector<std::string>& libraries) {
    libraries.clear();
    PgResult schemas(Exec(connection_->pq, (std::string("SELECT n.nspname FROM pg_namespace n WHERE ") + kLibrarySchemas).c_str()));
    if (!schemas.ok()) return Failure(schemas, "catalog");
    for (int i = 0; i < schemas.rows(); ++i) {
        std::string name = LibraryName(schemas.text(i, 0));
        if (!name.empty()) libraries.push_back(name);
    }
    // Sorted here by the bytes of the host names, because the statement asks for no order and the
    // server's would depend on its collation.
    std::sort(libraries.begin(), libraries.end());
    return {};
}

HostError PostgresEngine::ListFiles(std::string_view library, std::vector<std::string>& files) {
    files.clear();
    // Tells a library that doesn't exist from one without files; without it both would give an
    // empty list.
    if (HostError error = FindLibrary(library)) return error;
    std::vector<CatalogEntry> entries;
    if (HostError error = ListCatalog(false, entries)) return error;
    for (const CatalogEntry& entry : entries) {
        if (entry.library == library) files.push_back(entry.file);
    }
    return {};
}

HostError PostgresEngine::CreateLibrary(const std::string& library, std::string_view text) {
    // No error from FindLibrary means that the library is there, hence the negation.
    if (!FindLibrary(library)) return Refuse(kHostAlreadyExists, "Library " + library + " already exists.");
    PgResult made(Exec(connection_->pq, ("CREATE SCHEMA " + Quote(Lower(library))).c_str()));
    // State 42P06 is "duplicate schema". It covers a schema made by another session since the
    // check above, and one that FindLibrary doesn't count as a library.
    if (made.state() == "42P06") return Refuse(kHostAlreadyExists, "Library " + library + " already exists.");
    if (!made.ok()) return Failure(made, "create library");
    // Every role may reach the library's files; what it may do with each is the file's own grants.
    if (HostError error = Execute(connection_->pq, "GRANT USAGE ON SCHEMA " + Quote(Lower(library)) + " TO PUBLIC", "create library")) {
        return error;
    }
    return Comment("SCHEMA " + Quote(Lower(library)), text);
}

// Runs several statements without a BEGIN of its own. The caller must have a transaction open: the
// advisory lock below lasts only until the transaction ends, and a failure halfway is undone by
// rolling back.
HostError PostgresEngine::CreateFile(const std::string& library, const std::string& file, FileType type,
                                     const std::vector<HostField>& fields, PublicAuthority authority, std::string_view text,
                                     uint16_t ccsid, int64_t& fileId) {
    // The schema's real spelling is needed for quoting; the library name alone doesn't tell its
    // capitals.
    PgResult schema = Run(connection_->pq, std::string("SELECT n.nspname FROM pg_namespace n WHERE upper(n.nspname) = $1 AND ") + kLibrarySchemas,
                        {library});
    if (!schema.ok() || schema.rows() == 0) return Refuse(kHostNoLibrary, "Library " + library + " not found.");
    // Serves for its names only and isn't put into `tables_`, so the new file has to be loaded
    // through FindFile before records can be written to it.
    Table table{schema.text(0, 0), Lower(file), true, false, {}, {}, {}, false};
    std::string sql = "CREATE TABLE " + QualifiedName(table) + "(" + kMemberColumn + " integer NOT NULL, " + kRecordColumn +
                      " bigint NOT NULL";
    for (const HostField& field : fields) sql += ", " + Quote(Lower(field.name)) + " " + PostgresColumnType(field);
    // The key makes a record number unique within its member, and its order serves the reads that
    // filter by member and sort by record.
    sql += std::string(", PRIMARY KEY(") + kMemberColumn + ", " + kRecordColumn + "))";
    // Two transfers creating one new file: the second waits for the first to end and then finds
    // the file there, instead of meeting the server's half-made type of the same name.
    PgResult serial = Run(connection_->pq, "SELECT pg_advisory_xact_lock(hashtext($1))", {QualifiedName(table)});
    if (!serial.ok()) return Failure(serial, "create file");
    PgResult made(Exec(connection_->pq, sql.c_str()));
    // 42P07 is "duplicate table". 23505, a unique violation, is what the server reports when two
    // sessions fill its own catalogs with the same name at once.
    if (made.state() == "42P07" || made.state() == "23505") return Refuse(kHostAlreadyExists, "File " + file + " already exists.");
    if (!made.ok()) return Failure(made, "create file");
    // The name is turned into an oid by the server, which reads it with the same quoting rules as
    // SQL. The oid is the file's id in the host's catalog.
    PgResult oid = Run(connection_->pq, "SELECT $1::regclass::oid", {QualifiedName(table)});
    if (!oid.ok()) return Failure(oid, "create file");
    fileId = oid.number(0, 0);
    const std::string id = std::to_string(fileId);
    // Names are host names (letters, digits, _ # @ $); quoted as array elements all the same.
    std::string names = "{", kinds = "{", lengths = "{", scales = "{";
    // Builds four array literals in step, one element a field in each. Fields A with length 10 and
    // B with length 5 give {"A","B"} and {10,5}; the closing brace is added when they are passed
    // on.
    for (size_t i = 0; i < fields.size(); ++i) {
        const char* comma = i ? "," : "";
        std::string name = "\"";
        for (char c : fields[i].name) {
            if (c == '"' || c == '\\') name += '\\';
            name += c;
        }
        names += comma + name + "\"";
        kinds += comma + std::to_string(static_cast<int>(fields[i].kind));
        lengths += comma + std::to_string(fields[i].length);
        scales += comma + std::to_string(fields[i].decimals);
    }
    PgResult entry = Run(connection_->pq, "SELECT hostdb_catalog.register_file($1, $2, $3, $4, $5, $6, $7)",
                       {id, std::to_string(static_cast<int>(type)), std::string(text), names + "}", kinds + "}",
                        lengths + "}", scales + "}"});
    if (!entry.ok()) return Failure(entry, "create file");
    // The table and its entry exist by now, so after this refusal it is the caller's rollback that
    // removes them.
    if (ccsid != 0 && !fileCcsids_) {
        return Refuse(kHostCannotCreate, "The host catalog of this PostgreSQL system keeps no file CCSIDs yet (its owner's "
                                         "next connection adds them); create the file without --ccsid.");
    }
    // Also without a CCSID of its own: a dropped table of the same oid may have left one.
    if (fileCcsids_) {
        PgResult kept = Run(connection_->pq, "SELECT hostdb_catalog.set_file_ccsid($1, $2)", {id, std::to_string(ccsid)});
        if (!kept.ok()) return Failure(kept, "create file");
    }
    if (HostError error = SetFieldDetails(id, fields)) return error;
    // The file's public authority becomes the grants to PUBLIC.
    const char* grant = authority == PublicAuthority::Read ? "SELECT"
                        : authority == PublicAuthority::None ? nullptr
                                                             : "SELECT, INSERT, DELETE";
    // None leaves `grant` null, and PUBLIC gets nothing. INSERT and DELETE are granted together
    // because ReadTableEntry reports full authority only where a role has both; a replace deletes
    // the old records and then inserts.
    if (grant) {
        if (HostError error = Execute(connection_->pq, std::string("GRANT ") + grant + " ON " + QualifiedName(table) + " TO PUBLIC", "create file")) {
            return error;
        }
    }
    return Comment("TABLE " + QualifiedName(table), text);
}

// Also for a file with the defaults only: a dropped table of the same oid may have left details.
HostError PostgresEngine::SetFieldDetails(const std::string& id, const std::vector<HostField>& fields) {
    // True when some field differs from the defaults, a preferred positive sign and no text. Only
    // then is there something that must be stored.
    bool any = false;
    for (const HostField& field : fields) any = any || field.positiveSign != kPreferredPositiveSign || !field.text.empty();
    if (!fieldDetails_) {
        // Without the details table nothing can have been left behind either, so defaults need no
        // work.
        if (!any) return {};
        return Refuse(kHostCannotCreate, "The host catalog of this PostgreSQL system keeps no field signs yet (its owner's "
                                         "next connection adds them).");
    }
    std::string signs = "{";
    std::vector<std::string> texts;
    // With defaults only, the loop doesn't run and both arrays stay empty. The call below is still
    // made with them, so that details left under this oid don't remain. Drop relies on the same by
    // passing no fields.
    for (size_t i = 0; any && i < fields.size(); ++i) {
        signs += (i ? "," : "") + std::to_string(fields[i].positiveSign);
        texts.push_back(fields[i].text);
    }
    PgResult kept = Run(connection_->pq, "SELECT hostdb_catalog.set_field_details($1, $2, $3)", {id, signs + "}", TextArray(texts)});
    return kept.ok() ? HostError{} : Failure(kept, "field details");
}

HostError PostgresEngine::LoadFieldDetails(const std::string& id, std::vector<HostField>& fields) {
    // The fields then keep the signs and texts they were built with.
    if (!fieldDetails_) return {};
    PgResult details = Run(connection_->pq, "SELECT position, positive_sign, text FROM hostdb_catalog.field_details WHERE table_oid = $1",
                         {id});
    if (!details.ok()) return Failure(details, "catalog");
    for (int i = 0; i < details.rows(); ++i) {
        int64_t position = details.number(i, 0);
        // Positions count from 1, so position 1 is fields[0]. One outside the list is skipped,
        // which keeps the index below within the vector.
        if (position < 1 || position > static_cast<int64_t>(fields.size())) continue;
        fields[static_cast<size_t>(position - 1)].positiveSign = static_cast<uint8_t>(details.number(i, 1));
        fields[static_cast<size_t>(position - 1)].text = details.text(i, 2);
    }
    return {};
}

HostError PostgresEngine::CreateMember(const FileInfo& file, const std::string& member, std::string_view text, int64_t& memberId) {
    if (!tables_[file.id].created) {
        return Refuse(kHostCannotCreate, "File " + file.library + "/" + file.name + " was not created by the host; it has one member.");
    }
    PgResult made = Run(connection_->pq, "SELECT hostdb_catalog.add_member($1, $2, $3)", {std::to_string(file.id), member, std::string(text)});
    // The states are sorted out before the general test: 23505 means that the member's name is
    // taken, and 42501 that the role lacks the privilege.
    if (made.state() == "23505") return Refuse(kHostAlreadyExists, "Member " + member + " already exists.");
    if (made.state() == "42501") {
        return Refuse(kHostNotAuthorized, "Not authorized to add a member to file " + file.library + "/" + file.name + ".");
    }
    if (!made.ok()) return Failure(made, "create member");
    memberId = made.number(0, 0);
    return {};
}

// The form of the text decides what is dropped: "LIB" is a library, "LIB/FILE" a file and
// "LIB/FILE(MBR)" a member. A bare name is therefore taken as a library, not as a file.
HostError PostgresEngine::Drop(std::string_view text) {
    if (HostError error = Begin()) return error;
    // A lambda, so that its many early returns all come back to one place, where the transaction
    // is rolled back or committed.
    auto run = [&]() -> HostError {
        if (text.find('/') == std::string_view::npos && text.find('(') == std::string_view::npos) {
            std::string library;
            if (!NormalizeName(text, library)) {
                return Refuse(kHostMalformed, "\"" + std::string(text) + "\" is not a library name (" + kNameRule + ").");
            }
            if (HostError error = FindLibrary(library)) return error;
            PgResult schema = Run(connection_->pq, std::string("SELECT n.nspname FROM pg_namespace n WHERE upper(n.nspname) = $1 AND ") + kLibrarySchemas,
                                {library});
            if (!schema.ok() || schema.rows() == 0) return Failure(schema, "drop");
            const std::string name = schema.text(0, 0);
            // Asks whether the role has the rights of the schema's owner, which also holds for
            // members of the owning role. Asking first gives a clear refusal before catalog
            // entries are removed.
            PgResult owner = Run(connection_->pq, "SELECT pg_has_role(n.nspowner, 'USAGE')::integer FROM pg_namespace n WHERE n.nspname = $1",
                               {name});
            if (!owner.ok()) return Failure(owner, "drop");
            if (owner.number(0, 0) != 1) {
                return Refuse(kHostNotAuthorized, "Not authorized to drop library " + library + ": only its owner may drop it.");
            }
            // Must come before DROP SCHEMA: the files are found by joining to pg_class, where
            // their tables no longer appear once the schema is gone.
            PgResult removed = Run(connection_->pq,
                                 "SELECT hostdb_catalog.unregister_file(f.table_oid) FROM hostdb_catalog.files f "
                                 "JOIN pg_class c ON c.oid = f.table_oid WHERE c.relnamespace = $1::regnamespace",
                                 {Quote(name)});
            if (!removed.ok()) return Failure(removed, "drop");
            return Execute(connection_->pq, "DROP SCHEMA " + Quote(name) + " CASCADE", "drop");
        }
        FileReference reference;
        if (HostError error = ParseFileReference(text, reference)) return error;
        FileInfo info;
        int64_t memberId = 0;
        if (HostError error = FindFile(reference, info, &memberId)) return error;
        const Table table = tables_[info.id];
        const std::string id = std::to_string(info.id);
        if (!reference.member.empty()) {
            // A member that wasn't found shows as id 0, since FindFile reports it without an
            // error.
            if (memberId == 0) return Refuse(kHostNoMember, "Member " + reference.member + " not found.");
            if (!table.created) return Refuse(kHostCannotCreate, "The one member of a table the host did not create cannot be dropped.");
            // Takes the member's lock and deletes its rows while the catalog entry still exists.
            // Removing the entry alone would leave rows in the table under an id that no member
            // has.
            if (HostError error = ClearMember(info, memberId)) return error;
            PgResult removed = Run(connection_->pq, "SELECT hostdb_catalog.drop_member($1)", {std::to_string(memberId)});
            return removed.ok() ? HostError{} : Failure(removed, "drop");
        }
        // Only the table's owner may drop it: anyone else is told so before any catalog entry
        // is touched.
        PgResult owner = Run(connection_->pq, "SELECT pg_has_role(c.relowner, 'USAGE')::integer FROM pg_class c WHERE c.oid = $1", {id});
        if (!owner.ok()) return Failure(owner, "drop");
        if (owner.number(0, 0) != 1) {
            return Refuse(kHostNotAuthorized, "Not authorized to drop file " + info.library + "/" + info.name +
                                                  ": only its owner may drop it.");
        }
        if (table.created) {
            if (fileCcsids_) {
                // A CCSID of 0 stands for none. Cleared along with the details and the entry
                // because the server may give the oid to another table later.
                PgResult kept = Run(connection_->pq, "SELECT hostdb_catalog.set_file_ccsid($1, 0)", {id});
                if (!kept.ok()) return Failure(kept, "drop");
            }
            if (HostError error = SetFieldDetails(id, {})) return error;
            PgResult removed = Run(connection_->pq, "SELECT hostdb_catalog.unregister_file($1)", {id});
            if (!removed.ok()) return Failure(removed, "drop");
        }
        return Execute(connection_->pq, std::string(table.view ? "DROP VIEW " : "DROP TABLE ") + QualifiedName(table), "drop");
    };
    if (HostError error = run()) {
        Rollback();
        return error;
    }
    return Commit();
}

// For a table the host did not create, the member is the whole table and `memberId` plays no part.
HostError PostgresEngine::CountRecords(const FileInfo& file, int64_t memberId, int64_t& count) {
    const Table& table = tables_[file.id];
    PgResult counted = table.created ? Run(connection_->pq, "SELECT count(*) FROM " + QualifiedName(table) + " WHERE " + kMemberColumn + " = $1",
                                         {std::to_string(memberId)})
                                   : PgResult(Exec(connection_->pq, ("SELECT count(*) FROM " + QualifiedName(table)).c_str()));
    if (!counted.ok()) return Failure(counted, "count records");
    count = counted.number(0, 0);
    return {};
}

HostError PostgresEngine::ReserveMember(const FileInfo& file, int64_t memberId) {
    // One replace of a member at a time: the next waits here until this one ends, as long as
    // the host system's lock-wait limit lets it, and says what it waits for meanwhile.
    const auto started = std::chrono::steady_clock::now();
    // Set once the first try has failed. The `waiting` callback is thus told true once, however
    // many tries follow, and false once by `endWait` on the way out; a lock had at the first try
    // calls neither.
    bool waiting = false;
    auto endWait = [&] {
        if (waiting && lockWait_.waiting) lockWait_.waiting(false);
    };
    // Polls instead of blocking in the server, so that this side can notice a cancel and keep to
    // its limit between tries.
    for (;;) {
        // The lock is known by two integers, the table's oid and the member's id. The cast goes
        // through oid because an oid above 2147483647 would not fit an integer read straight from
        // text; as an oid it becomes a negative number. The lock is given up when the transaction
        // ends, so the caller must have one open.
        PgResult locked = Run(connection_->pq, "SELECT pg_try_advisory_xact_lock($1::oid::integer, $2::integer)::integer",
                            {std::to_string(file.id), std::to_string(memberId)});
        if (!locked.ok() || locked.number(0, 0) == 1) {
            endWait();
            return locked.ok() ? HostError{} : Failure(locked, "replace");
        }
        if (!waiting && lockWait_.waiting) lockWait_.waiting(true);
        waiting = true;
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Checked after a failed try, so even a limit of 0 allows one attempt. With the pause of
        // 100 milliseconds, a limit or a cancel is noticed about that much late at most, besides
        // the time of the query.
        if (CancelRequested() || waited > lockWait_.lockWaitSeconds) {
            endWait();
            if (CancelRequested()) return Refuse(kHostQueryStopped, "The wait for the host file was cancelled.");
            std::string member;
            // If the name cannot be read, the refusal goes out with empty parentheses instead of
            // being replaced by the lookup's error.
            if (MemberName(file, memberId, member)) member.clear();
            return Refuse(kHostQueryStopped, "The member " + file.library + "/" + file.name + "(" + member +
                                                 ") is in use by another transfer: it stayed locked longer than the "
                                                 "host system's limit of " + std::to_string(std::lround(lockWait_.lockWaitSeconds)) +
                                                 " seconds.");
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

// The highest sequence number is cut to its whole part: 12.50 gives 12. Without rows max() is null
// and coalesce makes it 0.
HostError PostgresEngine::LastSourceSequence(const FileInfo& file, int64_t memberId, int64_t& sequence) {
    const Table& table = tables_[file.id];
    std::string sql = "SELECT floor(coalesce(max(srcseq), 0))::bigint FROM " + QualifiedName(table);
    PgResult last = table.created ? Run(connection_->pq, sql + " WHERE " + kMemberColumn + " = $1", {std::to_string(memberId)})
                                : PgResult(PQexec(connection_->pq, sql.c_str()));
    if (!last.ok()) return Failure(last, "source sequence");
    sequence = last.number(0, 0);
    return {};
}

// A table the host did not create may hold what a host record cannot: NULL, and in a VARCHAR or
// TEXT column trailing blanks. Its records, received and sent back, would replace those values
// with blanks, so a replace is refused while a row holds one, naming the column.
HostError PostgresEngine::RefuseValuesRecordsLose(const FileInfo& file, const Table& table) {
    // One pass over the table with two results for each column: whether it holds NULL, and whether
    // it holds a trailing blank. Where blanks don't count, a constant false keeps the pairs
    // complete, so that the reading loop can compute its places.
    std::string sql = "SELECT ";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const std::string column = Quote(table.columns[i]);
        sql += (i ? ", " : "") + std::string("bool_or(") + column + " IS NULL), " +
               (table.keepsBlanks[i] ? "bool_or(" + column + " LIKE '% ')" : std::string("false"));
    }
    PgResult found(Exec(connection_->pq, (sql + " FROM " + QualifiedName(table)).c_str()));
    if (!found.ok()) return Failure(found, "replace");
    for (size_t i = 0; i < table.columns.size(); ++i) {
        // Column i has its pair at 2i and 2i + 1, so the third column is read at 4 and 5. In a
        // table without rows bool_or gives NULL, which isn't "t", and the replace may go on.
        const int at = static_cast<int>(2 * i);
        const bool null = found.text(0, at) == "t", blanks = found.text(0, at + 1) == "t";
        if (!null && !blanks) continue;
        const std::string held = null && blanks ? "NULL and values ending in blanks" : null ? "NULL" : "values ending in blanks";
        return Refuse(kHostValueDoesNotFit,
                      "File " + file.library + "/" + file.name + ": column " + table.columns[i] + " holds " + held +
                          ", which host records cannot carry; a replace " +
                          "would not give them back. Add records with MBROPT(*ADD), or change those values in the database.");
    }
    return {};
}

HostError PostgresEngine::ClearMember(const FileInfo& file, int64_t memberId) {
    const Table& table = tables_[file.id];
    // After the replace before it ends, the records that one left are removed.
    if (HostError error = ReserveMember(file, memberId)) return error;
    if (!table.created) {
        // Placed after the lock and before the DELETE, while the values it looks for are still
        // there to be found.
        if (HostError error = RefuseValuesRecordsLose(file, table)) return error;
    }
    // Where the host did not create the table, the member is all of its rows, so the DELETE has no
    // condition.
    PgResult removed = table.created ? Run(connection_->pq, "DELETE FROM " + QualifiedName(table) + " WHERE " + kMemberColumn + " = $1",
                                         {std::to_string(memberId)})
                                   : PgResult(Exec(connection_->pq, ("DELETE FROM " + QualifiedName(table)).c_str()));
    if (removed.state() == "42501") {
        return Refuse(kHostNotAuthorized, "Not authorized to replace the records of file " + file.library + "/" + file.name + ".");
    }
    return removed.ok() ? HostError{} : Failure(removed, "replace");
}

// Serves two callers. With `rows` it writes them and finishes the COPY here, leaving `writer`
// alone; with `target` it starts the COPY and hands the open writer over. One of the two is null
// in each call.
HostError PostgresEngine::WriteRecords(const FileInfo& file, int64_t memberId, const std::vector<RowValues>* rows,
                                       const WriteTarget* target, std::unique_ptr<RecordWriter>& writer) {
    const Table& table = tables_[file.id];
    const std::vector<HostField>& fields = target ? target->fields : file.fields;
    int64_t last = 0;
    // The highest record number so far is needed where records join those already in the member,
    // because a repeated number would break the primary key. Rows given directly are treated so as
    // well; a target that doesn't add starts from 0.
    if (table.created && (rows || (target && target->add))) {
        PgResult max = Run(connection_->pq, "SELECT coalesce(max(" + std::string(kRecordColumn) + "), 0) FROM " + QualifiedName(table) +
                                          " WHERE " + kMemberColumn + " = $1",
                         {std::to_string(memberId)});
        if (!max.ok()) return Failure(max, "insert");
        last = max.number(0, 0);
    }
    // The column list must follow the order in which PostgresCopyWriter is set up to send values:
    // member and record number for a created table, then the fields, then the source sequence and
    // date.
    std::string copy = "COPY " + QualifiedName(table) + "(";
    if (table.created) copy += std::string(kMemberColumn) + ", " + kRecordColumn + ", ";
    for (size_t i = 0; i < fields.size(); ++i) {
        // The target's fields may be fewer than the file's or in another order, so each is looked
        // up by name. Its place in `file.fields` is also its place in `table.columns`, which has
        // the column's real spelling. A field that the file doesn't have must not be passed in.
        size_t position = 0;
        while (position < file.fields.size() && file.fields[position].name != fields[i].name) ++position;
        copy += (i ? ", " : "") + Quote(table.columns[position]);
    }
    const bool numberSource = target && target->numberSource, dateSource = target && target->dateSource;
    if (numberSource) copy += ", srcseq";
    if (dateSource) copy += ", srcdat";
    // Binary needs the column types to be exactly the host's own; otherwise the values go as text,
    // which the server converts. The writer gets the same flag below, and the two must agree.
    copy += table.hostTypes ? ") FROM STDIN (FORMAT binary)" : ") FROM STDIN";
    auto opened = std::make_unique<PostgresCopyWriter>(connection_->pq, fields, memberId, last, table.created, numberSource,
                                                       dateSource, table.hostTypes);
    if (HostError error = opened->Start(copy)) return error;
    if (rows) {
        size_t number = 0;
        for (const RowValues& row : *rows) {
            // Rows are numbered from 1. An error leaves the function with the COPY unfinished, and
            // `opened` is destroyed on the way out.
            if (HostError error = opened->WriteTexts(row, ++number)) return error;
        }
        return opened->Finish();
    }
    // The COPY is still open, so the connection serves no other statement until this writer is
    // done with it.
    writer = std::move(opened);
    return {};
}

HostError PostgresEngine::OpenWriter(const WriteTarget& target, std::unique_ptr<RecordWriter>& writer) {
    return WriteRecords(target.file, target.memberId, nullptr, &target, writer);
}

// `unused` stays empty, since WriteRecords finishes its own writer when it is given rows.
HostError PostgresEngine::InsertRows(const FileInfo& file, int64_t memberId, const std::vector<RowValues>& rows) {
    std::unique_ptr<RecordWriter> unused;
    return WriteRecords(file, memberId, &rows, nullptr, unused);
}

// Gives a parenthesized select that can stand where a table name would. Columns are renamed to the
// lowercase field names, so a column "Cust No" isn't needed outside it. `tableName` gets the plain
// name without quotes, which is not fit for use in SQL.
std::string PostgresEngine::MemberSubquery(const FileInfo& file, int64_t memberId, std::string& tableName) {
    const Table& table = tables_[file.id];
    tableName = table.schema + "." + table.name;
    std::string sql = "(SELECT ";
    for (size_t i = 0; i < file.fields.size(); ++i) {
        sql += (i ? ", " : "") + Quote(table.columns[i]) + " AS " + Quote(Lower(file.fields[i].name));
    }
    sql += " FROM " + QualifiedName(table) + " AS " + kMemberScanAlias;
    if (table.created) {
        // The id goes in as digits of an integer, so it needs no quoting. The order by record
        // number gives the records as they were written; a table the host did not create has no
        // such column and gets no order.
        sql += std::string(" WHERE ") + kMemberColumn + " = " + std::to_string(memberId) + " ORDER BY " + kRecordColumn;
    }
    return sql + ")";
}


// Appends to `rows` without clearing it first, unlike the listing methods. On a value that cannot
// be read, the rows before it stay in place.
HostError PostgresEngine::ReadRows(const FileInfo& file, int64_t memberId, std::vector<RowValues>& rows) {
    const Table& table = tables_[file.id];
    std::string sql = "SELECT ";
    for (size_t i = 0; i < table.columns.size(); ++i) sql += (i ? ", " : "") + Quote(table.columns[i]);
    sql += " FROM " + QualifiedName(table);
    if (table.created) sql += std::string(" WHERE ") + kMemberColumn + " = " + std::to_string(memberId) + " ORDER BY " + kRecordColumn;
    PgResult read(Exec(connection_->pq, sql.c_str()));
    if (!read.ok()) return Failure(read, "read rows");
    std::string bytes;
    for (int r = 0; r < read.rows(); ++r) {
        RowValues row;
        for (size_t i = 0; i < file.fields.size(); ++i) {
            const int column = static_cast<int>(i);
            StoredValue value;
            // A null pointer tells ServerValue that there is no value; libpq itself gives an empty
            // string for NULL, which would look like an empty text.
            if (HostError error = ServerValue(file.fields[i], read.null(r, column) ? nullptr : PQgetvalue(read.result, r, column),
                                              static_cast<size_t>(PQgetlength(read.result, r, column)), bytes, value)) {
                return error;
            }
            // Turned into text before the next value is read, because `bytes` is one buffer used
            // again for all of them.
            row.push_back(StoredValueText(value, file.fields[i]));
        }
        rows.push_back(std::move(row));
    }
    return {};
}


}  // namespace vxfrpcs::hostdb
