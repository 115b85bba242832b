// Where a data source keeps decimals as text (SQLite through its driver), a select may name a
// decimal field only to pass it through: any comparison, ordering, grouping or aggregate of it
// would compare text ('10' before '5'), so such a select is refused with the field's name.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "hostdb/decimal_expressions.h"
#include "hostdb/host_database.h"
#include "hostdb/host_error.h"

namespace vxfrpcs::hostdb::odbc {

// Which fields the source compares as text.
using TextComparison = std::function<bool(const HostField& field)>;

// `text` is the select with its file references as placeholders, `files` the files they name and
// `lookup` finds their fields.
HostError RefuseTextDecimalComparison(std::string_view text, const std::vector<FileInfo>& files, const FieldLookup& lookup,
                                      const TextComparison& comparesAsText);

}  // namespace vxfrpcs::hostdb::odbc
