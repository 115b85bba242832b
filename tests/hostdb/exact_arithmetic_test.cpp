// Arithmetic in a select over zoned, packed and binary fields: exact at the result type of Db2 for
// i's rules, or refused with a host message; never floating point.
#include <gmock/gmock.h>

#include "host_fixture.h"
#include "hostdb/decimal_arithmetic.h"
#include "codec/decimal_codec.h"

namespace vxfrpcs::test {
namespace {

// Sends selects through the transfer function to a small host file and compares the decoded text
// and type of each result column with literal expectations. SetUp adds file L/T with three records
// to the fixture's empty host system. Values takes one query from request to decoded first record,
// and the first test is built on it. The second test adds a record of extreme values and expects a
// code and message, whether the refusal comes with the query or later with the data.
class ExactArithmeticTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        std::vector<hostdb::HostField> fields;
        ASSERT_FALSE(hostdb::ParseFieldSpecs("A:packed(31,2),Z:zoned(5,1),Q:binary(9),R:binary(9,2),H:binary(4)", fields));
        ASSERT_FALSE(host->CreateLibrary("L"));
        ASSERT_FALSE(host->CreateDataFile("L", "T", fields));
        // The first A has 21 significant digits, more than a double can hold, so a detour through
        // floating point would change the result. Queries without a WHERE are judged by this
        // record, because Values decodes only the first one returned.
        hostdb::HostError error = host->InsertRows(
            "L/T", {{"1234567890123456789.01", "1.5", "7", "0.10", "9999"},
                    {"-0.01", "2.5", "-3", "0.20", "-9999"},
                    {"5.00", "-9999.9", "1", "0.30", "0"}});
        ASSERT_FALSE(error) << error.text;
    }

    // The first record's fields of a query as text, with each field's type from its description.
    std::vector<std::string> Values(const std::string& query, std::vector<std::string>* types = nullptr) {
        StfAnswer answer = Text(query);
        EXPECT_EQ(answer.code, 0) << query << ": " << answer.data;
        // EXPECT_EQ does not leave the function, and ASSERT_EQ cannot be used in one that returns
        // a value, so a refused query has to return here.
        if (answer.code != 0) return {};
        std::vector<std::string> descriptions = Descriptions();
        std::vector<std::string> records = DataUntilEnd();
        EXPECT_FALSE(records.empty()) << query;
        if (records.empty()) return {};
        std::vector<std::string> values;
        size_t position = 0;
        for (const std::string& description : descriptions) {
            // The fields of a record lie back to back without separators, so each field is found
            // by adding up the byte lengths of the descriptions before it.
            const auto* bytes = reinterpret_cast<const uint8_t*>(records[0].data() + position);
            int kind = static_cast<uint8_t>(description[0]);
            int length = static_cast<uint8_t>(description[1]);
            int decimals = static_cast<uint8_t>(description[2]);
            std::string text;
            // Kind 4 is packed and kind 1 binary. The type text is rebuilt from the byte length
            // and shows what the bytes can hold: decimal(14,3) takes 8 bytes, 2 x 8 - 1 = 15
            // digits, and is listed as packed(15,3).
            if (kind == 4) {
                codec::DecodePacked(bytes, codec::PackedDigits(length), decimals, text);
                if (types) types->push_back("packed(" + std::to_string(codec::PackedDigits(length)) + "," + std::to_string(decimals) + ")");
            } else if (kind == 1) {
                codec::DecodeBinary(bytes, decimals, length, text);
                if (types) types->push_back("binary" + std::to_string(length));
            }
            hostdb::ExactDecimal value;
            EXPECT_TRUE(hostdb::ParseExactDecimal(text, value)) << text;
            std::string plain;
            hostdb::FormatAtType(value, {31, decimals}, plain);
            values.push_back(plain);
            position += static_cast<size_t>(length);
        }
        return values;
    }
};

TEST_F(ExactArithmeticTest, ArithmeticAndAggregatesAreExactAtDb2ResultTypes) {
    struct Case {
        const char* query;
        std::vector<std::string> values;
        std::vector<std::string> types;
    } cases[] = {
        // decimal(31,2) * integer: decimal(31,2); floating point would give 3703703670370370560.
        {"select A*3 from L/T", {"3703703670370370367.03"}, {"packed(31,2)"}},
        {"select A + Z, A - R, -A from L/T", {"1234567890123456790.51", "1234567890123456788.91", "-1234567890123456789.01"},
         {"packed(31,2)", "packed(31,2)", "packed(31,2)"}},
        // decimal(5,1) * decimal(9,2): decimal(14,3); a literal keeps its own digits.
        {"select Z*R, A*1.5 from L/T", {"0.150", "1851851835185185183.515"}, {"packed(15,3)", "packed(31,3)"}},
        // Division: precision 31, scale 31 - p1 + s1 - s2, truncated.
        {"select A/Q, Z/3 from L/T", {"176366841446208112.71", "0.500000000000000000000000000"},
         {"packed(31,2)", "packed(31,27)"}},
        // Integers stay integers (binary), division truncated toward zero.
        {"select Q*H, Q/2 from L/T where Q = -3", {"29997", "-1"}, {"binary4", "binary4"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> types;
        EXPECT_EQ(Values(c.query, &types), c.values) << c.query;
        EXPECT_EQ(types, c.types) << c.query;
    }
    // SUM and AVG: decimal(31, s) and decimal(31, 31 - p + s); MIN and MAX keep the field's type
    // and compare by value.
    std::vector<std::string> types;
    // The WHERE leaves the records with Q 7 and -3. The sum of A is 1234567890123456789.01 - 0.01,
    // its average keeps 31 - 31 + 2 = 2 decimals, and avg(Q) is 4 / 2.
    EXPECT_EQ(Values("select sum(A), avg(A), min(A), max(A), max(A*2), avg(Q), sum(Q) from L/T where Q <> 1", &types),
              (std::vector<std::string>{"1234567890123456789.00", "617283945061728394.50", "-0.01",
                                        "1234567890123456789.01", "2469135780246913578.02", "2", "4"}));
    EXPECT_EQ(types, (std::vector<std::string>{"packed(31,2)", "packed(31,2)", "packed(31,2)", "packed(31,2)",
                                               "packed(31,2)", "binary4", "binary8"}));
    // Comparisons and order use the exact values.
    ASSERT_EQ(Text("select Q from L/T where A*3 > 3703703670370370367.02 order by A*-1").code, 0);
    Descriptions();
    // Only the first record passes, with ...367.03 against ...367.02. Doubles of this size lie 512
    // apart, so in floating point both sides would be equal and no record would come back.
    EXPECT_EQ(DataUntilEnd().size(), 1u);
}

TEST_F(ExactArithmeticTest, WhatCannotBeExactIsRefusedWithAHostMessage) {
    // This A fills all 29 integer digits of packed(31,2), so A*3 needs a thirtieth, and the Z of 0
    // makes A/Z divide by zero. A*A is too large even for the first record: its square has 37
    // integer digits, and decimal(31,4) leaves room for 27.
    ASSERT_FALSE(host->InsertRows("L/T", {{"99999999999999999999999999999.99", "0", "1", "0", "0"}}));
    struct Case {
        const char* query;
        uint16_t code;
        const char* text;
    } cases[] = {
        {"select A*A from L/T", 0x2001, "The query failed: a result does not fit decimal(31,4)."},
        {"select A*3 from L/T", 0x2001, "The query failed: a result does not fit decimal(31,2)."},
        {"select A*1e2 from L/T", 0x2001, "The query failed: a floating-point value cannot take part in exact decimal arithmetic."},
        {"select abs(A) from L/T", 0x2001,
         "Column 1 of the query is computed in floating point, so its values would not be exact."},
        {"select A % 2 from L/T", 0x2001, "The % operator cannot be used with decimal values; the result would not be exact."},
        {"select A/Z from L/T", 0x2001, "The query failed: division by zero."},
        {"select sum(distinct A) from L/T", 0x2001,
         "AVG of DISTINCT values and SUM of DISTINCT decimal values are not computed exactly."},
    };
    for (const Case& c : cases) {
        StfAnswer answer = Text(c.query);
        if (answer.code == 0) {  // refused while the records are computed
            Descriptions();
            // Records ahead of the failing one may arrive with code 0, so reading goes on to the
            // first other code. If nothing fails, that is the end-of-data code, and the comparison
            // below reports it.
            do {
                answer = Stf(3);
            } while (answer.code == 0);
        }
        EXPECT_EQ(answer.code, c.code) << c.query;
        EXPECT_EQ(answer.data, c.text) << c.query;
    }
}

}  // namespace
}  // namespace vxfrpcs::test
