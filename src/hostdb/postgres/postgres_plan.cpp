// Reading a PostgreSQL plan for the select guard.
#include "hostdb/postgres/postgres_plan.h"

#include <cstring>

namespace vxfrpcs::hostdb {

// Searches EXPLAIN's JSON as plain text: a "Relation Name" key starts a scan, whose schema and
// alias are the next such keys after it, so key order matters. PlannedRelations drops the aliases
// and repeats; ViewReadsQuery yields names in the same "schema.name" form, for comparison.
std::vector<PlannedScan> PlannedScans(const std::string& plan) {
    std::vector<PlannedScan> scans;
    // Where the key or a quote is missing, the result is empty and `end` stays as the caller set
    // it.
    auto value = [&](size_t from, const char* key, size_t& end) -> std::string {
        size_t at = plan.find(key, from);
        if (at == std::string::npos) return {};
        size_t open = plan.find('"', at + std::strlen(key));
        size_t close = open == std::string::npos ? open : plan.find('"', open + 1);
        if (close == std::string::npos) return {};
        end = close;
        return plan.substr(open + 1, close - open - 1);
    };
    size_t at = 0;
    while ((at = plan.find("\"Relation Name\":", at)) != std::string::npos) {
        size_t end = at;
        std::string name = value(at, "\"Relation Name\":", end);
        size_t schemaEnd = end, aliasEnd = end;
        std::string schema = value(end, "\"Schema\":", schemaEnd);
        std::string alias = value(schemaEnd, "\"Alias\":", aliasEnd);
        scans.push_back({schema + "." + name, alias});
        // Even when no name was read, `end` is at least `at`, so the search moves on.
        at = end + 1;
    }
    return scans;
}

std::set<std::string> PlannedRelations(const std::string& plan) {
    std::set<std::string> relations;
    for (const PlannedScan& scan : PlannedScans(plan)) relations.insert(scan.relation);
    return relations;
}

std::string ViewReadsQuery(const std::string& view) {
    // The view's own oid seeds the recursion, so its name is in the result too. UNION, unlike
    // UNION ALL, drops oids already found, which ends the walk.
    return "WITH RECURSIVE reads(oid) AS (SELECT " + view +
           " UNION SELECT d.refobjid FROM reads r JOIN pg_rewrite w ON w.ev_class = r.oid "
           "JOIN pg_depend d ON d.classid = 'pg_rewrite'::regclass AND d.objid = w.oid AND d.refclassid = 'pg_class'::regclass) "
           "SELECT n.nspname || '.' || c.relname FROM reads JOIN pg_class c ON c.oid = reads.oid "
           "JOIN pg_namespace n ON n.oid = c.relnamespace";
}

}  // namespace vxfrpcs::hostdb
