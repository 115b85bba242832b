// The first Ctrl-C stops a query that the PostgreSQL server is running: the statement is
// cancelled on the server, vxfr ends as cancelled (130) and the PC file stays as it was.
#include <gmock/gmock.h>

#include <csignal>
#include <thread>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

class PostgresCancelTest : public PostgresVxfrTest {};

TEST_F(PostgresCancelTest, CtrlCStopsARunningQuery) {
    std::string reason;
    // Reading the view takes a minute on the server.
    ASSERT_TRUE(Sql("CREATE SCHEMA shop; CREATE TABLE shop.one(k integer); INSERT INTO shop.one VALUES (1);"
                    "CREATE VIEW shop.slow AS SELECT k FROM shop.one WHERE pg_sleep(60)::text = ''",
                    reason))
        << reason;
    folder.Write("out.csv", "precious");
    const std::string running =
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = 'active' "
        "AND query LIKE 'COPY (%) TO STDOUT%'";
    Started receive = Start({"receive", "SHOP/SLOW", "out.csv"}, "receive");
    bool seen = false;
    for (int i = 0; i < 400 && !seen; ++i) {
        seen = Value(running) == "1";
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(seen) << "the query did not start";
    ::kill(receive.pid, SIGINT);
    RunResult run = Wait(receive);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_THAT(run.err, HasSubstr("The query was cancelled."));
    EXPECT_THAT(run.err, HasSubstr("the transfer was cancelled [4315]"));
    EXPECT_EQ(Value(running), "0");
    EXPECT_EQ(folder.Read("out.csv"), "precious");
}

}  // namespace
}  // namespace vxfr::e2e
