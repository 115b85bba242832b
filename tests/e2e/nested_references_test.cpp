// A select on the embedded host reads the members it names and nothing else, however deeply it
// nests the host files it names: parenthesised joins, subqueries and set operations; a table
// named with its schema is refused.
#include <gmock/gmock.h>

#include "demo_host_fixture.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The fixture gives DEMO/MAIL two members with one record each: PUBLIC in the first, SECRETM2 in
// M2. The test receives the first member with conditions that nest further references to both, so
// a reference resolved to the wrong member changes the result or lets the second text show up in
// the output.
class NestedReferencesTest : public DemoHostTest {
protected:
    void SetUp() override {
        DemoHostTest::SetUp();
        ASSERT_EQ(Run({"host", "create", "DEMO/MAIL", "--fields", "NAME:char(10)"}).status, 0);
        ASSERT_EQ(Run({"receive", "DEMO/MAIL", "m.csv", "--fdf", "m.fdf"}).status, 0);
        folder.Write("p.csv", "PUBLIC\r\n");
        folder.Write("s.csv", "SECRETM2\r\n");
        ASSERT_EQ(Run({"--yes", "send", "p.csv", "DEMO/MAIL", "--fdf", "m.fdf"}).status, 0);
        RunResult second = Run({"--yes", "send", "s.csv", "DEMO/MAIL(M2)", "--fdf", "m.fdf", "--create", "member"});
        ASSERT_EQ(second.status, 0) << second.err;
    }
};

TEST_F(NestedReferencesTest, OnlyTheNamedMembersAreRead) {
    const std::string qualified = "return code 0x2010 (the request is not allowed): The query may read host files only: reading ";
    // In the first case b is the first member and a is M2, so b.NAME yields PUBLIC and the outer
    // record matches; with the two swapped it would yield SECRETM2 and nothing would match. In the
    // second, x holds only SECRETM2, so NOT IN keeps PUBLIC.
    struct Case {
        const char* where;
        std::string out;  // or the refusal
    } cases[] = {
        {"NAME IN (SELECT b.NAME FROM (DEMO/MAIL(M2) a CROSS JOIN DEMO/MAIL b))", "PUBLIC\r\n\x1A"},
        {"NAME NOT IN (SELECT x.NAME FROM ((SELECT NAME FROM DEMO/MAIL(M2)) x JOIN "
         "(DEMO/MAIL(M2) y CROSS JOIN DEMO/MAIL(MAIL) z) ON x.NAME = y.NAME))",
         "PUBLIC\r\n\x1A"},
        {"NAME IN (SELECT NAME FROM DEMO/MAIL UNION SELECT a.NAME FROM (DEMO/MAIL(M2) a JOIN DEMO/MAIL b ON a.NAME = b.NAME))",
         "PUBLIC\r\n\x1A"},
        {"NAME IN (SELECT NAME FROM (DEMO/MAIL) UNION SELECT NAME FROM ((DEMO/MAIL(*FIRST))))", "PUBLIC\r\n\x1A"},
        {"NAME IN (WITH w AS (SELECT NAME FROM (DEMO/MAIL)) SELECT NAME FROM w UNION SELECT NAME FROM (w))", "PUBLIC\r\n\x1A"},
        {"NAME IN (SELECT NAME FROM (main.hostdb_records_1))", qualified + "main.hostdb_records_1 is not allowed."},
        {"EXISTS (SELECT 1 FROM (DEMO/MAIL a JOIN main.MAIL b ON 1 = 1))", qualified + "main.MAIL is not allowed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        RunResult run = Run({"receive", "DEMO/MAIL", "-", "--where", c.where});
        // rfind from position 0 tests for a prefix: expected texts that begin this way are
        // refusals, the others are received data.
        if (c.out.rfind("return code", 0) == 0) {
            EXPECT_EQ(run.status, 1) << run.err;
            // A refused query writes nothing to standard output, not even the end mark.
            EXPECT_EQ(run.out, "");
            EXPECT_THAT(run.err, HasSubstr(c.out));
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, c.out);
        }
        EXPECT_THAT(run.out + run.err, Not(HasSubstr("SECRETM2")));
    }
}

}  // namespace
}  // namespace vxfr::e2e
