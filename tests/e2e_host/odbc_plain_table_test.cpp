// A table that a user made with plain SQL through the ODBC driver, not by the host: received
// and sent back, each column exact or refused by name as the type table says
// (docs/host-systems-odbc.md): integer, varchar, numeric(31,2), date and timestamp arrive exact;
// text without a length and boolean have no host form, are left out of the file, and a request
// naming one, or a replace that would lose their values, is refused. SQLite keeps numeric(31,2)
// as a double (its affinity), so there that column is refused as floating point.
#include <gmock/gmock.h>

#include "host_transfer_fixture.h"
#include "hostdb/odbc/odbc_connection.h"
#include "pcsupport/transfer_function.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OdbcPlainTableTest : public HostTransferTest {
protected:
    void Sql(const std::string& sql, std::vector<hostdb::odbc::TextRow>* rows = nullptr) {
        if (!source) {
            ASSERT_FALSE(hostdb::odbc::Connection::Open(connection, source));
        }
        hostdb::HostError error = source->Run(sql, {}, rows, "test");
        ASSERT_FALSE(error) << sql << ": " << error.text;
    }
    // The library of the tables a user makes: PostgreSQL's schema public, SQLite's main database.
    std::string Library() const { return postgres() ? "PUBLIC" : "MAIN"; }
    // The columns without a host form, and the plain table's records as received.
    std::vector<std::string> LeftOut() const {
        if (postgres()) return {"NOTE", "FLAG"};
        return {"AMOUNT", "NOTE", "FLAG"};
    }
    std::string Received() const {
        if (postgres()) {
            return "2147483647,\"Smith, Jo\",12345678901234.56,0001-01-01,9999-12-31-23.59.59.999999\r\n"
                   "-2147483648,,-.01,9999-12-31,2024-02-29-13.45.30.123456\r\n\x1A";
        }
        return "2147483647,\"Smith, Jo\",0001-01-01,9999-12-31-23.59.59.999999\r\n"
               "-2147483648,,9999-12-31,2024-02-29-13.45.30.123456\r\n\x1A";
    }
    std::unique_ptr<hostdb::odbc::Connection> source;
};

TEST_P(OdbcPlainTableTest, EveryColumnArrivesExactOrIsRefusedByName) {
    Sql("CREATE TABLE plain(id integer, name varchar(20), amount numeric(31,2), due date, stamp timestamp, note text, "
        "flag boolean)");
    Sql("INSERT INTO plain VALUES (2147483647, 'Smith, Jo', 12345678901234.56, '0001-01-01', "
        "'9999-12-31 23:59:59.999999', 'a note', true)");
    Sql("INSERT INTO plain VALUES (-2147483648, '', -0.01, '9999-12-31', '2024-02-29 13:45:30.123456', NULL, false)");
    const std::string file = Library() + "/PLAIN";
    Receive(Transfer("/pc/plain.csv", file, 2, "/pc/plain.fdf"));
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(host.files["/pc/plain.csv"], Received());
    // integer: a word (binary(10)); varchar(20): char(20); numeric(31,2): zoned(31,2).
    EXPECT_THAT(host.files["/pc/plain.fdf"],
                ::testing::HasSubstr(postgres() ? "PCFL ID 2 9\r\nPCFL NAME 1 20\r\nPCFL AMOUNT 2 33/2\r\nPCFL DUE 1 10\r\n"
                                                : "PCFL ID 2 9\r\nPCFL NAME 1 20\r\nPCFL DUE 1 10\r\n"));
    for (const std::string& column : LeftOut()) {
        SCOPED_TRACE(column);
        TransferSettings settings = Transfer("/pc/left.csv", file);
        settings.columns = column;
        Receive(settings);
        ASSERT_EQ(host.Messages().size(), 1u);
        EXPECT_THAT(host.Messages()[0], ::testing::HasSubstr("Column " + column + " has no host form"));
    }
    // Sent back, the columns left out would lose their values: the replace is refused.
    TransferSettings back = Transfer("/pc/plain.csv", file + "(PLAIN)", 2, "/pc/plain.fdf");
    back.createMode = 2;
    host.questionAnswers = {10};  // yes, replace
    Send(back);
    EXPECT_THAT(host.Messages(), ::testing::Contains(::testing::HasSubstr("have no host form, and a replace would lose their values")));
    std::vector<hostdb::odbc::TextRow> rows;
    Sql("SELECT count(*) FROM plain", &rows);
    EXPECT_EQ(rows.at(0).at(0), "2");

    // Without them the table goes back whole and unchanged.
    const std::string columns = postgres() ? "id, name, amount, due, stamp" : "id, name, due, stamp";
    Sql(postgres() ? "CREATE TABLE kept(id integer, name varchar(20), amount numeric(31,2), due date, stamp timestamp)"
                   : "CREATE TABLE kept(id integer, name varchar(20), due date, stamp timestamp)");
    Sql("INSERT INTO kept SELECT " + columns + " FROM plain");
    Receive(Transfer("/pc/kept.csv", Library() + "/KEPT", 2, "/pc/kept.fdf"));
    EXPECT_THAT(host.Messages(), IsEmpty());
    rows.clear();
    Sql("SELECT " + columns + " FROM kept ORDER BY id", &rows);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<hostdb::odbc::TextRow> before = rows;
    Sql("UPDATE kept SET name = 'changed'");
    TransferSettings kept = Transfer("/pc/kept.csv", Library() + "/KEPT(KEPT)", 2, "/pc/kept.fdf");
    kept.createMode = 2;
    host.questionAnswers = {10};
    Send(kept);
    EXPECT_THAT(host.Messages(), ::testing::Not(::testing::Contains(::testing::HasSubstr("4408"))));
    rows.clear();
    Sql("SELECT " + columns + " FROM kept ORDER BY id", &rows);
    EXPECT_EQ(rows, before);
}

// With a text-length, text without a length of its own is character of that length: values
// arrive exact, and one longer than it is refused, never cut.
TEST_P(OdbcPlainTableTest, TextTakesTheSystemsTextLength) {
    Sql("CREATE TABLE notes(id integer, note text)");
    Sql("INSERT INTO notes VALUES (1, 'twelve chars')");
    pcsupport::HostSystemConfig system{"odbc", "", connection, "", 12};
    std::string reason;
    ASSERT_TRUE(pcsupport::ConfigureHostSystem("", system, &reason)) << reason;
    Receive(Transfer("/pc/notes.csv", Library() + "/NOTES", 2, "/pc/notes.fdf"));
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(host.files["/pc/notes.csv"], "1,twelve chars\r\n\x1A");
    EXPECT_THAT(host.files["/pc/notes.fdf"], ::testing::HasSubstr("PCFL NOTE 1 12\r\n"));
    Sql("INSERT INTO notes VALUES (2, 'thirteen char')");
    Receive(Transfer("/pc/notes2.csv", Library() + "/NOTES"));
    EXPECT_THAT(host.Messages(), ::testing::Contains(::testing::HasSubstr("Field NOTE: a result value is longer than 12 characters.")));
}

// A row that the source refuses (here its check constraint) names its record; nothing of the
// send stays.
TEST_P(OdbcPlainTableTest, ARowTheSourceRefusesNamesItsRecord) {
    Sql("CREATE TABLE checked(id integer CHECK (id <> 3), name varchar(8))");
    Sql("INSERT INTO checked VALUES (9, 'old')");
    Receive(Transfer("/pc/checked.csv", Library() + "/CHECKED", 2, "/pc/checked.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    std::string lines;
    for (int i = 1; i <= 2500; ++i) lines += std::to_string(i == 2003 ? 3 : i + 10) + ",new\r\n";
    host.files["/pc/new.csv"] = lines;
    TransferSettings settings = Transfer("/pc/new.csv", Library() + "/CHECKED(CHECKED)", 2, "/pc/checked.fdf");
    settings.createMode = 2;
    host.questionAnswers = {10};
    Send(settings);
    EXPECT_THAT(host.Messages(), ::testing::Contains(::testing::HasSubstr("Record 2003: the host database refused the record")));
    std::vector<hostdb::odbc::TextRow> rows;
    Sql("SELECT id, name FROM checked", &rows);
    EXPECT_EQ(rows, (std::vector<hostdb::odbc::TextRow>{{"9", "old"}}));
}

// A file the host creates keeps in the source's catalog what each field says, its positive sign
// (0xC for a copybook's signed field) and its description among it.
TEST_P(OdbcPlainTableTest, AFileTheHostCreatesKeepsEachFieldsSignAndText) {
    ASSERT_FALSE(database->CreateLibrary("LIB"));
    std::vector<hostdb::HostField> fields{{"AMOUNT", hostdb::FieldKind::Packed, 7, 2, 0xC, "05 AMOUNT PIC S9(5)V99 COMP-3."},
                                          {"NAME", hostdb::FieldKind::Character, 8, 0}};
    ASSERT_FALSE(database->CreateDataFile("LIB", "SIGNED", fields));
    hostdb::FileInfo info;
    ASSERT_FALSE(database->Describe("LIB/SIGNED", info));
    ASSERT_EQ(info.fields.size(), 2u);
    EXPECT_EQ(+info.fields[0].positiveSign, 0xC);
    EXPECT_EQ(info.fields[0].text, "05 AMOUNT PIC S9(5)V99 COMP-3.");
    EXPECT_EQ(+info.fields[1].positiveSign, +hostdb::kPreferredPositiveSign);
}

INSTANTIATE_TEST_SUITE_P(OdbcSources, OdbcPlainTableTest,
                         ::testing::Values(HostCase{"odbc_postgresql", 1}, HostCase{"odbc_sqlite", 1}));

}  // namespace
}  // namespace vxfrpcs::test
