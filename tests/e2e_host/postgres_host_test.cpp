// What only a PostgreSQL host system has: tables made with plain SQL received as host files with
// their mapped types, and a connection whose password is never shown.
#include <gmock/gmock.h>

#include "host_transfer_fixture.h"
#include "hostdb/postgres/postgres_engine.h"
#include "pcsupport/transfer_function.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class PostgresHostTest : public HostTransferTest {};

TEST_P(PostgresHostTest, ReceivesATableThatTheHostDidNotCreate) {
    std::string reason;
    ASSERT_TRUE(scratch.Run("CREATE SCHEMA shop;"
                            "CREATE TABLE shop.items(sku char(4), label varchar(6), note text, qty smallint, n integer,"
                            " big bigint, price numeric(7,2), due date, at time, stamp timestamp, raw bytea);"
                            "INSERT INTO shop.items VALUES ('A1', 'first', 'a longer note', -5, 2147483647,"
                            " 9223372036854775807, -12.50, '2024-02-29', '13:45:30', '2024-02-29 13:45:30.5', '\\x05af'),"
                            " ('B2', '', 'x', 0, -1, -1, 0, '1999-12-31', '00:00:00', '1999-12-31 23:59:59', '\\x00')",
                            reason))
        << reason;
    EXPECT_EQ(Listing("SHOP/"), std::vector<std::string>{"SHOP/ITEMS"});
    EXPECT_EQ(Listing("SHOP/ITEMS"), std::vector<std::string>{"SHOP/ITEMS(ITEMS)"});
    hostdb::FileInfo info;
    ASSERT_FALSE(database->Describe("SHOP/ITEMS", info));
    std::vector<std::string> specs;
    for (const hostdb::HostField& field : info.fields) specs.push_back(hostdb::FormatFieldSpec(field));
    EXPECT_THAT(specs, ElementsAre("SKU:char(4)", "LABEL:char(6)", "NOTE:char(13)", "QTY:binary(5,0)", "N:binary(10,0)",
                                   "BIG:packed(19,0)", "PRICE:packed(7,2)", "DUE:date", "AT:time", "STAMP:timestamp",
                                   "RAW:hex(2)"));
    ASSERT_EQ(info.members.size(), 1u);
    EXPECT_EQ(info.members[0].records, 2);

    TransferSettings settings = Transfer("/pc/items.csv", "SHOP/ITEMS");
    settings.orderBy = "SKU";
    Receive(settings);
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(host.files["/pc/items.csv"],
              "A1,first,a longer note,-5,2147483647,9223372036854775807,-12.5,2024-02-29,13.45.30,"
              "2024-02-29-13.45.30.500000,05AF\r\n"
              "B2,,x,0,-1,-1,0,1999-12-31,00.00.00,1999-12-31-23.59.59.000000,0000\r\n\x1A");

    // A column without a host type is refused by name.
    ASSERT_TRUE(scratch.Run("CREATE TABLE shop.flags(id integer, ok boolean)", reason)) << reason;
    Receive(Transfer("/pc/flags.csv", "SHOP/FLAGS"));
    EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr("File SHOP/FLAGS: Column OK cannot be a host field: its type has no host form.")));
}

// A host record holds neither NULL nor the trailing blanks of a VARCHAR or TEXT value: received
// and sent back, such a table would come back changed. The replace is refused naming the column,
// and the table keeps its rows; what records carry whole goes back as it was.
TEST_P(PostgresHostTest, AReplaceThatWouldChangeValuesRecordsCannotCarryIsRefused) {
    struct Case {
        const char* values;   // of the row (id, label varchar(12), code char(6), note text, qty integer)
        const char* refusal;  // empty: the replace goes through
    } cases[] = {
        {"(1, 'trailing   ', 'a', 'x', 1)", "column label holds values ending in blanks"},
        {"(1, 'a', 'b', 'tail ', 1)", "column note holds values ending in blanks"},
        {"(1, NULL, 'a', 'x', 1)", "column label holds NULL"},
        {"(1, 'a', 'b', 'x', NULL)", "column qty holds NULL"},
        {"(1, '', 'a  ', '', 0)", ""},  // CHAR(n) pads: its blanks are no part of the value
    };
    // What a NULL becomes in a record: blanks, zero, the empty date and time, hex zeros.
    std::string reason;
    ASSERT_TRUE(scratch.Run("CREATE SCHEMA nulls; CREATE TABLE nulls.every(label varchar(3), code char(2), qty smallint,"
                            " price numeric(5,2), due date, at time, stamp timestamp, raw bytea);"
                            "INSERT INTO nulls.every VALUES ('a', 'b', 1, 1, '2024-01-02', '01:02:03', '2024-01-02 01:02:03', '\\x01'),"
                            " (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                            reason))
        << reason;
    TransferSettings every = Transfer("/pc/every.csv", "NULLS/EVERY");
    every.where = "QTY IS NULL";
    Receive(every);
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(host.files["/pc/every.csv"], ",,0,0,,,,00\r\n\x1A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        ASSERT_TRUE(scratch.Run(std::string("DROP SCHEMA IF EXISTS shop CASCADE; CREATE SCHEMA shop;"
                                            "CREATE TABLE shop.notes(id integer, label varchar(12), code char(6), note text,"
                                            " qty integer); INSERT INTO shop.notes VALUES ") + c.values,
                                reason))
            << reason;
        Receive(Transfer("/pc/notes.csv", "SHOP/NOTES", 2, "/pc/notes.fdf"));
        ASSERT_THAT(host.Messages(), IsEmpty());
        host.questionAnswers = {10};
        TransferSettings settings = Transfer("/pc/notes.csv", "SHOP/NOTES", 9, "/pc/notes.fdf");
        settings.createMode = 2;
        Send(settings);
        const std::string kept = std::string("SELECT 1 / (SELECT count(*) FROM shop.notes WHERE (id, label, code, note, qty)"
                                             " IS NOT DISTINCT FROM ") + c.values + ")::int";
        if (*c.refusal) {
            // The host refuses the statement, before anything is asked or sent.
            EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr(c.refusal)));
            EXPECT_TRUE(scratch.Run(kept, reason)) << "the row is not as it was: " << reason;
        } else {
            EXPECT_THAT(host.Messages(), ElementsAre(HasSubstr("2002")));  // replace? yes
            EXPECT_TRUE(scratch.Run(kept, reason)) << reason;
        }
    }
}

TEST_P(PostgresHostTest, APasswordIsNeverShown) {
    const std::string password = "s3cret-Pa55";
    EXPECT_EQ(hostdb::MaskedConninfo("host=/tmp dbname=x user=u password=" + password),
              "user=u password=**** dbname=x host=/tmp");
    // A connection that fails: the host's text names the connection without the password.
    const std::string wrong = scratch.conninfo() + " password=" + password;
    std::string reason;
    ASSERT_TRUE(pcsupport::ConfigureHostSystem("", {"postgresql", "", wrong}, &reason)) << reason;
    Receive(Transfer("/pc/out.csv", "LIB/A"));
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_THAT(host.Messages()[0], HasSubstr("password=****"));
    for (const std::string& call : host.calls) EXPECT_THAT(call, Not(HasSubstr(password)));
    hostdb::HostError error = hostdb::HostDatabase::Open({"postgresql", "", wrong}, false, database);
    EXPECT_EQ(error.code, hostdb::kHostSystemError);
    EXPECT_THAT(error.text, Not(HasSubstr(password)));
    EXPECT_THAT(error.text, HasSubstr("password authentication failed"));
}

TEST_P(PostgresHostTest, ACatalogMadeBeforeFileCcsidsGainsThemWhenItsOwnerConnects) {
    std::string reason;
    ASSERT_TRUE(scratch.Run("DROP FUNCTION hostdb_catalog.set_file_ccsid(oid, integer);"
                            "DROP TABLE hostdb_catalog.file_ccsids", reason))
        << reason;
    std::unique_ptr<hostdb::HostDatabase> reopened;
    hostdb::HostError error = hostdb::HostDatabase::Open({"postgresql", "", scratch.conninfo()}, false, reopened);
    ASSERT_FALSE(error) << error.text;
    ASSERT_FALSE(reopened->CreateLibrary("E2E"));
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("NAME:char(12)", fields));
    hostdb::CreateFileOptions options;
    options.ccsid = 273;
    error = reopened->CreateDataFile("E2E", "DE", fields, options);
    ASSERT_FALSE(error) << error.text;
    hostdb::FileInfo info;
    ASSERT_FALSE(reopened->Describe("E2E/DE", info));
    EXPECT_EQ(info.ccsid, 273);
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresHostTest,
                         ::testing::Values(HostCase{"postgresql", 1}, HostCase{"postgresql", 4}));

}  // namespace
}  // namespace vxfrpcs::test
