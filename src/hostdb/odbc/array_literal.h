// The values of one column of a row array as the text of a PostgreSQL array ({"a","b",NULL}),
// so that a whole block of rows travels as one parameter a column: hex values as bytea's \x form.
#pragma once

#include <sql.h>

#include <string>

namespace vxfrpcs::hostdb::odbc {

// Appends to `literal` the array of `rows` values laid `width` bytes apart from `values`, each
// `lengths[i]` long or SQL_NULL_DATA; `bytes`: the values are raw bytes, written as hex.
void AppendArrayLiteral(const char* values, const SQLLEN* lengths, size_t rows, size_t width, bool bytes, std::string& literal);

}  // namespace vxfrpcs::hostdb::odbc
