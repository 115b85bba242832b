// The select rewrite that keeps arithmetic on decimal values exact: + - * / over zoned, packed
// and binary fields (and decimal literals), SUM and AVG of them, each typed by Db2 for i's rules;
// MIN and MAX keep their argument's type. On SQLite, which computes decimals in floating point,
// they become the HOSTDEC functions; PostgreSQL's NUMERIC is exact, so there only division and
// AVG, which PostgreSQL rounds, are written as truncating integer quotients. The rest of the
// statement is kept as written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/host_error.h"
#include "hostdb/host_field.h"

namespace vxfrpcs::hostdb {

// The field a column reference names ("QTY", "T.QTY"), or null when it names none.
using FieldLookup = std::function<const HostField*(std::string_view qualifier, std::string_view name)>;

// How the engine's SQL computes exactly.
enum class ArithmeticSpelling { kSqliteFunctions, kPostgresNumeric };

// A result column of the outer select whose type the rewrite knows, by its position (from 0).
struct TypedColumn {
    size_t position = 0;
    HostField type;
};

// Refuses (kHostMalformed) what cannot be computed exactly: % on decimals, a quotient whose scale
// would be negative, SUM or AVG of DISTINCT decimal values.
HostError RewriteDecimalArithmetic(std::string_view text, const FieldLookup& lookup, ArithmeticSpelling spelling,
                                   std::string& rewritten, std::vector<TypedColumn>& columns);

// The type the rewrite gave the result column at `position`, or null.
const HostField* TypedResult(const std::vector<TypedColumn>& columns, size_t position);

}  // namespace vxfrpcs::hostdb
