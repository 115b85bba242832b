// What sets one ODBC data source apart from another: chosen from the DBMS name the driver gives
// (SQLGetInfo) or named by the system's `dialect`. Generic holds for any source; PostgreSQL and
// SQLite add what their drivers need; IBM i reads its own catalog views (odbc_ibmi_catalog.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hostdb/decimal_expressions.h"

namespace vxfrpcs::hostdb::odbc {

enum class Dialect { Generic, Postgresql, Sqlite, Ibmi };

const char* DialectName(Dialect dialect);  // "generic", "postgresql", "sqlite", "ibmi"
std::optional<Dialect> DialectNamed(std::string_view name);
// The dialect of a DBMS name as drivers report it ("PostgreSQL", "SQLite", "DB2/400 SQL", ...).
Dialect DialectOfDbms(std::string_view dbms);

// How decimal arithmetic is written so that the source computes it exactly; none where it
// computes decimals in floating point (SQLite), whose decimal arithmetic is then refused.
std::optional<ArithmeticSpelling> ExactArithmetic(Dialect dialect);
// The statement that makes the current transaction read-only, or empty where there is none.
const char* ReadOnlyTransaction(Dialect dialect);
// The statement that sets the savepoint a refused block of inserts rolls back to.
const char* Savepoint(Dialect dialect);
// The library of tables in no schema (SQLite's tables are its main database's).
const char* LibraryWithoutSchema(Dialect dialect);
// Schemas that are the source's own catalog, never libraries.
bool SystemSchema(Dialect dialect, std::string_view schema);

}  // namespace vxfrpcs::hostdb::odbc
