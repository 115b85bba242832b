// Host field types on PostgreSQL, both ways: the exact column type of a field in a file the host
// creates, and the host field of a column of a table that the host did not create:
//   CHAR(n), VARCHAR(n) -> character n     NUMERIC(p,s), p <= 31 -> packed(p,s)
//   SMALLINT -> binary(5)  INTEGER -> binary(10)  BIGINT -> packed(19,0)
//   DATE, TIME, TIMESTAMP -> date, time, timestamp
//   BYTEA -> hex of its longest value      TEXT, VARCHAR -> character of its longest value
// (longest values above 4096 bytes are refused); any other type is refused, the column named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hostdb/host_error.h"
#include "hostdb/host_field.h"

namespace vxfrpcs::hostdb {

// Type oids of the built-in types that map.
enum PostgresType : uint32_t {
    kPgBytea = 17,
    kPgInt8 = 20,
    kPgInt2 = 21,
    kPgInt4 = 23,
    kPgText = 25,
    kPgFloat4 = 700,
    kPgFloat8 = 701,
    kPgBpchar = 1042,
    kPgVarchar = 1043,
    kPgDate = 1082,
    kPgTime = 1083,
    kPgTimestamp = 1114,
    kPgNumeric = 1700,
};

// CHAR(n), BYTEA, SMALLINT, INTEGER or BIGINT (binary of 1-4, 5-9, 10-18 digits), NUMERIC(p,s),
// DATE, TIME(0), TIMESTAMP(6).
std::string PostgresColumnType(const HostField& field);
// The type oid of that column type.
uint32_t PostgresColumnOid(const HostField& field);

// The host field of a column (`typmod` as the catalog keeps it; `longest` the longest value in
// bytes for the types that take it, empty when the table has no values). `field.name` must be
// set; it names the column in a refusal.
HostError MapPostgresColumn(uint32_t type, int32_t typmod, std::optional<size_t> longest, HostField& field);
// Whether the type takes its length from the longest value.
bool LengthFromValues(uint32_t type, int32_t typmod);

}  // namespace vxfrpcs::hostdb
