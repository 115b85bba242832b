// Arithmetic in a select over decimal fields, end to end on every engine: the same values at the
// same result types (Db2 for i's rules), a quotient and an average truncated, never rounded or
// approximated; what cannot be exact is refused with the host's message. SQLite reached through
// its ODBC driver computes decimals in floating point, so there decimal arithmetic is refused.
#include <gmock/gmock.h>

#include "host_transfer_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kInexactOnOdbcSqlite =
    HostRefusal("0x2001", "text 506",
                "Arithmetic on decimal values is not exact on this sqlite data source, which computes decimals in "
                "floating point; select the fields themselves.");

class ExactArithmeticTest : public HostTransferTest {
protected:
    bool odbcSqlite() const { return std::string(GetParam().engine) == "odbc_sqlite"; }
    void SetUp() override {
        HostTransferTest::SetUp();
        CreateFile("E2E/DEC", "A:packed(31,2),Z:zoned(5,1),Q:binary(9),P:packed(5,0)",
                   {{"1234567890123456789.01", "1.5", "7", "-41"}, {"-0.01", "2.5", "-3", "11"}});
    }
    // The lines received for the columns, and the PCFL lines of their description file.
    std::pair<std::string, std::string> Select(const std::string& columns) {
        TransferSettings settings = Transfer("/pc/out.csv", "E2E/DEC", 2, "/pc/out.fdf");
        settings.columns = columns;
        Receive(settings);
        std::string fdf = host.files["/pc/out.fdf"];
        return {host.files["/pc/out.csv"], fdf.substr(std::min(fdf.find("PCFL"), fdf.size()))};
    }
};

TEST_P(ExactArithmeticTest, SelectArithmeticIsExactAtDb2ResultTypes) {
    struct Case {
        const char* columns;
        const char* lines;
        const char* fields;
    } cases[] = {
        // decimal(31,2) * integer: decimal(31,2); floating point would give 3703703670370370560.
        {"A*3 AS X, -A AS Y", "3703703670370370367.03,-1234567890123456789.01\r\n-.03,.01\r\n\x1A",
         "PCFL X 2 18/2\r\nPCFL Y 2 18/2\r\n"},
        // decimal(5,1) * decimal(5,0): decimal(10,1) (6 bytes); a sum decimal(31,2) (16 bytes).
        {"Z*P AS X, A+Z AS Y", "-61.5,1234567890123456790.51\r\n27.5,2.49\r\n\x1A",
         "PCFL X 2 8/1\r\nPCFL Y 2 18/2\r\n"},
        // A quotient at scale 31 - p1 + s1 - s2, truncated: 176366841446208112.715... and
        // 1.5 / 7 = 0.2142857142857142857142857142857...
        {"A/Q AS X, Z/Q AS Y", "176366841446208112.71,.214285714285714285714285714\r\n"
                               "0,-.833333333333333333333333333\r\n\x1A",
         "PCFL X 2 18/2\r\nPCFL Y 2 18/27\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        auto [lines, fields] = Select(c.columns);
        if (odbcSqlite()) {
            EXPECT_THAT(host.Messages(), ElementsAre(kInexactOnOdbcSqlite));
            continue;
        }
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(fields, c.fields);
    }
    // SUM decimal(31,s); AVG decimal(31, 31-p+s) truncated: 617283945061728394.50 at 2 places,
    // (1.5 + 2.5) / 2 at 27.
    auto [lines, fields] = Select("sum(A) AS S, avg(A) AS V, avg(Z) AS W, max(A) AS M");
    if (odbcSqlite()) {
        EXPECT_THAT(host.Messages(), ElementsAre(kInexactOnOdbcSqlite));
        return;
    }
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(lines, "1234567890123456789.,617283945061728394.5,2.,1234567890123456789.01\r\n\x1A");
    EXPECT_EQ(fields, "PCFL S 2 18/2\r\nPCFL V 2 18/2\r\nPCFL W 2 18/27\r\nPCFL M 2 18/2\r\n");
}

TEST_P(ExactArithmeticTest, ResultsThatCannotBeExactAreRefused) {
    struct Case {
        const char* columns;
        std::string message;
        std::string postgresMessage = {};  // PostgreSQL computes the value exactly; its type refuses it
        bool computed = true;              // refused by the source's computing, not before it
    } cases[] = {
        {"A*A AS X", HostRefusal("0x2001", "text 506", "The query failed: a result does not fit decimal(31,4)."),
         HostRefusal("0x2007", "text 511",
                 "Field X: the value 1524157875323883675043743356552659656.7801 does not fit X:packed(31,4).")},
        {"A % 2 AS X", HostRefusal("0x2001", "text 506", "The % operator cannot be used with decimal values; the result would not be exact."),
         {}, false},
        {"Z/(Q-Q) AS X", HostRefusal("0x2001", "text 506", "The query failed: division by zero.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        TransferSettings settings = Transfer("/pc/out.csv", "E2E/DEC");
        settings.columns = c.columns;
        Receive(settings);
        const std::string expected = odbcSqlite() && c.computed                    ? kInexactOnOdbcSqlite
                                     : postgres() && !c.postgresMessage.empty() ? c.postgresMessage
                                                                                : c.message;
        EXPECT_THAT(host.Messages(), ElementsAre(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ExactArithmeticTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
