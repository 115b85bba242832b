// vxfr host init|create|describe|drop on a system whose engine is postgresql: the same commands
// as on the embedded host, on the server's database.
#include <gmock/gmock.h>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PostgresHostCommandTest : public PostgresVxfrTest {};

TEST_F(PostgresHostCommandTest, ManagesTheServersDatabase) {
    RunResult init = Run({"host", "init"});
    ASSERT_EQ(init.status, 0) << init.err;
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.files"), "0");
    RunResult create = Run({"host", "create", "SALES/ORDERS", "--fields", "ID:packed(9),NAME:char(10),DUE:date", "--text", "open orders"});
    ASSERT_EQ(create.status, 0) << create.err;
    EXPECT_EQ(Value("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'sales.orders'::regclass "
                    "AND attname = 'id'"),
              "numeric(9,0)");
    RunResult described = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(described.status, 0) << described.err;
    EXPECT_THAT(Lines(described.out), ElementsAre("SALES/ORDERS  data file  authority ALL  open orders", "  ID:packed(9,0)",
                                                  "  NAME:char(10)", "  DUE:date", "  member ORDERS  0 records"));
    RunResult listed = Run({"host", "describe", "SALES"});
    EXPECT_THAT(Lines(listed.out), ElementsAre("SALES/", "SALES/ORDERS"));
    RunResult dropped = Run({"host", "drop", "SALES/ORDERS"});
    EXPECT_EQ(dropped.status, 0) << dropped.err;
    RunResult gone = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_THAT(gone.err, HasSubstr("File ORDERS not found in library SALES."));
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.fields"), "0");
    EXPECT_EQ(Run({"host", "drop", "SALES"}).status, 0);
    EXPECT_EQ(Value("SELECT count(*) FROM pg_namespace WHERE nspname = 'sales'"), "0");
}

// A copybook's signed fields keep their positive sign C in the server's catalog too, so raw
// records come back as they were sent; dropping the file removes what the catalog kept of it.
TEST_F(PostgresHostCommandTest, ACopybookFileKeepsItsSignsOnTheServer) {
    ASSERT_EQ(Run({"host", "init"}).status, 0);
    folder.Write("r.cpy", "       01  R.\n           05  AMOUNT PIC S9(3)V99 COMP-3.\n"
                          "           05  COUNT PIC S9(3).\n           05  CODE PIC 9(2) COMP-3.\n");
    RunResult create = Run({"host", "create", "SALES/RAW", "--copybook", "r.cpy"});
    ASSERT_EQ(create.status, 0) << create.err;
    EXPECT_THAT(Run({"host", "describe", "SALES/RAW"}).out, HasSubstr("  AMOUNT:packed(5,2)  signed (positive sign C)  AMOUNT\n"));
    // +123.45 packed with C, +12 zoned with C, 7 unsigned packed with F.
    const std::string record = std::string("\x12\x34\x5C", 3) + "\xF0\xF1\xC2" + std::string("\x00\x7F", 2);
    folder.Write("in.raw", record + record);
    RunResult sent = Run({"--yes", "send", "in.raw", "SALES/RAW", "--type", "host", "--record-format", "fixed"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    RunResult received = Run({"receive", "SALES/RAW", "back.raw", "--type", "host"});
    ASSERT_EQ(received.status, 0) << received.err;
    EXPECT_EQ(folder.Read("back.raw"), record + record);
    EXPECT_EQ(Run({"host", "drop", "SALES/RAW"}).status, 0);
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.field_details"), "0");
}

}  // namespace
}  // namespace vxfr::e2e
