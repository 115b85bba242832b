// The host's exact decimal arithmetic as SQL functions of an SQLite connection, which the select
// rewrite calls instead of + - * /, SUM and AVG over zoned, packed and scaled binary values.
#pragma once

#include <sqlite3.h>

namespace vxfrpcs::hostdb {

// Registers HOSTDEC_ADD, _SUB, _MUL, _DIV (a, b, precision, scale), HOSTDEC_SUM and HOSTDEC_AVG
// (value, precision, scale) on the connection.
int RegisterDecimalFunctions(sqlite3* db);

}  // namespace vxfrpcs::hostdb
