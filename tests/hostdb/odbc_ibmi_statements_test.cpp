// The IBM i dialect's statements, held word for word: no IBM i is reachable from the suite, so
// these are what was checked against IBM's SQL reference for Db2 for i and what a change must
// check again. List, describe, receive of a member, replace and append; and the host field of
// each catalog type.
#include <gmock/gmock.h>

#include "hostdb/odbc/odbc_ibmi_catalog.h"

namespace vxfrpcs::hostdb::odbc::ibmi {
namespace {

using ::testing::ElementsAre;

// Compares the SQL built for IBM i, and the mapping of its catalog types, with fixed expectations;
// everything runs on plain function results without a connection. The first test covers catalog
// queries, which carry their values as parameters, and then the statements that work on one
// member. The second feeds catalog column descriptions to MapCatalogColumn and expects either a
// field specification or a refusal that names the column and the reason.
TEST(IbmiStatements, CatalogAndMemberStatementsAreTheGoldenOnes) {
    struct Case {
        const char* what;
        CatalogStatement statement;
        const char* sql;
        // The library and file names travel here in the order of the question marks, so swapping
        // them would leave the SQL text correct and still ask for the wrong file.
        std::vector<std::string> parameters;
    } cases[] = {
        {"list libraries", ListLibraries(),
         "SELECT DISTINCT SYSTEM_TABLE_SCHEMA FROM QSYS2.SYSTABLES WHERE TABLE_TYPE IN ('T', 'P', 'V', 'L') "
         "ORDER BY SYSTEM_TABLE_SCHEMA",
         {}},
        {"list files", ListFiles(),
         "SELECT SYSTEM_TABLE_SCHEMA, SYSTEM_TABLE_NAME, TABLE_TYPE FROM QSYS2.SYSTABLES WHERE TABLE_TYPE IN ('T', 'P', 'V', 'L') "
         "ORDER BY SYSTEM_TABLE_SCHEMA, SYSTEM_TABLE_NAME",
         {}},
        {"list members", ListMembers(),
         "SELECT SYSTEM_TABLE_SCHEMA, SYSTEM_TABLE_NAME, SYSTEM_TABLE_MEMBER FROM QSYS2.SYSPARTITIONSTAT "
         "ORDER BY SYSTEM_TABLE_SCHEMA, SYSTEM_TABLE_NAME, CREATE_TIMESTAMP, SYSTEM_TABLE_MEMBER",
         {}},
        {"describe", DescribeFile("SALES", "ORDERS"),
         "SELECT SYSTEM_COLUMN_NAME, DATA_TYPE, LENGTH, NUMERIC_SCALE, CCSID FROM QSYS2.SYSCOLUMNS "
         "WHERE SYSTEM_TABLE_SCHEMA = ? AND SYSTEM_TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
         {"SALES", "ORDERS"}},
        {"members of a file", FileMembers("SALES", "ORDERS"),
         "SELECT SYSTEM_TABLE_MEMBER, NUMBER_ROWS FROM QSYS2.SYSPARTITIONSTAT WHERE SYSTEM_TABLE_SCHEMA = ? AND "
         "SYSTEM_TABLE_NAME = ? ORDER BY CREATE_TIMESTAMP, SYSTEM_TABLE_MEMBER",
         {"SALES", "ORDERS"}},
        {"journaled", Journaled("SALES", "ORDERS"),
         "SELECT JOURNALED FROM TABLE(QSYS2.OBJECT_STATISTICS(?, '*FILE', ?)) AS X", {"SALES", "ORDERS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.statement.sql, c.sql);
        EXPECT_EQ(c.statement.parameters, c.parameters);
    }
    const std::vector<std::string> fields{"ORDNO", "AMOUNT"};
    // A member is reached only through its alias: number 1 gives QTEMP.VXFR_MBR1, and receive,
    // replace and append use that name, so the alias has to be created first with the same number.
    // Names are quoted inside the text because SQL takes no parameter markers for identifiers.
    struct Text {
        const char* what;
        std::string statement;
        const char* sql;
    } texts[] = {
        {"alias of a member", CreateAlias(1, "SALES", "ORDERS", "M2024"),
         "CREATE OR REPLACE ALIAS QTEMP.VXFR_MBR1 FOR \"SALES\".\"ORDERS\"(\"M2024\")"},
        {"receive a member", ReceiveMember(1, fields), "(SELECT \"ORDNO\" AS \"ordno\", \"AMOUNT\" AS \"amount\" FROM QTEMP.VXFR_MBR1)"},
        {"replace", ReplaceMember(1), "DELETE FROM QTEMP.VXFR_MBR1"},
        {"append", AppendRecord(1, fields), "INSERT INTO QTEMP.VXFR_MBR1 (\"ORDNO\", \"AMOUNT\") VALUES (?, ?)"},
        {"alias dropped", DropAlias(2), "DROP ALIAS QTEMP.VXFR_MBR2"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(t.statement, t.sql);
    }
}

TEST(IbmiStatements, CatalogTypesBecomeHostFieldsOrAreRefusedByName) {
    // Integer types become the digits they can hold in full, 4 for SMALLINT and 9 for INTEGER.
    // BIGINT reaches 9223372036854775807, which is 19 digits, one more than a binary field takes,
    // so it becomes packed(19,0). CHAR with CCSID 65535 holds untranslated bytes and becomes hex.
    struct Case {
        const char* type;
        int64_t length, scale, ccsid;
        const char* expected;  // the field, or the refusal's reason
    } cases[] = {
        {"CHAR", 10, 0, 37, "X:char(10)"},
        {"CHAR", 8, 0, 65535, "X:hex(8)"},
        {"VARCHAR", 100, 0, 273, "X:char(100)"},
        {"GRAPHIC", 12, 0, 1200, "X:graphic(12)"},
        {"DECIMAL", 31, 2, 0, "X:packed(31,2)"},
        {"NUMERIC", 7, 0, 0, "X:zoned(7,0)"},
        {"SMALLINT", 2, 0, 0, "X:binary(4,0)"},
        {"INTEGER", 4, 2, 0, "X:binary(9,2)"},
        {"BIGINT", 8, 0, 0, "X:packed(19,0)"},
        {"DATE", 4, 0, 0, "X:date"},
        {"TIMESTMP", 10, 6, 0, "X:timestamp"},
        {"BINARY", 16, 0, 0, "X:hex(16)"},
        {"TIMESTMP", 10, 12, 0, "a timestamp of 12 fraction digits, not 6"},
        {"FLOAT", 8, 0, 0, "floating point holds few decimal values exactly"},
        {"CLOB", 1048576, 0, 1208, "its type CLOB has no host form"},
        {"VARCHAR", 32000, 0, 37, "its length is not 1 to 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "(" + std::to_string(c.length) + ")");
        HostField field;
        // The name is set before the mapping because the refusal text quotes it.
        field.name = "X";
        HostError error = MapCatalogColumn(c.type, c.length, c.scale, c.ccsid, field);
        // Both sides depend on error, so a wrong outcome fails either way: a refused DATE would be
        // compared with a sentence ending in X:date, and an accepted CLOB would compare its field
        // with the bare reason.
        EXPECT_EQ(error ? error.text : FormatFieldSpec(field),
                  error ? "Column X has no host form: " + std::string(c.expected) + "." : std::string(c.expected));
    }
}

}  // namespace
}  // namespace vxfrpcs::hostdb::odbc::ibmi
