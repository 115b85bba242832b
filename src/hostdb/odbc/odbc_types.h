// Host field types on an ODBC data source, both ways: the column type of a field in a file the
// host creates (by dialect), the host field of a column the source describes (README's table,
// docs/host-systems-odbc.md), and how a field's values travel: as text of their exact digits
// (decimals never through a double), hex as bytes.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>

#include "hostdb/host_error.h"
#include "hostdb/host_field.h"
#include "hostdb/odbc/odbc_dialect.h"

namespace vxfrpcs::hostdb::odbc {

// The column type of a field in a file the host creates.
std::string ColumnType(Dialect dialect, const HostField& field);

// A column as SQLColumns or SQLDescribeCol tell it: its SQL type, size (characters or digits)
// and decimal digits.
struct ColumnShape {
    SQLSMALLINT type = SQL_UNKNOWN_TYPE;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    std::string typeName;  // the source's own name of the type (SQLColumns' TYPE_NAME)
};
// The host field of a column of a table the host did not create (`field.name` set; it names the
// column in a refusal). `textLength` (0: none) is the length that text columns without one take.
// A refusal says why the column has no host form; the column is then left out of the file.
HostError MapColumn(const ColumnShape& shape, uint16_t textLength, HostField& field);

// How a field's values are fetched and bound: C type, SQL type with its size and digits, and
// the bytes a value takes in a row array (text: with its terminator).
struct Transport {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    size_t width = 0;
};
Transport TransportOf(const HostField& field);

}  // namespace vxfrpcs::hostdb::odbc
