// What the plan of a PostgreSQL select reads, for the guard that lets a select read host files
// only: the relations of EXPLAIN's JSON form, and the relations a view reads. Both engines that
// reach PostgreSQL (libpq, and ODBC through its driver) use them.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace vxfrpcs::hostdb {

// A table that a plan reads, as "schema.name", and the alias of that scan (EXPLAIN (VERBOSE,
// FORMAT JSON) puts "Schema" and "Alias" right after "Relation Name" in the same node).
struct PlannedScan {
    std::string relation, alias;
};
std::vector<PlannedScan> PlannedScans(const std::string& plan);
// The relations a plan reads, each once.
std::set<std::string> PlannedRelations(const std::string& plan);
// The query of the relations that a view reads, through the views it reads, as "schema.name";
// `view` is the SQL of the view's oid (a parameter).
std::string ViewReadsQuery(const std::string& view);

}  // namespace vxfrpcs::hostdb
