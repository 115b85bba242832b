// A select of every field of one member and nothing more ("select * from LIB/FILE(MBR)", what a
// receive asks by default) run as the member's own query: PostgreSQL keeps a subquery that sorts
// as a scan of its own over every row, a pass this spares the server.
#pragma once

#include <set>
#include <string>

namespace vxfrpcs::hostdb {

// `sql`, a rewritten select, as the member's query where it is "select * from (MEMBER) [AS] alias"
// with MEMBER one of `memberQueries` (the parenthesized subqueries the engine made for members);
// any other statement as it is.
std::string WithoutMemberLayer(const std::string& sql, const std::set<std::string>& memberQueries);

}  // namespace vxfrpcs::hostdb
