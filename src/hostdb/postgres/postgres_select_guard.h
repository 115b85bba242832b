// PostgreSQL's guard on a rewritten select, in two halves. The text: what its plan does not show,
// judged by the rewrite's own tokenizer (both engines that reach PostgreSQL check it). The plan:
// the tables that EXPLAIN says it reads, which must be the host files' it names.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "hostdb/host_error.h"

namespace vxfrpcs::hostdb {

// The alias under which a member's subquery reads its file's table. A statement cannot spell it
// (the select's tokenizer refuses names that begin with hostdb_), so a scan of a file's table
// under any other alias is one the statement wrote itself: it would read every member.
inline constexpr const char* kMemberScanAlias = "hostdb_member_scan";

// Every function the select calls is one of a list that runs no SQL and reaches nothing outside
// its arguments, called by its plain name; no type is named with its schema (a domain's check
// could call anything); and nothing that this tokenizer would read otherwise than PostgreSQL
// (E'' and U&'' strings, $ quotes, [ ] and ` quotes, nested comments) is taken.
HostError CheckPostgresSelect(std::string_view sql);

// The plan (EXPLAIN (VERBOSE, FORMAT JSON)) reads a file's table only through its members'
// subqueries, and beyond them only what the views among the host files read (`viewReads`, as
// "schema.name"); no function stands in its from list. `tables`: the record tables it may read.
HostError CheckPlannedReads(const std::string& plan, const std::map<std::string, std::string>& tables,
                            const std::set<std::string>& viewReads);

}  // namespace vxfrpcs::hostdb
