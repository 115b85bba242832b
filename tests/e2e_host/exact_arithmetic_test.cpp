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

// A product whose exact value has more places than its type (31 at most) holds is refused when a
// digit beyond them is not zero, never cut or rounded to what the type holds; with only zeros
// beyond, it is the value.
TEST_P(ExactArithmeticTest, PlacesBeyondTheResultTypeAreRefusedNotCut) {
    CreateFile("E2E/TINY", "ID:zoned(1),S:packed(31,20),T:packed(31,20)",
               {{"1", "0.1", "0.1"},
                {"2", "0.00000000000000000001", "0.00000000000000000003"},
                {"3", "0.12345678901234567891", "0.10000000000000000001"},
                {"4", "1.5", "0.00000000000000000002"}});
    struct Case {
        const char* id;
        const char* line;  // empty: refused
    } cases[] = {
        {"1", ".01\r\n\x1A"},                      // 40 places, all beyond the 31st zero
        {"2", ""},                                    // 3E-40: every digit beyond the 31st place
        {"3", ""},                                    // .0123456789012345678922345678901|2345678901
        {"4", ".00000000000000000003\r\n\x1A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TransferSettings settings = Transfer("/pc/tiny.csv", "E2E/TINY");
        settings.columns = "S*T AS X";
        settings.where = std::string("ID = ") + c.id;
        Receive(settings);
        if (odbcSqlite()) {
            EXPECT_THAT(host.Messages(), ElementsAre(kInexactOnOdbcSqlite));  // no arithmetic there
        } else if (*c.line != '\0') {
            EXPECT_THAT(host.Messages(), IsEmpty());
            EXPECT_EQ(host.files["/pc/tiny.csv"], c.line);
        } else {
            ASSERT_EQ(host.Messages().size(), 1u);
            EXPECT_THAT(host.Messages()[0], ::testing::HasSubstr("does not fit"));
        }
    }
}

// Two halfword binaries (4 digits each) give a product and a sum that need more digits than
// either: the result takes a 4-byte binary (as Db2 for i's small integers give a large one) and
// every digit.
TEST_P(ExactArithmeticTest, ArithmeticOfHalfwordBinariesWidensItsResult) {
    CreateFile("E2E/HALF", "H:binary(4),K:binary(4)", {{"9999", "9999"}, {"-9999", "9998"}});
    TransferSettings settings = Transfer("/pc/half.csv", "E2E/HALF");
    settings.columns = "H*K AS P, H+K AS S, H-K AS D";
    Receive(settings);
    if (odbcSqlite()) {
        EXPECT_THAT(host.Messages(), ElementsAre(kInexactOnOdbcSqlite));  // no arithmetic there
        return;
    }
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(host.files["/pc/half.csv"], "99980001,19998,0\r\n-99970002,-1,-19997\r\n\x1A");
}

INSTANTIATE_TEST_SUITE_P(Engines, ExactArithmeticTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
