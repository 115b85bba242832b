// A receive from a PostgreSQL host gives a member's records, and its records only, in the order
// they arrived, however the server happens to hold them: rows of two members interleaved in the
// table, and a row the server has moved (an update writes its new version after the others).
#include <gmock/gmock.h>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

class PostgresMemberOrderTest : public PostgresVxfrTest {
protected:
    void SetUp() override {
        PostgresVxfrTest::SetUp();
        std::vector<vxfrpcs::hostdb::HostField> fields;
        ASSERT_FALSE(vxfrpcs::hostdb::ParseFieldSpecs("NAME:char(4),QTY:zoned(3,0)", fields));
        ASSERT_FALSE(Host().CreateLibrary("DEMO"));
        ASSERT_FALSE(Host().CreateDataFile("DEMO", "LOG", fields, {vxfrpcs::hostdb::PublicAuthority::All, "", "M1", ""}));
        ASSERT_FALSE(Host().CreateMember("DEMO/LOG(M2)"));
        // Each insert adds to its member's records: the table holds M1 and M2 rows turn about.
        const char* rows[][3] = {{"M1", "A1", "1"}, {"M2", "B1", "7"}, {"M1", "A2", "2"},
                                 {"M2", "B2", "8"}, {"M1", "A3", "3"}};
        for (const auto& row : rows) {
            ASSERT_FALSE(Host().InsertRows(std::string("DEMO/LOG(") + row[0] + ")", {{row[1], row[2]}}));
        }
        // The first record of each member moves to the end of the table's storage; the server,
        // knowing the table small, reads it in that order rather than through its key.
        std::string reason;
        ASSERT_TRUE(Sql("UPDATE demo.log SET qty = qty WHERE hostdb_rrn = 1; ANALYZE demo.log", reason)) << reason;
        ASSERT_EQ(Value("SELECT string_agg(name, ',') FROM demo.log"), "A2,B2,A3,A1,B1");
    }
};

TEST_F(PostgresMemberOrderTest, ReceiveGivesTheMembersRecordsInArrivalOrder) {
    struct Case {
        const char* member;
        std::vector<std::string> options;
        const char* out;
    } cases[] = {
        {"DEMO/LOG(M1)", {}, "A1,1\r\nA2,2\r\nA3,3\r\n\x1A"},
        {"DEMO/LOG(M2)", {}, "B1,7\r\nB2,8\r\n\x1A"},
        {"DEMO/LOG", {}, "A1,1\r\nA2,2\r\nA3,3\r\n\x1A"},
        {"DEMO/LOG(M1)", {"--select", "QTY, NAME"}, "1,A1\r\n2,A2\r\n3,A3\r\n\x1A"},
        {"DEMO/LOG(M2)", {"--select", "*"}, "B1,7\r\nB2,8\r\n\x1A"},
        {"DEMO/LOG(M1)", {"--where", "QTY > 1"}, "A2,2\r\nA3,3\r\n\x1A"},
        {"DEMO/LOG(M2)", {"--order-by", "QTY DESC"}, "B2,8\r\nB1,7\r\n\x1A"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"receive", c.member, "-"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        RunResult run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

}  // namespace
}  // namespace vxfr::e2e
