// The ODBC engine reads and writes rows a block at a time (row arrays, parameter arrays, one
// array a column on PostgreSQL): at each block's edge no row is lost, doubled or misnamed, a
// row the source refuses there is named by its record and the send stays whole or not at all,
// and values that array text would read as its own syntax are stored as sent.
#include <gmock/gmock.h>

#include <algorithm>

#include "host_transfer_fixture.h"
#include "hostdb/odbc/odbc_connection.h"
#include "hostdb/odbc/odbc_cursor.h"
#include "pcsupport/transfer_function.h"

namespace vxfrpcs::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using hostdb::odbc::kRowArray;  // the rows of a block as narrow as these tables'

class OdbcBlockEdgesTest : public HostTransferTest {
protected:
    void Sql(const std::string& sql, std::vector<hostdb::odbc::TextRow>* rows = nullptr) {
        if (!source) {
            ASSERT_FALSE(hostdb::odbc::Connection::Open(connection, source));
        }
        hostdb::HostError error = source->Run(sql, {}, rows, "test");
        ASSERT_FALSE(error) << sql << ": " << error.text;
    }
    std::string Library() const { return postgres() ? "PUBLIC" : "MAIN"; }
    // Rows 1 to `count` of the table `name` (id, name 'r' and the id), made by the source itself.
    void MakeRows(const std::string& name, size_t count) {
        Sql("CREATE TABLE " + name + "(id integer, name varchar(8))");
        Sql("INSERT INTO " + name + " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(count) + ") SELECT i, 'r' || i FROM n");
    }
    static std::string Lines(size_t count, size_t refused = 0) {
        std::string lines;
        for (size_t i = 1; i <= count; ++i) lines += std::to_string(i == refused ? 0 : i) + ",r" + std::to_string(i) + "\r\n";
        return lines;
    }
    // Empty where the texts are the same, else the first line where they part.
    static std::string Difference(const std::string& got, const std::string& expected) {
        if (got == expected) return {};
        const auto [at, other] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
        const size_t line = static_cast<size_t>(std::count(got.begin(), at, '\n')) + 1;
        const size_t start = got.rfind('\n', static_cast<size_t>(at - got.begin())) + 1;
        return "line " + std::to_string(line) + ": got \"" + got.substr(start, 24) + "\", expected \"" +
               expected.substr(start, 24) + "\"";
    }
    std::unique_ptr<hostdb::odbc::Connection> source;
};

// PostgreSQL's driver streams from a server cursor unless the connection string says otherwise:
// both ways, every row once and in order.
TEST_P(OdbcBlockEdgesTest, ASelectEndingAtOrPastABlocksEdgeComesBackWhole) {
    const std::vector<size_t> counts = {1, kRowArray - 1, kRowArray, kRowArray + 1, 2 * kRowArray, 2 * kRowArray + 1};
    for (size_t count : counts) MakeRows("edge" + std::to_string(count), count);
    std::vector<std::string> connections = {connection};
    if (postgres()) connections.push_back(connection + ";UseDeclareFetch=0");
    for (const std::string& chosen : connections) {
        pcsupport::HostSystemConfig system{"odbc", "", chosen};
        std::string reason;
        ASSERT_TRUE(pcsupport::ConfigureHostSystem("", system, &reason)) << reason;
        for (size_t count : counts) {
            SCOPED_TRACE(std::to_string(count) + " rows through " + chosen.substr(chosen.rfind(';') + 1));
            const std::string table = "edge" + std::to_string(count);
            const std::string pc = "/pc/" + table + ".csv";
            Receive(Transfer(pc, Library() + "/" + table, 2));
            EXPECT_THAT(host.Messages(), IsEmpty());
            EXPECT_EQ(Difference(host.files[pc], Lines(count) + "\x1A"), "");
        }
    }
}

// The refused row first or last in its block, or alone in the last one: its own record named,
// every row of the send undone, the rows before it kept as they were.
TEST_P(OdbcBlockEdgesTest, ARowRefusedAtABlocksEdgeNamesItsRecordAndTheSendStaysWhole) {
    Sql("CREATE TABLE checked(id integer CHECK (id <> 0), name varchar(8))");
    Sql("INSERT INTO checked VALUES (9, 'old')");
    Receive(Transfer("/pc/checked.csv", Library() + "/CHECKED", 2, "/pc/checked.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    const size_t count = 2 * kRowArray + 1;
    for (size_t refused : {size_t{1}, kRowArray, kRowArray + 1, 2 * kRowArray, count}) {
        SCOPED_TRACE("record " + std::to_string(refused) + " refused");
        host.files["/pc/new.csv"] = Lines(count, refused);
        TransferSettings settings = Transfer("/pc/new.csv", Library() + "/CHECKED(CHECKED)", 2, "/pc/checked.fdf");
        settings.createMode = 2;
        host.questionAnswers = {10};
        Send(settings);
        EXPECT_THAT(host.Messages(), Contains(HasSubstr("Record " + std::to_string(refused) + ": the host database refused the record")));
        std::vector<hostdb::odbc::TextRow> rows;
        Sql("SELECT id, name FROM checked", &rows);
        EXPECT_EQ(rows, (std::vector<hostdb::odbc::TextRow>{{"9", "old"}}));
    }
    // And accepted whole: every row once (a plain table keeps no order of its own).
    host.files["/pc/new.csv"] = Lines(count);
    TransferSettings settings = Transfer("/pc/new.csv", Library() + "/CHECKED(CHECKED)", 2, "/pc/checked.fdf");
    settings.createMode = 2;
    host.questionAnswers = {10};
    Send(settings);
    EXPECT_THAT(host.Messages(), Not(Contains(HasSubstr("4408"))));
    std::vector<hostdb::odbc::TextRow> rows, expected;
    Sql("SELECT id, name FROM checked ORDER BY id", &rows);
    for (size_t i = 1; i <= count; ++i) expected.push_back({std::to_string(i), "r" + std::to_string(i)});
    EXPECT_TRUE(rows == expected) << rows.size() << " rows of " << count;
}

// Texts that array syntax reads as its own (quotes, backslashes, braces, commas, NULL) and bytes
// of every kind in a hex field, sent and stored exactly.
TEST_P(OdbcBlockEdgesTest, ValuesThatLookLikeArraySyntaxAreStoredAsSent) {
    const std::vector<hostdb::RowValues> rows = {
        {"1", "NULL", "00FF"}, {"2", "{a,b}", "7B7D"},   {"3", "\"q\"", "5C22"}, {"4", "back\\slash", "2C20"},
        {"5", "", "0000"},     {"6", "} ,{", "FFFF"},    {"7", "null", "4E55"}, {"8", "\\\"", "0A0D"},
    };
    CreateFile("E2E/SYNTAX", "ID:zoned(3),NAME:char(12),CODE:hex(2)", rows);
    EXPECT_EQ(Rows("E2E/SYNTAX"), rows);
    Receive(Transfer("/pc/syntax.4", "E2E/SYNTAX", 4, "/pc/syntax.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    Send(Transfer("/pc/syntax.4", "E2E/SYNTAX(BACK)", 9, "/pc/syntax.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(Rows("E2E/SYNTAX(BACK)"), rows);
}

INSTANTIATE_TEST_SUITE_P(OdbcSources, OdbcBlockEdgesTest,
                         ::testing::Values(HostCase{"odbc_postgresql", 1}, HostCase{"odbc_sqlite", 1}));

}  // namespace
}  // namespace vxfrpcs::test
