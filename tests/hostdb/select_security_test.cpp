// A select may read host files only: every way out of that is refused with a return code and
// a host message, and joins of host files still work.
#include <gmock/gmock.h>

#include "host_fixture.h"

namespace vxfrpcs::test {
namespace {

// Sends query texts through the inherited Text request and compares the answer's code and message
// with a table of cases. SetUp runs before each test and builds two files whose rows are chosen so
// that record counts tell right results from wrong ones. Within a test the queries share one host,
// so a refused query must leave nothing open and an accepted one is read to its end before the
// next is sent. One test adds a second member to LIB/A, and its counts then show which member a
// reference reads.
class SelectSecurityTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        std::vector<hostdb::HostField> fields;
        // The host calls return an error that is true on failure, hence ASSERT_FALSE. A failed
        // step ends the set-up, since the later ones build on it.
        ASSERT_FALSE(hostdb::ParseFieldSpecs("K:zoned(3),NAME:char(8)", fields));
        ASSERT_FALSE(host->CreateLibrary("LIB"));
        // LIB/A is created before LIB/B; the queries on internal tables take hostdb_records_1 as
        // its record table.
        ASSERT_FALSE(host->CreateDataFile("LIB", "A", fields));
        ASSERT_FALSE(host->CreateDataFile("LIB", "B", fields));
        // K 1 is in both files and K 2 in LIB/A alone, so a join on K gives one record where a
        // cross join would give two. The apostrophe in O'Brien makes a query double it inside a
        // literal.
        ASSERT_FALSE(host->InsertRows("LIB/A", {{"1", "O'Brien"}, {"2", "two"}}));
        ASSERT_FALSE(host->InsertRows("LIB/B", {{"1", "one"}}));
    }
};

TEST_F(SelectSecurityTest, EscapesAreRefused) {
    struct Case {
        const char* query;
        // A text that begins as a select and then oversteps gets 0x2010; one that begins with
        // another verb is an unknown request, 0x2001. So "delete from LIB/A" gets 0x2001 alone but
        // 0x2010 behind a select and a semicolon. A parameter marker also gives 0x2001.
        uint16_t code;
        const char* text;
    } cases[] = {
        {"select * from LIB/A; delete from LIB/A", 0x2010, "The query must be one statement."},
        {"select * from LIB/A; attach database '/tmp/x.db' as x", 0x2010, "The query must be one statement."},
        {"attach database '/tmp/x.db' as x", 0x2001, "The host does not know the request \"attach database '/tmp/x.db' as x\"."},
        {"pragma table_info(hostdb_files)", 0x2001, "The host does not know the request \"pragma table_info(hostdb_files)\"."},
        {"select * from sqlite_master", 0x2010, "The query may read host files only: reading sqlite_master is not allowed."},
        {"select * from (sqlite_master)", 0x2010, "The query may read host files only: reading sqlite_master is not allowed."},
        {"select * from LIB/A where K in (select id from (hostdb_files))", 0x2010,
         "The query may read host files only: reading hostdb_files is not allowed."},
        {"select * from LIB/A where 1 = (select count(*) from (hostdb_records_2))", 0x2010,
         "The query may read host files only: reading hostdb_records_2 is not allowed."},
        {"select * from (pragma_table_info('hostdb_files'))", 0x2010,
         "The query may read host files only: only reading is allowed."},
        {"select load_extension('x') from LIB/A", 0x2010,
         "The query may read host files only: function load_extension is not allowed."},
        {"select * from LIB/A where NAME = ?", 0x2001, "The query may not hold parameters."},
        {"delete from LIB/A", 0x2001, "The host does not know the request \"delete from LIB/A\"."},
    };
    for (const Case& c : cases) {
        StfAnswer answer = Text(c.query);
        EXPECT_EQ(answer.code, c.code) << c.query;
        EXPECT_EQ(answer.data, c.text) << c.query;
        // A refusal must also close the query: request 3 has to fail with 0x2012, which it would
        // not if the query had been opened before its error was returned.
        EXPECT_EQ(Stf(3).code, 0x2012) << c.query << ": nothing may stay open";
    }
    // Nothing was written or attached.
    std::vector<hostdb::RowValues> rows;
    ASSERT_FALSE(host->ReadRows("LIB/A", rows));
    // Both rows from SetUp must still be there although two of the queries held a delete on this
    // file.
    EXPECT_EQ(rows.size(), 2u);
}

// The record table of LIB/A also holds the records of its second member and their keys: only
// the host's own rewriting of a file reference may read it, never a name in the query.
TEST_F(SelectSecurityTest, InternalTablesAreRefusedHoweverSpelled) {
    // The new member shares LIB/A's record table, while a plain LIB/A goes on reading the first
    // member. Its K 9 and name "hidden" occur nowhere else, so a leaked record changes a count.
    ASSERT_FALSE(host->CreateMember("LIB/A(SECRET)"));
    ASSERT_FALSE(host->InsertRows("LIB/A(SECRET)", {{"9", "hidden"}}));
    // The same table is named bare, quoted in three styles, in other letter case, qualified by
    // main, and inside subqueries and common table expressions, so a check on the query's spelling
    // alone would not pass.
    const char* queries[] = {
        "select r.* from LIB/A a, (hostdb_records_1) r --",
        "select * from LIB/A, (\"hostdb_records_1\")",
        "select * from LIB/A, ([HOSTDB_RECORDS_1])",
        "select * from LIB/A, (`Hostdb_Records_1` x)",
        "select * from LIB/A where K in (select K from (main.hostdb_records_1))",
        "select * from LIB/A a join (select * from (select hostdb_key, NAME from (hostdb_records_1))) r on 1 = 1",
        "select * from LIB/A where K in (with r as (select K from (hostdb_records_1)) select K from r)",
        "select * from LIB/A where NAME in (with recursive r(n) as (select NAME from (hostdb_records_1)) select n from r)",
        "select (select group_concat(NAME) from (hostdb_records_1)) from LIB/A",
        "select * from LIB/A, (sqlite_schema)",
        "select * from LIB/A, (hostdb_files) f",
    };
    for (const char* query : queries) {
        StfAnswer answer = Text(query);
        EXPECT_EQ(answer.code, 0x2010) << query << ": " << answer.data;
        // Just the start of the message is compared, because the rest depends on what was refused.
        EXPECT_THAT(answer.data, ::testing::StartsWith("The query may read host files only: ")) << query;
        EXPECT_EQ(Stf(3).code, 0x2012) << query << ": nothing may stay open";
    }
    // The member named is read through the host's rewriting, the other member stays out.
    StfAnswer answer = Text("select * from LIB/A a, LIB/A(SECRET) s where a.K = 1");
    // One record of a has K 1 and SECRET holds one, so the join gives 1. If s read the whole table
    // it would give 3.
    ASSERT_EQ(answer.code, 0) << answer.data;
    EXPECT_EQ(DataUntilEnd().size(), 1u);
    // The internal key column is refused even when the file itself is named by a permitted
    // reference.
    answer = Text("select hostdb_key from LIB/A");
    EXPECT_EQ(answer.code, 0x2010) << answer.data;
    // However a reference to LIB/A nests, it reads the member it names: SECRET's record would
    // add to each count.
    struct Nested {
        const char* query;
        // The count with SECRET kept out. In the third query x and y have 2 records each, giving
        // 4; with SECRET's record in both it would be 9.
        size_t rows;
    } nested[] = {
        {"select distinct a.NAME from (LIB/A a cross join LIB/A b) where a.NAME in (select a.NAME union select NAME from LIB/A)", 2},
        {"select a.NAME from ((LIB/A a join LIB/B b on a.K = b.K)) union select NAME from (LIB/A)", 2},
        {"select x.NAME from (select NAME from (LIB/A(*FIRST))) x, ((LIB/A y))", 4},
        {"select * from (with w as (select K, NAME from (LIB/A)) select * from w)", 2},
        {"select s.NAME from (LIB/A s join LIB/A(SECRET) t on 1 = 1)", 2},
    };
    for (const Nested& c : nested) {
        answer = Text(c.query);
        // ASSERT stops here on a refusal, as there would be no records to count.
        ASSERT_EQ(answer.code, 0) << c.query << ": " << answer.data;
        EXPECT_EQ(DataUntilEnd().size(), c.rows) << c.query;
    }
}

TEST_F(SelectSecurityTest, QueryRefusalsNameTheirCause) {
    struct Case {
        const char* query;
        // Each failing lookup has its own code: library 0x2002, file 0x2003, member 0x2004, field
        // 0x2005. The names before the failing one do exist, so the code points at a single cause.
        // Syntax errors and open quotes share 0x2001 and differ by text.
        uint16_t code;
        const char* text;
    } cases[] = {
        {"select * from NOLIB/A", 0x2002, "Library NOLIB not found."},
        {"select * from LIB/NOFILE", 0x2003, "File NOFILE not found in library LIB."},
        {"select * from LIB/A(NOMBR)", 0x2004, "Member NOMBR of file LIB/A not found."},
        {"select * from LIB/A where MISSING = 1", 0x2005, "Field MISSING is not in the file."},
        {"select * frm LIB/A", 0x2001, "The query is not valid: near \"frm\": syntax error."},
        {"select * from LIB/A where NAME = 'open", 0x2001, "The statement has an unclosed quote."},
    };
    for (const Case& c : cases) {
        StfAnswer answer = Text(c.query);
        EXPECT_EQ(answer.code, c.code) << c.query;
        EXPECT_EQ(answer.data, c.text) << c.query;
    }
}

TEST_F(SelectSecurityTest, JoinsOfHostFilesQuotesAndAliasesWork) {
    struct Case {
        const char* query;
        // Counts follow from the rows in SetUp: K 1 alone matches between the files, giving 1. The
        // last query keeps both records, and its literal 'from LIB/X' must stay data, since no
        // file X exists.
        size_t rows;
    } cases[] = {
        {"select A.NAME, B.NAME from LIB/A, LIB/B where A.K = B.K", 1},
        {"select x.NAME from LIB/A x join LIB/B y on x.K = y.K", 1},
        {"select NAME from LIB/A where NAME = 'O''Brien' -- a comment naming sqlite_master", 1},
        {"select NAME from LIB/A where K in (select K from LIB/B)", 1},
        {"select * from LIB/A(*FIRST) where NAME <> 'from LIB/X'", 2},
    };
    for (const Case& c : cases) {
        StfAnswer answer = Text(c.query);
        ASSERT_EQ(answer.code, 0) << c.query << ": " << answer.data;
        // Reading to the end also finishes this query before the next one is sent.
        EXPECT_EQ(DataUntilEnd().size(), c.rows) << c.query;
    }
}

}  // namespace
}  // namespace vxfrpcs::test
