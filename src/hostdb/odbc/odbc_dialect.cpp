// The dialects of ODBC data sources.
#include "hostdb/odbc/odbc_dialect.h"

#include <array>
#include <cctype>

namespace vxfrpcs::hostdb::odbc {
namespace {

struct DialectEntry {
    Dialect dialect;
    const char* name;
    const char* dbmsPrefix;  // how the drivers' DBMS names start, upper case
};
constexpr std::array<DialectEntry, 4> kDialects{{
    {Dialect::Generic, "generic", nullptr},
    {Dialect::Postgresql, "postgresql", "POSTGRESQL"},
    {Dialect::Sqlite, "sqlite", "SQLITE"},
    {Dialect::Ibmi, "ibmi", "DB2/400"},
}};

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

}  // namespace

const char* DialectName(Dialect dialect) {
    for (const DialectEntry& entry : kDialects) {
        if (entry.dialect == dialect) return entry.name;
    }
    return "generic";
}

std::optional<Dialect> DialectNamed(std::string_view name) {
    for (const DialectEntry& entry : kDialects) {
        if (name == entry.name) return entry.dialect;
    }
    return std::nullopt;
}

Dialect DialectOfDbms(std::string_view dbms) {
    const std::string upper = Upper(dbms);
    for (const DialectEntry& entry : kDialects) {
        if (entry.dbmsPrefix && upper.rfind(entry.dbmsPrefix, 0) == 0) return entry.dialect;
    }
    // IBM's drivers for IBM i also answer "DB2 for i" or "DB2 UDB for AS/400".
    if (upper.find("AS/400") != std::string::npos || upper.find("DB2 FOR I") != std::string::npos) return Dialect::Ibmi;
    return Dialect::Generic;
}

std::optional<ArithmeticSpelling> ExactArithmetic(Dialect dialect) {
    // Db2 for i's DECIMAL and PostgreSQL's NUMERIC are exact; division is written as the
    // truncating quotient both compute alike.
    if (dialect == Dialect::Sqlite) return std::nullopt;
    return ArithmeticSpelling::kPostgresNumeric;
}

const char* ReadOnlyTransaction(Dialect dialect) {
    switch (dialect) {
        case Dialect::Postgresql: return "SET TRANSACTION READ ONLY";
        // Db2 for i and other sources: the connection's access mode (SQL_ATTR_ACCESS_MODE).
        default: return "";
    }
    return "";
}

const char* Savepoint(Dialect dialect) {
    // Db2 asks what becomes of open cursors.
    return dialect == Dialect::Ibmi ? "SAVEPOINT hostdb_block ON ROLLBACK RETAIN CURSORS" : "SAVEPOINT hostdb_block";
}

const char* LibraryWithoutSchema(Dialect) { return "MAIN"; }

bool SystemSchema(Dialect dialect, std::string_view schema) {
    const std::string upper = Upper(schema);
    if (upper == "INFORMATION_SCHEMA") return true;
    switch (dialect) {
        // The native PostgreSQL engine's own catalog is never a library either.
        case Dialect::Postgresql: return upper.rfind("PG_", 0) == 0 || upper == "HOSTDB_CATALOG";
        case Dialect::Ibmi: return upper.rfind("QSYS", 0) == 0 || upper == "SYSIBM" || upper == "SYSTOOLS";
        default: return false;
    }
}

}  // namespace vxfrpcs::hostdb::odbc
