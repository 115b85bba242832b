// The PostgreSQL engine's select, in its steps: begun under the guard (a read-only snapshot of its
// own under a time limit, its text checked, prepared and described), its plan checked, its
// columns described, and its rows streamed by a cursor.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

#include "codec/host_charset.h"
#include "hostdb/postgres/postgres_connection.h"
#include "hostdb/postgres/postgres_cursor.h"
#include "hostdb/postgres/postgres_engine.h"
#include "hostdb/postgres/postgres_plan.h"
#include "hostdb/postgres/postgres_select_guard.h"
#include "hostdb/postgres/postgres_types.h"
#include "hostdb/select_statement.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr const char* kStatementTimeout = "300s";
constexpr int kFetchRows = 4096;
// work_mem is per sort or hash of a plan: a select's take a share of the query memory limit.
constexpr int64_t kWorkMemoryShare = 16;
constexpr int64_t kMinimumWorkMemory = 64;  // kB, PostgreSQL's least

using Tables = std::map<int64_t, PostgresEngine::Table>;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What the server says of a statement it cannot prepare, as the host says it.
HostError PrepareFailure(const PgResult& prepared) {
    const std::string state = prepared.state(), message = prepared.message();
    if (state == "42703") {
        // column "x" does not exist
        size_t open = message.find('"'), close = message.find('"', open + 1);
        std::string name = open == std::string::npos || close == std::string::npos ? message : message.substr(open + 1, close - open - 1);
        if (size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
        return Refuse(kHostNoField, "Field " + Upper(name) + " is not in the file.");
    }
    if (state == "42601" && message.find("multiple commands") != std::string::npos) {
        return Refuse(kHostNotAllowed, "The query must be one statement.");
    }
    if (state == "42501") return Refuse(kHostNotAuthorized, "Not authorized: " + message + ".");
    return Refuse(kHostMalformed, "The query is not valid: " + message + ".");
}

// A snapshot of its own that cannot write, bounded in time and in the memory of its sorts.
HostError BeginReadOnly(PGconn* connection, int64_t memoryBytes, bool& inTransaction) {
    // The statement of the previous select (prepared statements outlive transactions).
    if (HostError error = Execute(connection, "DEALLOCATE ALL", "select")) return error;
    if (HostError error = Execute(connection, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", "select")) return error;
    inTransaction = true;
    if (HostError error = Execute(connection, std::string("SET LOCAL statement_timeout = '") + kStatementTimeout + "'", "select")) {
        return error;
    }
    // Sorts and hashes of the select spill to disk past their share of the query memory limit.
    const int64_t workKilobytes = std::max<int64_t>(kMinimumWorkMemory, memoryBytes / kWorkMemoryShare / 1024);
    return Execute(connection, "SET LOCAL work_mem = '" + std::to_string(workKilobytes) + "kB'", "select");
}

// The select begun under the guard: its text checked, then prepared as hostdb_query and
// described into `described`.
HostError BeginGuardedSelect(PGconn* connection, const std::string& sql, int64_t memoryBytes, bool& inTransaction,
                             PgResult& described) {
    if (HostError error = BeginReadOnly(connection, memoryBytes, inTransaction)) return error;
    // The extended protocol takes one statement only; this says so before a syntax error would.
    if (HoldsSecondStatement(sql)) return Refuse(kHostNotAllowed, "The query must be one statement.");
    if (HostError error = CheckPostgresSelect(sql)) return error;
    PgResult prepared(PQsendPrepare(connection, "hostdb_query", sql.c_str(), 0, nullptr) ? Await(connection) : nullptr);
    if (!prepared.ok()) return PrepareFailure(prepared);
    described.result = PQsendDescribePrepared(connection, "hostdb_query") ? Await(connection) : nullptr;
    if (!described.ok()) return Failure(described, "select");
    if (PQnparams(described.result) != 0) return Refuse(kHostMalformed, "The query may not hold parameters.");
    return {};
}

// The guard on the plan: it reads the tables of the host files that the statement names, nothing
// else; a view that is a host file reads what its owner made it read.
HostError CheckSelectPlan(PGconn* connection, const std::map<std::string, std::string>& tables,
                          const std::map<std::string, FileInfo>& files, Tables& known) {
    PgResult plan(Exec(connection, "EXPLAIN (VERBOSE, FORMAT JSON) EXECUTE hostdb_query"));
    if (!plan.ok()) return Refuse(kHostMalformed, "The query is not valid: " + plan.message() + ".");
    std::string planText;
    for (int i = 0; i < plan.rows(); ++i) planText += plan.text(i, 0);
    std::set<std::string> viewReads;
    for (const auto& [name, file] : files) {
        if (!known[file.id].view) continue;
        PgResult read = Run(connection, ViewReadsQuery("$1::oid"), {std::to_string(file.id)});
        if (!read.ok()) return Failure(read, "select");
        for (int i = 0; i < read.rows(); ++i) viewReads.insert(read.text(i, 0));
    }
    return CheckPlannedReads(planText, tables, viewReads);
}

// A result column that reads a file's field takes that field; one the exact arithmetic typed
// takes its type. The others, expressions, are typed from the server's description and values.
void FileAndTypedColumns(const PGresult* described, const std::map<std::string, FileInfo>& files,
                         const std::vector<TypedColumn>& typed, Tables& known, std::vector<ResultColumn>& columns,
                         std::vector<int>& expressions) {
    std::map<int64_t, const FileInfo*> byOid;
    for (const auto& [table, file] : files) byOid[file.id] = &file;
    const int count = PQnfields(described);
    for (int i = 0; i < count; ++i) {
        ResultColumn column;
        column.label = PQfname(described, i);
        const Oid origin = PQftable(described, i);
        const int attribute = PQftablecol(described, i);
        if (auto file = byOid.find(origin); origin != InvalidOid && file != byOid.end()) {
            const PostgresEngine::Table& table = known[file->first];
            for (size_t k = 0; k < table.attributes.size(); ++k) {
                if (table.attributes[k] == attribute) {
                    column.field = file->second->fields[k];
                    column.fileField = true;
                }
            }
        }
        if (!column.fileField) {
            if (const HostField* type = TypedResult(typed, static_cast<size_t>(i))) {
                column.field = *type;  // the exact arithmetic's result type
                column.field.name = Upper(column.label);
            } else {
                expressions.push_back(i);
            }
        }
        columns.push_back(column);
    }
}

// What the values of an expression column showed: the longest, the most places and whole
// digits, and whether a whole number is past a word.
struct SeenValues {
    size_t longest = 0;
    int scale = 0, digits = 0;
    bool wide = false;
};

// Whether an expression's type leaves its length or scale to its values.
bool NeedsValues(const PGresult* described, int i) {
    const Oid type = PQftype(described, i);
    const int typmod = PQfmod(described, i);
    return type == kPgInt8 || (type == kPgNumeric && typmod < 4) || LengthFromValues(type, typmod);
}

void SeeValue(const PGresult* described, const PgResult& batch, int r, int i, SeenValues& seen) {
    const char* value = PQgetvalue(batch.result, r, i);
    const size_t length = static_cast<size_t>(PQgetlength(batch.result, r, i));
    const Oid type = PQftype(described, i);
    if (type == kPgBytea) {
        seen.longest = std::max(seen.longest, (length - 2) / 2);
    } else if (LengthFromValues(type, PQfmod(described, i))) {
        seen.longest = std::max(seen.longest, codec::HostCharset::CharacterCount({value, length}));
    } else if (type == kPgInt8) {
        const long long number = std::strtoll(value, nullptr, 10);
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) seen.wide = true;
    } else {
        std::string_view text(value, length);
        size_t dot = text.find('.');
        int scale = dot == std::string_view::npos ? 0 : static_cast<int>(length - dot - 1);
        int whole = static_cast<int>(dot == std::string_view::npos ? length : dot) - (text[0] == '-' ? 1 : 0);
        seen.scale = std::max(seen.scale, scale);
        seen.digits = std::max(seen.digits, whole);
    }
}

// The select's rows as the pass that types its expressions reads them: a value that no host
// field could hold is cut to the first length past what one holds (the pass refuses it as it
// would the whole), so the host never takes in a value of unbounded size, however large the
// query made it on the server. The server's own work is bounded by the select's work_mem.
std::string MeasuredValues(const std::string& sql, const PGresult* described, const std::vector<int>& expressions) {
    const int count = PQnfields(described);
    std::string columns, names;
    for (int i = 0; i < count; ++i) {
        const std::string name = "c" + std::to_string(i + 1);
        names += (i ? ", " : "") + name;
        const Oid type = PQftype(described, i);
        const bool expression = std::find(expressions.begin(), expressions.end(), i) != expressions.end();
        std::string column = "q." + name;
        if (expression && LengthFromValues(type, PQfmod(described, i))) {
            column = "substr(" + column + ", 1, " + std::to_string(kMaxCharacterLength + 1) + ")";
        } else if (expression && type == kPgNumeric) {
            // 32 places or 32 whole digits are past the 31 digits of a packed field.
            column = "CASE WHEN abs(" + column + ") >= 1e32 THEN 1e32 WHEN scale(" + column + ") > 32 THEN trunc(" + column +
                     ", 32) ELSE " + column + " END";
        }
        columns += (i ? ", " : "") + column;
    }
    return "SELECT " + columns + " FROM (" + sql + "\n) AS q(" + names + ")";
}

// One pass over the select's rows for the expressions whose type leaves their length or scale to
// the values; the cursor then starts again.
HostError MeasureExpressions(PGconn* connection, const std::string& sql, const PGresult* described,
                             const std::vector<int>& expressions, std::vector<SeenValues>& seen) {
    seen.assign(expressions.size(), SeenValues{});
    if (std::none_of(expressions.begin(), expressions.end(), [&](int i) { return NeedsValues(described, i); })) return {};
    // Through the extended protocol again, which takes one statement only.
    PgResult declared = Run(connection, "DECLARE hostdb_select NO SCROLL CURSOR FOR " + MeasuredValues(sql, described, expressions));
    if (!declared.ok()) return PostgresCursor::QueryFailure(declared);
    while (true) {
        PgResult batch(Exec(connection, ("FETCH FORWARD " + std::to_string(kFetchRows) + " FROM hostdb_select").c_str()));
        if (!batch.ok()) return PostgresCursor::QueryFailure(batch);
        for (int r = 0; r < batch.rows(); ++r) {
            for (size_t k = 0; k < expressions.size(); ++k) {
                if (!batch.null(r, expressions[k])) SeeValue(described, batch, r, expressions[k], seen[k]);
            }
        }
        if (batch.rows() < kFetchRows) break;
    }
    return Execute(connection, "CLOSE hostdb_select", "select");
}

// An expression's host field from its type and, where that has no length or scale, its values.
HostError TypeExpression(const PGresult* described, int i, const SeenValues& seen, HostField& field) {
    const Oid type = PQftype(described, i);
    const int typmod = PQfmod(described, i);
    // An integer that a word holds is a word (binary(9)), as on the embedded host.
    if (type == kPgInt8) {
        field.kind = seen.wide ? FieldKind::Packed : FieldKind::Binary;
        field.length = seen.wide ? 19 : 9;
        field.decimals = 0;
    } else if (type == kPgInt2 || type == kPgInt4) {
        field.kind = FieldKind::Binary;
        field.length = 9;
        field.decimals = 0;
    } else if (type == kPgFloat4 || type == kPgFloat8) {
        return RefuseFloatingPoint(static_cast<size_t>(i));
    } else if (type == kPgNumeric && typmod < 4) {
        if (seen.digits + seen.scale > 31) {
            return Refuse(kHostValueDoesNotFit, "Column " + field.name + ": a result value has more than 31 digits.");
        }
        field.kind = FieldKind::Packed;
        field.length = 31;
        field.decimals = static_cast<uint8_t>(seen.scale);
    } else {
        return MapPostgresColumn(type, typmod, seen.longest, field);
    }
    return {};
}

// The result columns: a file's field where the column reads one, the exact arithmetic's type,
// or the type an expression's description and values give.
HostError DescribeColumns(PGconn* connection, const std::string& sql, const PGresult* described,
                          const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed, Tables& known,
                          std::vector<ResultColumn>& columns) {
    std::vector<int> expressions;
    FileAndTypedColumns(described, files, typed, known, columns, expressions);
    std::vector<SeenValues> seen;
    if (HostError error = MeasureExpressions(connection, sql, described, expressions, seen)) return error;
    for (size_t k = 0; k < expressions.size(); ++k) {
        ResultColumn& column = columns[static_cast<size_t>(expressions[k])];
        column.field.name = Upper(column.label);
        if (HostError error = TypeExpression(described, expressions[k], seen[k], column.field)) return error;
    }
    return {};
}

}  // namespace

HostError PostgresEngine::OpenSelect(const std::string& sql, const std::map<std::string, std::string>& tables,
                                     const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                                     std::vector<ResultColumn>& columns, std::unique_ptr<RecordCursor>& cursor) {
    columns.clear();
    Rollback();
    PGconn* connection = connection_->pq;
    auto fail = [&](HostError error) {
        Rollback();
        return error;
    };
    PgResult described;
    if (HostError error = BeginGuardedSelect(connection, sql, memoryBytes_, inTransaction_, described)) return fail(error);
    if (HostError error = CheckSelectPlan(connection, tables, files, tables_)) return fail(error);
    if (HostError error = DescribeColumns(connection, sql, described.result, files, typed, tables_, columns)) return fail(error);
    std::vector<HostField> fields;
    for (const ResultColumn& column : columns) fields.push_back(column.field);
    std::vector<uint32_t> types;
    for (int i = 0; i < PQnfields(described.result); ++i) types.push_back(PQftype(described.result, i));
    auto opened = std::make_unique<PostgresCursor>(connection, std::move(fields), std::move(types), &inTransaction_);
    if (HostError error = opened->Start(sql)) return fail(error);
    cursor = std::move(opened);
    return {};
}

}  // namespace vxfrpcs::hostdb
