// The ODBC engine: transactions, the guarded select through a block cursor, and a replace's
// records through parameter arrays. Every SQL text here is our own or the host's rewrite of a
// select, which runs read-only where the source has read-only transactions, after the same check
// as on PostgreSQL, under a statement time limit.
#include "hostdb/odbc/odbc_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "hostdb/odbc/odbc_cursor.h"
#include "hostdb/odbc/odbc_inserter.h"
#include "hostdb/odbc/odbc_types.h"
#include "hostdb/odbc/text_decimal_guard.h"
#include "hostdb/postgres/postgres_plan.h"
#include "hostdb/postgres/postgres_select_guard.h"
#include "hostdb/select_statement.h"

namespace vxfrpcs::hostdb::odbc {
namespace {

// Carries out a host system's reads and writes on one ODBC connection. Open settles the dialect
// and prepares the catalog; after that tables_ ties each file's id to the table behind it.
// OpenSelect is the read path: StartSelect checks the text and begins the transaction,
// DescribeResult and TypeExpressions settle the columns, and a BlockCursor takes over the
// statement and rolls back when it ends. Writes through ClearMember, OpenWriter and InsertRows
// start no transaction themselves, so Begin has to come before them and Commit after.
constexpr const char* kMemberColumn = "hostdb_member";
constexpr const char* kRecordColumn = "hostdb_rrn";

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Null, which max() gives over no rows, and empty text both count as 0. Decimals are cut off, not
// rounded: "12.75" gives 12. Other text must start with a number, since stoll throws where it
// finds none.
int64_t Whole(const std::optional<std::string>& text) {
    if (!text || text->empty()) return 0;
    return std::stoll(text->substr(0, text->find('.')));
}

// A whole number's text that a 4-byte binary holds; any number of digits is read.
bool FitsWord(std::string_view text) {
    int64_t value = 0;
    // A number too long even for 64 bits comes back as an error and so simply does not fit.
    // Parsing must also reach the end of the text: "2147483647" fits, "2147483648" does not, and
    // "12.5" stops at the point and is refused.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

// Accepts only the plain spelling of a number. "0" and "-15" pass; "007", "+5", "1.0" and the
// empty text do not, so that codes with leading zeros are kept as characters by TypeExpressions.
bool IsWholeNumber(std::string_view text) {
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    if (text.empty() || (text[0] == '0' && text.size() > 1)) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The refusal of a select the source would not prepare: a field it does not know, or the text.
HostError QueryRefusal(const Diagnostic& diagnostic) {
    const std::string& message = diagnostic.message;
    // 42703 is PostgreSQL's state for an unknown column and 42S22 is ODBC's; SQLite is recognised
    // by its message.
    if (diagnostic.state == "42703" || diagnostic.state == "42S22" || message.find("no such column") != std::string::npos) {
        std::string name;
        size_t open = message.find('"'), close = open == std::string::npos ? open : message.find('"', open + 1);
        // A name in double quotes is taken first, otherwise whatever follows the last colon and
        // blank. "no such column: t.price" gives "t.price", then "price" once the qualifier is
        // dropped, and the user reads PRICE.
        if (close != std::string::npos) name = message.substr(open + 1, close - open - 1);
        else if (size_t colon = message.rfind(": "); colon != std::string::npos) name = message.substr(colon + 2);
        if (size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
        return Refuse(kHostNoField, "Field " + Upper(name) + " is not in the file.");
    }
    if (diagnostic.state == "42501") return Refuse(kHostNotAuthorized, "Not authorized: " + message + ".");
    return Refuse(kHostMalformed, "The query is not valid: " + message + ".");
}

// The refusal of a select that failed while it ran (a statement the source prepares only when it
// runs it fails there for its text as well).
}  // namespace

HostError OdbcEngine::Open(const OdbcConfig& config, bool create, std::unique_ptr<OdbcEngine>& engine) {
    // The caller's pointer is cleared first and filled only at the very end, so a refusal at any
    // step leaves it null and the half-opened engine is destroyed here.
    engine.reset();
    std::optional<Dialect> named;
    if (!config.dialect.empty() && !(named = DialectNamed(config.dialect))) {
        return Refuse(kHostSystemError, "ODBC dialect \"" + config.dialect + "\" is not known; use generic, postgresql, sqlite or ibmi.");
    }
    std::unique_ptr<Connection> connection;
    if (HostError error = Connection::Open(config.connection, connection)) return error;
    // A dialect named in the configuration wins over the driver's own DBMS name, which is
    // consulted only when none was given.
    const Dialect dialect = named ? *named : DialectOfDbms(connection->Info(SQL_DBMS_NAME));
    std::unique_ptr<OdbcEngine> opened(new OdbcEngine(std::move(connection), dialect, config.textLength));
    const std::string quote = opened->connection_->Info(SQL_IDENTIFIER_QUOTE_CHAR);
    // An ODBC driver answers a single blank when the source cannot quote identifiers; the engine's
    // preset quote then stays.
    if (!quote.empty() && quote != " ") opened->quote_ = quote;
    if (dialect == Dialect::Ibmi) {
        // Commitment control at *CS: a replace of a journaled file commits or rolls back whole.
        SQLSetConnectAttr(opened->connection_->handle(), SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), 0);
    }
    if (dialect == Dialect::Postgresql) {
        std::vector<TextRow> schema;
        if (HostError error = opened->connection_->Run("SELECT current_schema()", {}, &schema, "session")) return error;
        // current_schema() is null when no schema of the search path exists, which leaves the
        // default empty. CheckPostgresPlan uses it to qualify tables that carry no schema.
        if (!schema.empty()) opened->defaultSchema_ = schema[0][0].value_or("");
    }
    if (HostError error = opened->PrepareCatalog(create)) return error;
    engine = std::move(opened);
    return {};
}

// Work that was never committed is discarded with the engine.
OdbcEngine::~OdbcEngine() { Rollback(); }

HostError OdbcEngine::Begin() {
    // StartSelect leaves the connection read-only on sources other than SQLite, so a transaction
    // meant for writing has to lift that first.
    connection_->SetReadOnly(false);
    if (HostError error = connection_->Begin()) return error;
    // A table another session locked is waited for no longer than the host system's limit.
    // Other sources offer no lock wait of a session's own through ODBC.
    if (dialect_ != Dialect::Postgresql) return {};
    // PostgreSQL takes the limit in milliseconds: 2.5 seconds becomes 2500. SET LOCAL holds only
    // until the transaction ends, so it has to follow Begin and be repeated for each transaction.
    const long milliseconds = std::lround(limits_.lockWaitSeconds * 1000);
    return connection_->Run("SET LOCAL lock_timeout = " + std::to_string(milliseconds), {}, nullptr, "transaction");
}

SQLULEN OdbcEngine::QueryTimeout() const {
    // ODBC counts the timeout in whole seconds and reads 0 as no limit at all. Rounding up with a
    // floor of 1 keeps a limit in force: 0.2 becomes 1 and 2.5 becomes 3.
    return static_cast<SQLULEN>(std::max(1.0, std::ceil(limits_.timeSeconds)));
}

HostError OdbcEngine::RunRefusal(const Diagnostic& diagnostic) const {
    if (Cancelled(diagnostic)) return Refuse(kHostSystemError, "The query was cancelled.");
    if (TimedOut(diagnostic)) {
        return Refuse(kHostQueryStopped, "The query ran longer than the host system's limit of " +
                                             std::to_string(QueryTimeout()) + " seconds.");
    }
    // Class 42 covers syntax errors and access violations, so the fault lies in the query's text
    // and gets the same wording as a failed prepare. Cancel and timeout are tested before it
    // because they say nothing about the text.
    if (diagnostic.state.rfind("42", 0) == 0) return QueryRefusal(diagnostic);
    return Refuse(kHostMalformed, "The query failed: " + diagnostic.message + ".");
}
HostError OdbcEngine::Commit() { return connection_->Commit(); }
void OdbcEngine::Rollback() { connection_->Rollback(); }

HostError OdbcEngine::UseSortSequence(SortSequence sequence) {
    if (sequence != SortSequence::Hex) {
        return Refuse(kHostUnsupportedOption, "An ODBC host system compares characters as its data source does (SRTSEQ(*HEX)).");
    }
    return {};
}

ArithmeticSpelling OdbcEngine::Arithmetic() const {
    // SQLite computes decimals in floating point: its spelling calls functions that only the
    // embedded engine has, so that decimal arithmetic fails there instead of rounding.
    return ExactArithmetic(dialect_).value_or(ArithmeticSpelling::kSqliteFunctions);
}

bool OdbcEngine::ComparesAsWhole(const HostField& field, const Table& table) const {
    // The host's own SQLite files hold each decimal as the exact text the codec wrote; one of
    // no decimal places and at most 18 digits is the same number as a 64-bit integer.
    const bool decimal = field.kind == FieldKind::Zoned || field.kind == FieldKind::Packed;
    // Eighteen nines are below the 64-bit limit of about 9.22 * 10^18, while a 19-digit value can
    // exceed it. MemberSubquery casts exactly the columns this accepts, and RefuseMisjudgedSelect
    // applies the same limits, so the two must change together.
    return dialect_ == Dialect::Sqlite && table.created && decimal && field.decimals == 0 && field.length <= 18;
}

HostError OdbcEngine::RefuseMisjudgedSelect(std::string_view text, const std::vector<FileInfo>& named, const FieldLookup& lookup) const {
    // SQLite keeps decimals as text (odbc_types.cpp) and compares them so; arithmetic, which the
    // text holds as the exact functions' calls by then, is refused for its own reason first.
    if (dialect_ != Dialect::Sqlite) return {};
    if (HostError error = RefuseInexactArithmetic(std::string(text))) return error;
    bool allCreated = true;
    // The test below is given a field without its file, so it cannot tell whose column it judges.
    // One table that was not created here is therefore enough to treat the decimals of every named
    // file as text. Each file must already be in tables_, as at() throws for an unknown id.
    for (const FileInfo& file : named) allCreated = allCreated && tables_.at(file.id).created;
    auto comparesAsText = [allCreated](const HostField& field) {
        const bool whole = allCreated && field.decimals == 0 && field.length <= 18;
        // With created tables only, a packed field of 5 digits and no decimals compares as a
        // number, but one of 7 digits with 2 decimals compares as text. A binary field counts as
        // text as soon as it has decimals, whoever created its table.
        return ((field.kind == FieldKind::Zoned || field.kind == FieldKind::Packed) && !whole) ||
               (field.kind == FieldKind::Binary && field.decimals > 0);
    };
    return RefuseTextDecimalComparison(text, named, lookup, comparesAsText);
}

HostError OdbcEngine::CountRecords(const FileInfo& file, int64_t memberId, int64_t& count) {
    if (dialect_ == Dialect::Ibmi) return CountIbmiRecords(file, memberId, count);
    const Table& table = tables_[file.id];
    std::vector<TextRow> rows;
    // A created table holds the records of several members, told apart by the member column; any
    // other table is counted whole and the member id plays no part.
    HostError error = table.created ? connection_->Run("SELECT count(*) FROM " + QualifiedName(table) + " WHERE " + kMemberColumn + " = ?",
                                                       {memberId}, &rows, "count records")
                                    : connection_->Run("SELECT count(*) FROM " + QualifiedName(table), {}, &rows, "count records");
    if (error) return error;
    count = Whole(rows.at(0)[0]);
    return {};
}

HostError OdbcEngine::ReserveMember(const FileInfo& file, int64_t memberId) {
    // One replace of a member at a time: the next waits on the member's catalog row until this
    // one ends (a source that locks whole tables or files waits there anyway).
    if (dialect_ == Dialect::Ibmi) return CheckJournaled(file);  // the delete below locks the member
    if (!tables_[file.id].created) return {};
    // Setting the column to itself changes no value; the statement is there for the row lock,
    // which lasts until the transaction ends. It therefore has to run inside the transaction that
    // also does the replace.
    return connection_->Run("UPDATE hostdb_members SET text = text WHERE id = ?", {memberId}, nullptr, "replace");
}

// Empties a member ahead of a replace. The refusal for left-out columns comes before anything is
// locked or deleted, and the member is reserved before its records go, so that a second replace
// waits instead of mixing its records in.
HostError OdbcEngine::ClearMember(const FileInfo& file, int64_t memberId) {
    const Table& table = tables_[file.id];
    // The records of a replace carry the file's fields alone: the values of the columns left
    // out would be lost.
    if (!table.leftOut.empty()) {
        std::string names;
        for (const auto& [name, why] : table.leftOut) names += (names.empty() ? "" : ", ") + name;
        return Refuse(kHostNotAllowed, "File " + file.library + "/" + file.name + " cannot be replaced: its column(s) " + names +
                                           " have no host form, and a replace would lose their values.");
    }
    if (HostError error = ReserveMember(file, memberId)) return error;
    if (dialect_ == Dialect::Ibmi) {
        std::string alias;
        // The alias stands for this one member, which is why the DELETE needs no condition to
        // spare the file's other members.
        if (HostError error = IbmiAlias(file, memberId, alias)) return error;
        return connection_->Run("DELETE FROM " + alias, {}, nullptr, "replace");
    }
    return table.created ? connection_->Run("DELETE FROM " + QualifiedName(table) + " WHERE " + kMemberColumn + " = ?", {memberId}, nullptr,
                                            "replace")
                         : connection_->Run("DELETE FROM " + QualifiedName(table), {}, nullptr, "replace");
}

HostError OdbcEngine::LastSourceSequence(const FileInfo& file, int64_t memberId, int64_t& sequence) {
    const Table& table = tables_[file.id];
    std::vector<TextRow> rows;
    // Compared as text, "999.00" would come out above "1000.00"; the cast makes 1000.00 the
    // highest. Whole then drops the decimals, so 1250.50 is returned as 1250, and a member without
    // records gives 0.
    const std::string sql = "SELECT max(CAST(srcseq AS DECIMAL(6, 2))) FROM " + QualifiedName(table);  // by value, not as text
    HostError error = table.created ? connection_->Run(sql + " WHERE " + kMemberColumn + " = ?", {memberId}, &rows, "source sequence")
                                    : connection_->Run(sql, {}, &rows, "source sequence");
    if (error) return error;
    sequence = Whole(rows.at(0)[0]);
    return {};
}

HostError OdbcEngine::OpenInserter(const FileInfo& file, int64_t memberId, const std::vector<HostField>& fields, bool add,
                                   bool numberSource, bool dateSource, std::unique_ptr<RecordWriter>& writer) {
    const Table& table = tables_[file.id];
    // The third value, lastRecord, stays 0 for a replace and for tables without a record number
    // column.
    InsertShape shape{table.created, memberId, 0, numberSource, dateSource};
    // Added records are numbered on from the highest one present: with 120 stored, lastRecord
    // becomes 120. In an empty member max() is null, which Whole turns into 0.
    if (table.created && add) {
        std::vector<TextRow> rows;
        if (HostError error = connection_->Run("SELECT max(" + std::string(kRecordColumn) + ") FROM " + QualifiedName(table) + " WHERE " +
                                                   kMemberColumn + " = ?",
                                               {memberId}, &rows, "insert")) {
            return error;
        }
        shape.lastRecord = Whole(rows.at(0)[0]);
    }
    std::string columns, marks;
    std::vector<std::string> names;  // as the catalog spells them
    // Names, columns and marks grow together, so the nth mark belongs to the nth column. The raw
    // name is kept beside the quoted one because PrepareColumnArrays looks it up in the catalog,
    // where names carry no quotes.
    auto add_column = [&](const std::string& name, const std::string& spelled) {
        names.push_back(name);
        columns += (columns.empty() ? "" : ", ") + spelled;
        marks += marks.empty() ? "?" : ", ?";
    };
    // The column order is member, record number, the fields as given, then source sequence and
    // source date. ArrayInserter is told only the fields and the shape, never this list, so a
    // change of order here must be matched by its bindings.
    if (table.created) {
        add_column(kMemberColumn, kMemberColumn);
        add_column(kRecordColumn, kRecordColumn);
    }
    for (const HostField& field : fields) {
        size_t position = 0;
        while (position < file.fields.size() && file.fields[position].name != field.name) ++position;
        if (position == file.fields.size()) return Refuse(kHostNoField, "Field " + field.name + " is not in the file.");
        add_column(table.columns[position], Quote(table.columns[position]));
    }
    if (numberSource) add_column("srcseq", "srcseq");
    if (dateSource) add_column("srcdat", "srcdat");
    std::string into = QualifiedName(table);
    if (dialect_ == Dialect::Ibmi) {
        // IbmiAlias puts the member's alias in place of the table's name, and the INSERT then
        // reaches that member.
        if (HostError error = IbmiAlias(file, memberId, into)) return error;
    }
    std::string sql = "INSERT INTO " + into + " (" + columns + ") VALUES (" + marks + ")";
    std::unique_ptr<Statement> statement, single;
    // An ODBC statement handle carries its own parameter bindings, so the inserter receives two
    // handles, both prepared from the same text.
    for (std::unique_ptr<Statement>* prepared : {&statement, &single}) {
        if (HostError error = connection_->NewStatement(*prepared)) return error;
        if (!Succeeded(SQLPrepare((*prepared)->handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
            return (*prepared)->Failed("replace");
        }
    }
    auto inserter = std::make_unique<ArrayInserter>(std::move(statement), std::move(single), fields, shape);
    if (HostError error = inserter->Bind()) return error;
    inserter->UseSavepoints(connection_.get(), Savepoint(dialect_));
    // psqlodbc sends each row of an array as a statement of its own, a round trip each: a block
    // goes as one INSERT from an array a column instead.
    if (dialect_ == Dialect::Postgresql) {
        std::unique_ptr<Statement> arrays;
        if (HostError error = PrepareColumnArrays(table, into, names, arrays)) return error;
        inserter->UseColumnArrays(std::move(arrays));
    }
    // Handed over only after every step has succeeded; on a refusal the caller's writer is left as
    // it was.
    writer = std::move(inserter);
    return {};
}

HostError OdbcEngine::PrepareColumnArrays(const Table& table, const std::string& into, const std::vector<std::string>& names,
                                          std::unique_ptr<Statement>& statement) {
    std::vector<TextRow> types;
    // Without its length a character type is one character long: bpchar is the unbounded one.
    if (HostError error = connection_->Run("SELECT attname, CASE atttypid WHEN CAST('bpchar' AS regtype) THEN 'bpchar' "
                                           "ELSE format_type(atttypid, NULL) END FROM pg_attribute WHERE attrelid = "
                                           "CAST(? AS regclass) AND attnum > 0 AND NOT attisdropped",
                                           {QualifiedName(table)}, &types, "replace")) {
        return error;
    }
    // Each array read straight as its column's type (the column's length and precision hold when
    // the row is stored); unnest in the select list steps the arrays side by side.
    std::string columns, values;
    for (size_t i = 0; i < names.size(); ++i) {
        // The match is exact, case included, which is why the names must be spelled as the catalog
        // has them.
        auto found = std::find_if(types.begin(), types.end(), [&](const TextRow& row) { return row.at(0) == names[i]; });
        if (found == types.end()) return Refuse(kHostNoField, "Column " + names[i] + " is not in " + table.name + ".");
        const char* comma = i ? ", " : "";
        columns += comma + Quote(names[i]);  // PostgreSQL folds the unquoted to these lower-case names
        // For the numeric columns qty and price the text reads SELECT unnest(CAST(? AS
        // numeric[])), unnest(CAST(? AS numeric[])). The nth elements of all arrays form the nth
        // row, so the arrays must be equally long and a null value needs an element of its own.
        values += comma + ("unnest(CAST(? AS " + found->at(1).value_or("text") + "[]))");
    }
    std::string sql = "INSERT INTO " + into + " (" + columns + ") SELECT " + values;
    if (HostError error = connection_->NewStatement(statement)) return error;
    if (!Succeeded(SQLPrepare(statement->handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) return statement->Failed("replace");
    return {};
}

HostError OdbcEngine::OpenWriter(const WriteTarget& target, std::unique_ptr<RecordWriter>& writer) {
    return OpenInserter(target.file, target.memberId, target.fields, target.add, target.numberSource, target.dateSource, writer);
}

HostError OdbcEngine::InsertRows(const FileInfo& file, int64_t memberId, const std::vector<RowValues>& rows) {
    std::unique_ptr<RecordWriter> writer;
    // Writes all fields of the file and always adds, so existing records stay and numbering
    // continues after them. No separate source sequence or date is asked for.
    if (HostError error = OpenInserter(file, memberId, file.fields, true, false, false, writer)) return error;
    // The cast holds because OpenInserter never puts anything but an ArrayInserter into the
    // writer; if that changes, this line must change too.
    auto* inserter = static_cast<ArrayInserter*>(writer.get());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (HostError error = inserter->WriteTexts(rows[i], i + 1)) return error;
    }
    return inserter->Finish();
}

std::string OdbcEngine::MemberSubquery(const FileInfo& file, int64_t memberId, std::string& tableName) {
    const Table& table = tables_[file.id];
    // Set before the IBM i branch, so that the caller gets the table's name for every dialect.
    tableName = (table.schema.empty() ? "" : table.schema + ".") + table.name;
    if (dialect_ == Dialect::Ibmi) return IbmiMemberSubquery(file, memberId);
    std::string sql = "(SELECT ";
    for (size_t i = 0; i < file.fields.size(); ++i) {
        const std::string column = Quote(table.columns[i]);
        // Each column is renamed to its field's name in lower case, the form DescribeResult looks
        // for when it ties a result column back to a field. For member 7 of a created table with
        // one field QTY the outcome is like (SELECT "qty" AS "qty" FROM ... WHERE hostdb_member =
        // 7 ORDER BY hostdb_rrn).
        sql += (i ? ", " : "") + (ComparesAsWhole(file.fields[i], table) ? "CAST(" + column + " AS INTEGER)" : column) + " AS " +
               Quote(Lower(file.fields[i].name));
    }
    sql += " FROM " + QualifiedName(table);
    if (table.created) {
        sql += std::string(" WHERE ") + kMemberColumn + " = " + std::to_string(memberId) + " ORDER BY " + kRecordColumn;
    }
    return sql + ")";
}

// Lets PostgreSQL itself say what a select would read. EXPLAIN without ANALYZE plans the query but
// does not run it, so the relations are known before any record is touched. Each relation in the
// plan must be one of the host files or something a host file's view reads.
HostError OdbcEngine::CheckPostgresPlan(const std::string& sql, const std::map<std::string, FileInfo>& files) {
    std::vector<TextRow> rows;
    Diagnostic diagnostic;
    // Try hands back the diagnostic instead of a finished refusal, so that an unknown field is
    // reported as such by QueryRefusal.
    if (!connection_->Try("EXPLAIN (VERBOSE, FORMAT JSON) " + sql, {}, &rows, diagnostic)) return QueryRefusal(diagnostic);
    std::string plan;
    for (const TextRow& row : rows) plan += row.at(0).value_or("");
    std::set<std::string> readable;
    for (const auto& [name, file] : files) {
        const Table& table = tables_[file.id];
        const std::string relation = (table.schema.empty() ? defaultSchema_ : table.schema) + "." + table.name;
        readable.insert(relation);
        // The planner replaces a view by the tables beneath it, so the plan shows those and not
        // the view. They have to be added, or a select from a view would be refused.
        if (!table.view) continue;
        std::vector<TextRow> reads;
        // Quoted here, unlike the name in the set above, because regclass folds unquoted names to
        // lower case and would miss a table with capitals.
        const std::string quoted = Quote(table.schema.empty() ? defaultSchema_ : table.schema) + "." + Quote(table.name);
        if (HostError error = connection_->Run(ViewReadsQuery("CAST(? AS text)::regclass::oid"), {quoted}, &reads, "select")) return error;
        for (const TextRow& read : reads) readable.insert(read.at(0).value_or(""));
    }
    for (const std::string& relation : PlannedRelations(plan)) {
        if (!readable.count(relation)) return Refuse(kHostNotAllowed, "The query may read host files only: reading " + relation + " is not allowed.");
    }
    // A function scan names no relation and so slips past the loop above; the plan gives it away
    // by this key. A string in the query cannot imitate it, because JSON writes the quotes inside
    // a string with a backslash.
    if (plan.find("\"Function Name\":") != std::string::npos) {
        return Refuse(kHostNotAllowed, "The query may read host files only: a function in the from list is not allowed.");
    }
    return {};
}

// Gives the reason a column has no host form instead of a bare unknown-field message. It works on
// tokens, so the name inside a string literal does not count. Words are not resolved to a table,
// however: an alias spelled like a left-out column of a file in the query is refused as well.
HostError OdbcEngine::RefuseLeftOut(const std::string& sql, const std::map<std::string, FileInfo>& files) const {
    std::vector<SqlToken> tokens;
    if (HostError error = TokenizeSql(sql, tokens)) return error;
    for (const auto& [name, file] : files) {
        const auto found = tables_.find(file.id);
        if (found == tables_.end()) continue;
        for (const SqlToken& token : tokens) {
            if (token.kind != SqlTokenKind::Word && token.kind != SqlTokenKind::Quoted) continue;
            std::string word(token.text);
            if (token.kind == SqlTokenKind::Quoted && word.size() >= 2) word = word.substr(1, word.size() - 2);
            // The keys of leftOut are looked up in upper case, so the word is raised first, quoted
            // or not.
            if (auto left = found->second.leftOut.find(Upper(word)); left != found->second.leftOut.end()) {
                return Refuse(kHostNoField, "File " + file.library + "/" + file.name + ": " + left->second);
            }
        }
    }
    return {};
}

HostError OdbcEngine::RefuseInexactArithmetic(const std::string& sql) const {
    if (ExactArithmetic(dialect_)) return {};
    std::vector<SqlToken> tokens;
    if (HostError error = TokenizeSql(sql, tokens)) return error;
    for (const SqlToken& token : tokens) {
        // By this point decimal arithmetic has been rewritten into calls whose names start with
        // hostdec_, so finding such a word is enough to know that the query computes with
        // decimals.
        if (token.kind == SqlTokenKind::Word && Lower(std::string(token.text)).rfind("hostdec_", 0) == 0) {
            return Refuse(kHostMalformed, std::string("Arithmetic on decimal values is not exact on this ") + DialectName(dialect_) +
                                              " data source, which computes decimals in floating point; select the fields themselves.");
        }
    }
    return {};
}

// Finds a host type for computed columns, whose declared types say too little, by running the
// select once and measuring every value. OpenSelect executes it again for the caller afterwards,
// so such a query runs twice, and the rows of this first run are all held in memory.
HostError OdbcEngine::TypeExpressions(const std::string& sql, const std::vector<size_t>& expressions,
                                      const std::vector<SQLSMALLINT>& types, std::vector<ResultColumn>& columns) {
    // What the values of one expression have in common: longest counts characters, digits counts
    // those before the point, and scale those after it. Each is a maximum over all rows, so they
    // may come from different values.
    struct Seen {
        size_t longest = 0;
        int scale = 0, digits = 0;
        bool wide = false, text = false;
    };
    std::vector<Seen> seen(expressions.size());
    // A statement of its own, so that the one OpenSelect has prepared and described stays
    // unexecuted until its turn.
    std::unique_ptr<Statement> statement;
    if (HostError error = connection_->NewStatement(statement)) return error;
    SQLSetStmtAttr(statement->handle(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(QueryTimeout()), 0);
    const SQLRETURN rc = ExecuteCancellable(statement->handle(), &sql);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) return RunRefusal(ReadDiagnostic(SQL_HANDLE_STMT, statement->handle()));
    std::vector<TextRow> rows;
    Diagnostic diagnostic;
    if (!FetchText(statement->handle(), rows, diagnostic)) return Refuse(kHostMalformed, "The query failed: " + diagnostic.message + ".");
    for (const TextRow& row : rows) {
        for (size_t k = 0; k < expressions.size(); ++k) {
            const std::optional<std::string>& value = row[expressions[k]];
            // Nulls leave no trace, so a column of nothing but nulls ends with longest at 0 and
            // the defaults below.
            if (!value) continue;
            Seen& s = seen[k];
            s.longest = std::max(s.longest, codec::HostCharset::CharacterCount(*value));
            const size_t dot = value->find('.');
            const bool negative = !value->empty() && (*value)[0] == '-';
            s.scale = std::max(s.scale, dot == std::string::npos ? 0 : static_cast<int>(value->size() - dot - 1));
            // For "-123.45" the point is at 4 and the size is 7: the scale is 7 - 4 - 1 = 2 and
            // the digits are 4 - 1 = 3, the sign not being counted.
            s.digits = std::max(s.digits, static_cast<int>(dot == std::string::npos ? value->size() : dot) - (negative ? 1 : 0));
            // One value that is not a plain whole number marks the whole column as text: "42" and
            // "3000000000" together only make it wide, but "12.5" or "abc" beside them sets text.
            if (!IsWholeNumber(*value)) s.text = true;
            else if (!FitsWord(*value)) s.wide = true;
        }
    }
    for (size_t k = 0; k < expressions.size(); ++k) {
        HostField& field = columns[expressions[k]].field;
        const Seen& s = seen[k];
        const SQLSMALLINT type = types[k];
        const bool character = type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR || type == SQL_WCHAR ||
                               type == SQL_WVARCHAR || type == SQL_WLONGVARCHAR;
        field.decimals = 0;
        if (type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY) {
            if (s.longest > kMaxCharacterLength) return Refuse(kHostTooLong, "A result value is longer than 4096 bytes.");
            field.kind = FieldKind::Hex;
            field.length = static_cast<uint16_t>(std::max<size_t>(1, s.longest));
        } else if (character && (s.text || dialect_ != Dialect::Sqlite || s.longest == 0)) {
            if (s.longest > kMaxCharacterLength) return Refuse(kHostTooLong, "A result value is longer than 4096 characters.");
            field.kind = FieldKind::Character;
            field.length = static_cast<uint16_t>(std::max<size_t>(1, s.longest));
        } else if (type == SQL_DECIMAL || type == SQL_NUMERIC) {
            // Digits and scale are added because one format has to hold all rows: 123456 and 0.125
            // need 6 + 3 = 9 digits. With 29 before the point and 3 after it the sum is 32 and the
            // result is refused.
            if (s.digits + s.scale > 31) return Refuse(kHostValueDoesNotFit, "Column " + field.name + ": a result value has more than 31 digits.");
            field.kind = FieldKind::Packed;
            field.length = 31;
            field.decimals = static_cast<uint8_t>(s.scale);
        } else {
            // Whole numbers (SQLite gives them as text of an expression): a word where every value fits one.
            field.kind = s.wide ? FieldKind::Packed : FieldKind::Binary;
            field.length = s.wide ? 31 : 9;
        }
    }
    return {};
}

// Checks the query and opens its transaction, cheapest tests first: the checks on the text come
// before Begin, so a query they refuse never starts one. A failure after Begin leaves the
// transaction open, and OpenSelect rolls it back.
HostError OdbcEngine::StartSelect(const std::string& sql, const std::map<std::string, FileInfo>& files) {
    if (HoldsSecondStatement(sql)) return Refuse(kHostNotAllowed, "The query must be one statement.");
    if (HostError error = RefuseInexactArithmetic(sql)) return error;
    if (HostError error = CheckPostgresSelect(sql)) return error;
    if (HostError error = RefuseLeftOut(sql, files)) return error;
    // Set before Begin, so that the transaction starts in this mode; the next Begin of the engine
    // switches it back.
    if (dialect_ != Dialect::Sqlite) connection_->SetReadOnly(true);
    if (HostError error = connection_->Begin()) return error;
    if (HostError error = CreatePendingAliases()) return error;
    // An empty text means that the dialect has no such statement, hence the look at the first
    // character.
    if (const char* readOnly = ReadOnlyTransaction(dialect_); *readOnly) {
        if (HostError error = connection_->Run(readOnly, {}, nullptr, "select")) return error;
    }
    // Comes last because its EXPLAIN and catalog queries are then already inside the read-only
    // transaction.
    return dialect_ == Dialect::Postgresql ? CheckPostgresPlan(sql, files) : HostError{};
}

// Settles each result column from the prepared statement, without running it. The choice goes from
// the most certain source to the least: the type worked out for exact arithmetic, then the file
// field of the same name, then the driver's type. What is still open goes into expressions, with
// its SQL type at the same index of expressionTypes, for TypeExpressions to finish.
HostError OdbcEngine::DescribeResult(SQLHSTMT handle, const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                                     std::vector<ResultColumn>& columns, std::vector<size_t>& expressions,
                                     std::vector<SQLSMALLINT>& expressionTypes) {
    SQLSMALLINT count = 0;
    if (!Succeeded(SQLNumResultCols(handle, &count))) return QueryRefusal(ReadDiagnostic(SQL_HANDLE_STMT, handle));
    for (SQLSMALLINT i = 0; i < count; ++i) {
        SQLCHAR label[256] = {};
        SQLSMALLINT labelLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!Succeeded(SQLDescribeCol(handle, static_cast<SQLUSMALLINT>(i + 1), label, sizeof label, &labelLength, &type, &size, &digits,
                                      &nullable))) {
            return QueryRefusal(ReadDiagnostic(SQL_HANDLE_STMT, handle));
        }
        ResultColumn column;
        column.label = reinterpret_cast<char*>(label);
        column.field.name = Upper(column.label);
        if (const HostField* exact = TypedResult(typed, static_cast<size_t>(i))) {
            column.field = *exact;  // the exact arithmetic's type, whatever the column is called
            column.field.name = Upper(column.label);
            columns.push_back(column);
            continue;
        }
        // The subqueries name each field's column by the field; a column of that name reads it.
        for (const auto& [table, file] : files) {
            for (const HostField& field : file.fields) {
                // The first match is kept: once fileField is set, a field of the same name in a
                // later file changes nothing.
                if (!column.fileField && Lower(field.name) == column.label) {
                    column.field = field;
                    column.fileField = true;
                }
            }
        }
        if (column.fileField) {
            columns.push_back(column);
            continue;
        }
        // Binary floating point has no exact decimal form, so such a column is refused instead of
        // being rounded.
        if (type == SQL_REAL || type == SQL_FLOAT || type == SQL_DOUBLE) {
            return RefuseFloatingPoint(static_cast<size_t>(i));
        } else if (type == SQL_TYPE_DATE || type == SQL_TYPE_TIME || type == SQL_TYPE_TIMESTAMP) {
            column.field.kind = type == SQL_TYPE_DATE ? FieldKind::Date : type == SQL_TYPE_TIME ? FieldKind::Time : FieldKind::Timestamp;
            column.field.length = 0;
        } else {
            // The column is still added below, with only its label and name filled in; the index
            // stored here is how TypeExpressions finds it again.
            expressions.push_back(static_cast<size_t>(i));
            expressionTypes.push_back(type);
        }
        columns.push_back(column);
    }
    return {};
}

HostError OdbcEngine::OpenSelect(const std::string& sql, const std::map<std::string, std::string>& tables,
                                 const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                                 std::vector<ResultColumn>& columns, std::unique_ptr<RecordCursor>& cursor) {
    (void)tables;  // every table reference of the text is a host file's subquery (RewriteSelect)
    columns.clear();
    // Ends whatever transaction is still open on the connection, such as that of an earlier
    // select. Uncommitted writes go with it, so a caller has to commit before opening a select.
    Rollback();
    // Every refusal from here on passes through this, so that none leaves the transaction open.
    // The diagnostic is read while the argument is built, before the rollback can replace it.
    auto fail = [&](HostError error) {
        Rollback();
        return error;
    };
    if (HostError error = StartSelect(sql, files)) return fail(error);
    std::unique_ptr<Statement> statement;
    if (HostError error = connection_->NewStatement(statement)) return fail(error);
    SQLHSTMT handle = statement->handle();
    SQLSetStmtAttr(handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(QueryTimeout()), 0);
    std::string text = sql;
    if (!Succeeded(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
        return fail(QueryRefusal(ReadDiagnostic(SQL_HANDLE_STMT, handle)));
    }
    std::vector<size_t> expressions;
    std::vector<SQLSMALLINT> expressionTypes;
    if (HostError error = DescribeResult(handle, files, typed, columns, expressions, expressionTypes)) return fail(error);
    if (!expressions.empty()) {
        if (HostError error = TypeExpressions(sql, expressions, expressionTypes, columns)) return fail(error);
    }
    std::vector<HostField> fields;
    for (const ResultColumn& column : columns) fields.push_back(column.field);
    const SQLRETURN executed = ExecuteCancellable(handle);
    // SQL_NO_DATA is not a failure: the cursor is opened all the same and simply yields no rows.
    if (!Succeeded(executed) && executed != SQL_NO_DATA) return fail(RunRefusal(ReadDiagnostic(SQL_HANDLE_STMT, handle)));
    // The callback holds a bare pointer to the engine, so the engine must outlive the cursor.
    // Rolling back is enough to end the transaction, as a select has nothing to commit.
    auto opened = std::make_unique<BlockCursor>(std::move(statement), std::move(fields), [this] { Rollback(); });
    if (HostError error = opened->Bind()) return fail(error);
    cursor = std::move(opened);
    return {};
}

HostError OdbcEngine::ReadRows(const FileInfo& file, int64_t memberId, std::vector<RowValues>& rows) {
    const Table& table = tables_[file.id];
    std::string sql = "SELECT ";
    // Columns are selected in the table's order and read below by the index of the file's fields,
    // so the two lists have to match one to one.
    for (size_t i = 0; i < table.columns.size(); ++i) sql += (i ? ", " : "") + Quote(table.columns[i]);
    sql += " FROM " + QualifiedName(table);
    if (table.created) sql += std::string(" WHERE ") + kMemberColumn + " = " + std::to_string(memberId) + " ORDER BY " + kRecordColumn;
    std::unique_ptr<Statement> statement;
    if (HostError error = connection_->NewStatement(statement)) return error;
    const SQLRETURN rc = ExecuteCancellable(statement->handle(), &sql);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) return statement->Failed("read rows");
    // No callback is passed: the transaction belongs to the caller and stays open when the rows
    // end.
    BlockCursor cursor(std::move(statement), file.fields, nullptr);
    if (HostError error = cursor.Bind()) return error;
    bool row = false;
    while (true) {
        if (HostError error = cursor.Next(row)) return error;
        if (!row) return {};
        RowValues values;
        for (size_t i = 0; i < file.fields.size(); ++i) {
            StoredValue value;
            if (HostError error = cursor.Value(i, file.fields[i], value)) return error;
            // Turned into text at once, because the stored value lasts only until the next block
            // is fetched. Rows are appended, so whatever the caller already had in the list
            // remains.
            values.push_back(StoredValueText(value, file.fields[i]));
        }
        rows.push_back(std::move(values));
    }
}

}  // namespace vxfrpcs::hostdb::odbc
