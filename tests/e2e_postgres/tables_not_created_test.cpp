// vxfr on a table the host did not create, holding what a record cannot carry: the values of a
// round trip that would come back changed stop the replace, and the table keeps them.
#include <gmock/gmock.h>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

class PostgresTablesNotCreatedTest : public PostgresVxfrTest {};

TEST_F(PostgresTablesNotCreatedTest, AReceiveSentBackDoesNotLoseNullsOrTrailingBlanks) {
    std::string reason;
    ASSERT_TRUE(Sql("CREATE SCHEMA shop; CREATE TABLE shop.notes(id integer, note varchar(12));"
                    "INSERT INTO shop.notes VALUES (1, 'trailing   '), (2, ''), (3, NULL)",
                    reason))
        << reason;
    RunResult received = Run({"receive", "SHOP/NOTES", "notes.csv", "--order-by", "ID"});
    ASSERT_EQ(received.status, 0) << received.err;
    EXPECT_EQ(folder.Read("notes.csv"), "1,trailing\r\n2,\r\n3,\r\n\x1A");
    const std::string table = "SELECT string_agg(id || ':' || coalesce('''' || note || '''', 'NULL'), ' ' ORDER BY id) FROM shop.notes";
    const std::string before = Value(table);
    ASSERT_EQ(before, "1:'trailing   ' 2:'' 3:NULL");

    RunResult replaced = Run({"--yes", "send", "notes.csv", "SHOP/NOTES"});
    EXPECT_EQ(replaced.status, 1);
    EXPECT_THAT(replaced.err, HasSubstr("column note holds NULL and values ending in blanks, which host records cannot carry"));
    EXPECT_EQ(Value(table), before);

    // Added records leave the rows there as they are.
    folder.Write("more.csv", "4,four\r\n");
    RunResult added = Run({"send", "more.csv", "SHOP/NOTES", "--append"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(Value(table), before + " 4:'four'");
}

}  // namespace
}  // namespace vxfr::e2e
