// A select stands as its member's own query only where it reads that member's every field and
// nothing more; any other clause, column list, second source or a member query hidden in a
// string or a comment keeps the statement as it is.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hostdb/postgres/postgres_member_select.h"

namespace vxfrpcs::test {
namespace {

using hostdb::WithoutMemberLayer;

const std::string kMember = "(SELECT \"n\" AS \"name\" FROM demo.log AS hostdb_member_scan WHERE hostdb_member = 2 "
                            "ORDER BY hostdb_rrn)";
const std::string kInner = kMember.substr(1, kMember.size() - 2);

TEST(PostgresMemberSelect, OnlyTheWholeMemberStandsAsItsQuery) {
    struct Case {
        std::string sql;
        bool unwrapped;
    } cases[] = {
        {"select * from " + kMember + " AS \"log\" ", true},
        {"SELECT  *\nFROM " + kMember + " \"log\"", true},
        {"Select * From " + kMember + " x /* a note */ ", true},
        {"select * from " + kMember + " AS \"log\" where name > 'A'", false},
        {"select * from " + kMember + " AS \"log\" order by 1", false},
        {"select name from " + kMember + " AS \"log\"", false},
        {"select *, 1 from " + kMember + " AS \"log\"", false},
        {"select distinct * from " + kMember + " AS \"log\"", false},
        {"select * from " + kMember + " AS \"log\", " + kMember + " AS b", false},
        {"select * from " + kMember + " AS \"log\" limit 1", false},
        {"select * from " + kMember + " AS \"log\"; select 1", false},
        {"select * from " + kMember, false},
        {"select * from '" + kMember + "' AS \"log\"", false},
        {"select * from /*" + kMember + "*/ x", false},
        {"select * from " + kMember.substr(0, kMember.size() - 1) + " AND 1=1) AS \"log\"", false},
    };
    const std::set<std::string> members = {kMember};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(WithoutMemberLayer(c.sql, members), c.unwrapped ? kInner : c.sql);
    }
    EXPECT_EQ(WithoutMemberLayer("select * from " + kMember + " AS \"log\"", {}), "select * from " + kMember + " AS \"log\"");
}

}  // namespace
}  // namespace vxfrpcs::test
