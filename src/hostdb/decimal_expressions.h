// The select rewrite that keeps arithmetic on decimal values exact: + - * / over zoned, packed
// and binary fields (and decimal literals) become the HOSTDEC functions, SUM and AVG of them the
// HOSTDEC aggregates, each with the result type of Db2 for i's rules; MIN and MAX keep their
// argument's type. The rest of the statement is kept as written.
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

// A result column of the outer select whose type the rewrite knows: found by its name as
// SQLite gives it (the alias, or the item's text as rewritten).
struct TypedColumn {
    std::string name;
    HostField type;
};

// Refuses (kHostMalformed) what cannot be computed exactly: % on decimals, a quotient whose scale
// would be negative, SUM or AVG of DISTINCT decimal values.
HostError RewriteDecimalArithmetic(std::string_view text, const FieldLookup& lookup, std::string& rewritten,
                                   std::vector<TypedColumn>& columns);

}  // namespace vxfrpcs::hostdb
