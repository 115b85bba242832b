// Comparing, ordering, grouping and MIN/MAX over decimal fields, end to end on every engine: the
// order of the values, never of their text ('10' before '5'). SQLite reached through its ODBC
// driver keeps decimals as text and has no comparison of their values: there whole numbers of up
// to 18 digits are compared as integers, and a select that compares any other decimal is refused
// with the field's name; dates, times and characters compare rightly everywhere.
#include <gmock/gmock.h>

#include "host_transfer_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string ComparedAsText(const char* field) {
    return HostRefusal("0x2001", "text 506",
                       std::string("Field ") + field +
                           " holds decimals, which this sqlite data source compares as text: select it, but compare, order, "
                           "group or aggregate it on another host system.");
}

class DecimalComparisonTest : public HostTransferTest {
protected:
    bool odbcSqlite() const { return std::string(GetParam().engine) == "odbc_sqlite"; }
};

TEST_P(DecimalComparisonTest, DecimalsCompareByValue) {
    CreateFile("E2E/ORD", "N:packed(5,0),Z:zoned(7,2),D:date,C:char(1),W:packed(25,0)",
               {{"10", "-2.50", "2020-01-05", "b", "10000000000000000000000"},
                {"5", "10.00", "0001-01-01", "a", "9"},
                {"-3", "3.00", "9999-12-31", "c", "-20000000000000000000000"}});
    struct Case {
        const char* columns;
        const char* where;
        const char* orderBy;
        const char* lines;
        const char* refusedField;  // on odbc-sqlite, or null where it compares rightly there too
    } cases[] = {
        {"N", "N > 5", "", "10\r\n\x1A", nullptr},
        {"N", "W > 9", "", "10\r\n\x1A", "W"},
        {"N", "", "W", "-3\r\n5\r\n10\r\n\x1A", "W"},
        {"Z", "", "Z", "-2.5\r\n3.\r\n10.\r\n\x1A", "Z"},
        {"Z", "", "Z DESC", "10.\r\n3.\r\n-2.5\r\n\x1A", "Z"},
        {"max(N) AS M", "", "", "10\r\n\x1A", nullptr},
        {"max(N) AS M, min(Z) AS L", "", "", "10,-2.5\r\n\x1A", "Z"},
        {"N", "Z BETWEEN 0 AND 5", "", "-3\r\n\x1A", "Z"},
        {"N", "", "N DESC", "10\r\n5\r\n-3\r\n\x1A", nullptr},
        {"Z AS K", "", "K", "-2.5\r\n3.\r\n10.\r\n\x1A", "Z"},
        {"Z", "", "1", "-2.5\r\n3.\r\n10.\r\n\x1A", "Z"},
        {"C", "C IN (SELECT C FROM E2E/ORD WHERE Z > 5)", "", "a\r\n\x1A", "Z"},
        {"C", "", "D", "a\r\nb\r\nc\r\n\x1A", nullptr},
        {"C, N", "C > 'a'", "C DESC", "c,-3\r\nb,10\r\n\x1A", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.columns) + " | " + c.where + " | " + c.orderBy);
        TransferSettings settings = Transfer("/pc/o" + std::to_string(++n) + ".csv", "E2E/ORD");
        settings.columns = c.columns;
        settings.where = c.where;
        settings.orderBy = c.orderBy;
        Receive(settings);
        if (odbcSqlite() && c.refusedField) {
            EXPECT_THAT(host.Messages(), ElementsAre(ComparedAsText(c.refusedField)));
            continue;
        }
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(host.files[settings.pcFile], c.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DecimalComparisonTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
