// A select on a PostgreSQL host reads host files only: functions that run SQL of their own or
// reach the server's files and settings, schema-named functions and types, and spellings that
// the host's tokenizer would read otherwise than PostgreSQL are refused; the functions of
// ordinary queries still work, and a view reads what it was made to read. A file's table is read
// only through the members the statement names.
#include <gmock/gmock.h>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class PostgresSelectGuardTest : public PostgresVxfrTest {
protected:
    void SetUp() override {
        PostgresVxfrTest::SetUp();
        std::string reason;
        ASSERT_TRUE(Sql("CREATE SCHEMA shop;"
                        "CREATE TABLE shop.t(k integer, name char(8)); INSERT INTO shop.t VALUES (1, 'one'), (2, 'two');"
                        "CREATE TABLE shop.secret(s text); INSERT INTO shop.secret VALUES ('TOPSECRET');"
                        "CREATE FUNCTION shop.peek(integer) RETURNS boolean LANGUAGE sql AS "
                        "  $$ SELECT (SELECT s FROM shop.secret) IS NOT NULL $$;"
                        "CREATE DOMAIN shop.code AS integer CHECK (shop.peek(VALUE));"
                        "CREATE VIEW shop.v AS SELECT k, upper(name) AS big FROM shop.t",
                        reason))
            << reason;
    }
};

TEST_F(PostgresSelectGuardTest, EscapesAreRefused) {
    const std::string files = "The query may read host files only: ";
    const std::string unchecked = "The query cannot be checked: ";
    struct Case {
        const char* select;
        const char* where;
        std::string refusal;
    } cases[] = {
        {"K, query_to_xml('select s from shop.secret', false, false, '')", "", files + "function query_to_xml is not allowed."},
        {"K", "query_to_xml('select 1', false, false, '') IS NOT NULL", files + "function query_to_xml is not allowed."},
        {"pg_read_file('/etc/hostname')", "", files + "function pg_read_file is not allowed."},
        {"pg_ls_dir('.')", "", files + "function pg_ls_dir is not allowed."},
        {"lo_get(1)", "", files + "function lo_get is not allowed."},
        {"dblink('dbname=vxfr', 'select 1')", "", files + "function dblink is not allowed."},
        {"current_setting('data_directory')", "", files + "function current_setting is not allowed."},
        {"set_config('statement_timeout', '0', true)", "", files + "function set_config is not allowed."},
        {"pg_sleep(1)", "", files + "function pg_sleep is not allowed."},
        {"pg_advisory_lock(1)", "", files + "function pg_advisory_lock is not allowed."},
        {"pg_catalog.pg_read_file('x')", "", files + "function pg_catalog.pg_read_file is not allowed."},
        {"\"pg_read_file\"('x')", "", files + "function pg_read_file is not allowed."},
        {"shop.peek(K)", "", files + "function shop.peek is not allowed."},
        {"K OPERATOR(pg_catalog.+) 1", "", files + "function operator is not allowed."},
        {"K::shop.code", "", files + "type shop.code is not allowed."},
        {"CAST(K AS shop.code)", "", files + "type shop.code is not allowed."},
        {"K", "NAME IN (TABLE shop.secret)", files + "reading shop.secret is not allowed."},
        // E'\'' is one apostrophe to PostgreSQL: what follows would run, hidden in a string.
        {"K, E'\\'' || current_setting('data_directory') --'", "", unchecked + "an E'' string is not allowed."},
        {"K, 1E'\\'' || current_setting('data_directory') --'", "", unchecked + "an E'' string is not allowed."},
        {"K, U&'\\0041'", "", unchecked + "a U&'' string or name is not allowed."},
        {"K, U&\"pg_read_file\"('x')", "", unchecked + "a U&'' string or name is not allowed."},
        {"K, $$x$$", "", unchecked + "a $ quote or parameter is not allowed."},
        {"K, $1", "", unchecked + "a $ quote or parameter is not allowed."},
        // PostgreSQL nests comments: the apostrophe and the call lie outside them.
        {"K /* /* */ ' */, current_setting('data_directory') --'", "", unchecked + "a comment inside a comment is not allowed."},
        {"K, [1]", "", unchecked + "[ as a quote is not allowed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.select) + " / " + c.where);
        std::vector<std::string> args = {"receive", "SHOP/T", "-", "--select", c.select};
        if (*c.where) args.insert(args.end(), {"--where", c.where});
        RunResult run = Run(args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr("return code 0x2010 (the request is not allowed): " + c.refusal + " [4408]"));
        EXPECT_THAT(run.err, Not(HasSubstr("TOPSECRET")));
    }
}

// DEMO/INBOX's table holds both members; the select names M1 and must never see M2's SECRETM2,
// however it nests the table it names (a parenthesised join, a subquery, a set operation).
TEST_F(PostgresSelectGuardTest, OnlyTheNamedMemberIsRead) {
    std::vector<vxfrpcs::hostdb::HostField> fields;
    ASSERT_FALSE(vxfrpcs::hostdb::ParseFieldSpecs("NAME:char(10)", fields));
    ASSERT_FALSE(Host().CreateLibrary("DEMO"));
    ASSERT_FALSE(Host().CreateDataFile("DEMO", "INBOX", fields, {vxfrpcs::hostdb::PublicAuthority::All, "", "M1", ""}));
    ASSERT_FALSE(Host().CreateMember("DEMO/INBOX(M2)"));
    ASSERT_FALSE(Host().InsertRows("DEMO/INBOX(M1)", {{"PUBLIC"}}));
    ASSERT_FALSE(Host().InsertRows("DEMO/INBOX(M2)", {{"SECRETM2"}}));
    const std::string refused = "The query may read host files only: reading demo.inbox is not allowed.";
    struct Case {
        const char* select;
        const char* where;
        std::string out;  // or the refusal
    } cases[] = {
        {"DISTINCT a.name, 1 FROM (demo.inbox a CROSS JOIN demo.inbox b) WHERE a.name IN (SELECT a.name UNION SELECT name",
         "1=1)", refused},
        {"NAME", "NAME IN (SELECT name FROM (demo.inbox))", refused},
        {"NAME", "NAME IN (SELECT x.name FROM ((SELECT name FROM ONLY demo.inbox)) x)", refused},
        {"NAME", "NAME IN (SELECT NAME FROM DEMO/INBOX(M1) UNION (SELECT name FROM demo.inbox))", refused},
        {"NAME", "EXISTS (SELECT 1 FROM (DEMO/INBOX(M1) a JOIN demo.inbox b ON b.name LIKE 'SECRET%'))", refused},
        // Reached by no from list of the statement: the plan shows the whole table read.
        {"NAME", "NAME IN (SELECT name FROM (TABLE demo.inbox) t)", refused},
        {"NAME", "EXISTS (SELECT 1 FROM (TABLE demo.inbox) t WHERE t.name LIKE 'SECRET%')", refused},
        {"NAME", "NAME IN (WITH w AS (SELECT name FROM (TABLE demo.inbox) t) SELECT name FROM w)", refused},
        // Host file references nested as deeply read the member they name, the first by default.
        {"NAME", "NAME IN (SELECT b.NAME FROM (DEMO/INBOX(M2) a CROSS JOIN DEMO/INBOX b))", "PUBLIC\r\n\x1A"},
        {"NAME", "NAME NOT IN (SELECT x.NAME FROM ((SELECT NAME FROM DEMO/INBOX(M2)) x JOIN "
                 "(DEMO/INBOX(M2) y CROSS JOIN DEMO/INBOX(M1) z) ON x.NAME = y.NAME))", "PUBLIC\r\n\x1A"},
        {"NAME", "NAME IN (SELECT NAME FROM DEMO/INBOX(M1) UNION SELECT a.NAME FROM (DEMO/INBOX(M2) a JOIN DEMO/INBOX b "
                 "ON a.NAME = b.NAME))", "PUBLIC\r\n\x1A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.select) + " / " + c.where);
        std::vector<std::string> args = {"receive", "DEMO/INBOX(M1)", "-", "--select", c.select};
        if (*c.where) args.insert(args.end(), {"--where", c.where});
        RunResult run = Run(args);
        if (c.out == refused) {
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_THAT(run.err, HasSubstr("return code 0x2010 (the request is not allowed): " + refused + " [4408]"));
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, c.out);
        }
        EXPECT_THAT(run.out + run.err, Not(HasSubstr("SECRETM2")));
    }
}

TEST_F(PostgresSelectGuardTest, OrdinaryQueriesAndViewsStillRun) {
    RunResult run = Run({"receive", "SHOP/T", "-", "--select",
                         "K, upper(NAME), substr(NAME, 1, 2), coalesce(K, 0) * 2, round(K * 1.25, 1), "
                         "CAST(K AS numeric(5,2)), count(*) over (), 'it''s'",
                         "--where", "lower(NAME) LIKE 't%' OR K IN (SELECT K FROM SHOP/T WHERE K < 2)", "--order-by", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1,ONE,on,2,1.3,1.,2,it's\r\n2,TWO,tw,4,2.5,2.,2,it's\r\n\x1A");
    RunResult view = Run({"receive", "SHOP/V", "-", "--order-by", "K"});
    EXPECT_EQ(view.status, 0) << view.err;
    EXPECT_EQ(view.out, "1,ONE\r\n2,TWO\r\n\x1A");
}

// FROM inside EXTRACT, SUBSTRING, TRIM and OVERLAY is their keyword, not a from list.
TEST_F(PostgresSelectGuardTest, FromAsAnArgumentKeywordStartsNoFromList) {
    RunResult run = Run({"receive", "SHOP/T", "-", "--select",
                         "substring(NAME FROM 2 FOR 2), extract(YEAR FROM CAST('2024-02-29' AS date)), "
                         "trim(LEADING 'o' FROM NAME), overlay(NAME PLACING 'x' FROM 1 FOR 1)",
                         "--where", "K IN (SELECT K FROM SHOP/T WHERE substring(NAME FROM 1 FOR 1) = 'o')"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ne,2024,ne,xne\r\n\x1A");
}

}  // namespace
}  // namespace vxfr::e2e
