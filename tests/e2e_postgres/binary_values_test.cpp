// The binary forms of every type the engine maps, read into text, against the server's own text of
// the same value: the binary COPY of a select gives what its text COPY gave, awkward values
// (31 digits, negative zero, every scale, each integer's range, dates before Christ and past 9999,
// the infinities) included.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "hostdb/postgres/postgres_binary_values.h"
#include "support/postgres_server.h"

namespace vxfrpcs::test {
namespace {

struct Case {
    std::string type, literal;
};

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"numeric", "0"}, {"numeric", "-0"}, {"numeric(5,2)", "-0.00"}, {"numeric", "0.5"}, {"numeric", "10000"},
        {"numeric", "100000000"}, {"numeric", "0.0001"}, {"numeric", "1e-20"}, {"numeric", "12345.678900"},
        {"numeric(31,10)", "123.45"}, {"numeric(31,0)", "1234567890123456789012345678901"},
        {"numeric(31,0)", "-9999999999999999999999999999999"}, {"numeric", "NaN"}, {"numeric", "Infinity"},
        {"numeric", "-Infinity"}, {"numeric(19,0)", "-9223372036854775808"}, {"numeric(5,2)", "327.67"},
        {"smallint", "-32768"}, {"smallint", "32767"}, {"smallint", "0"}, {"integer", "-2147483648"},
        {"integer", "2147483647"}, {"bigint", "-9223372036854775808"}, {"bigint", "9223372036854775807"},
        {"text", ""}, {"text", "a\tb\\c\nd"}, {"text", "\xC3\xA9t\xC3\xA9"}, {"char(5)", "ab"}, {"varchar(3)", "x "},
        {"bytea", "\\x00ff10"}, {"bytea", ""},
        {"date", "2000-01-01"}, {"date", "1999-12-31"}, {"date", "0001-01-01"}, {"date", "0001-12-31 BC"},
        {"date", "4713-01-01 BC"}, {"date", "5874897-12-31"}, {"date", "1600-02-29"}, {"date", "2400-02-29"},
        {"date", "1900-03-01"}, {"date", "9999-12-31"}, {"date", "10000-01-01"}, {"date", "infinity"},
        {"date", "-infinity"},
        {"time", "00:00:00"}, {"time", "23:59:59.999999"}, {"time", "24:00:00"}, {"time", "12:34:56.5"},
        {"time", "01:02:03.0001"}, {"time(0)", "12:34:56"},
        {"timestamp", "2000-01-01 00:00:00"}, {"timestamp", "1999-12-31 23:59:59.999999"},
        {"timestamp", "0001-01-01 00:00:00 BC"}, {"timestamp", "1970-01-01 00:00:00.5"},
        {"timestamp", "294276-12-31 23:59:59.999999"}, {"timestamp", "4713-11-24 00:00:00 BC"},
        {"timestamp", "2024-02-29 12:00:00.000001"}, {"timestamp(6)", "1583-10-15 01:02:03.25"},
        {"timestamp", "infinity"}, {"timestamp", "-infinity"},
    };
    // Every scale of a 31-digit field at both ends of its range and at its smallest place.
    for (int scale = 0; scale <= 31; ++scale) {
        const std::string type = "numeric(31," + std::to_string(scale) + ")";
        const std::string whole(static_cast<size_t>(31 - scale), '9');
        const std::string places(static_cast<size_t>(scale), '9');
        cases.push_back({type, "-" + (whole.empty() ? "0" : whole) + (scale ? "." + places : "")});
        cases.push_back({type, scale ? "0." + std::string(static_cast<size_t>(scale - 1), '0') + "1" : "1"});
        cases.push_back({type, "-0"});
    }
    return cases;
}

class BinaryValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string conninfo, reason;
        ASSERT_TRUE(PostgresServer(conninfo, reason)) << reason;
        connection_ = PQconnectdb(conninfo.c_str());
        ASSERT_EQ(PQstatus(connection_), CONNECTION_OK) << PQerrorMessage(connection_);
        // The engine's session settings: its text forms are what the binary reading must give.
        PGresult* set = PQexec(connection_, "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; "
                                            "SET bytea_output = 'hex'; SET extra_float_digits = 3");
        ASSERT_EQ(PQresultStatus(set), PGRES_COMMAND_OK) << PQerrorMessage(connection_);
        PQclear(set);
    }
    void TearDown() override {
        if (connection_) PQfinish(connection_);
    }
    PGconn* connection_ = nullptr;
};

TEST_F(BinaryValuesTest, EachTypesBinaryFormReadsAsTheServersText) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.type + " " + c.literal);
        const char* values[] = {c.literal.c_str()};
        const std::string sql = "SELECT $1::" + c.type;
        // The same value in the binary form and in the text form (its type's output, as COPY's text).
        PGresult* binary = PQexecParams(connection_, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 1);
        PGresult* server = PQexecParams(connection_, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
        ASSERT_EQ(PQresultStatus(binary), PGRES_TUPLES_OK) << PQerrorMessage(connection_);
        ASSERT_EQ(PQresultStatus(server), PGRES_TUPLES_OK) << PQerrorMessage(connection_);
        const uint32_t type = PQftype(binary, 0);
        EXPECT_TRUE(hostdb::ReadsBinary(type));
        std::string room;
        std::string_view text;
        EXPECT_TRUE(hostdb::BinaryValueText(type, PQgetvalue(binary, 0, 0), static_cast<size_t>(PQgetlength(binary, 0, 0)),
                                            room, text));
        EXPECT_EQ(std::string(text), std::string(PQgetvalue(server, 0, 0), static_cast<size_t>(PQgetlength(server, 0, 0))));
        PQclear(binary);
        PQclear(server);
    }
}

TEST(BinaryValuesBytesTest, BytesThatAreNoValueOfTheirTypeAreRefused) {
    std::string room;
    std::string_view text;
    const char shortNumeric[] = {0, 1, 0, 0};
    const char groupPastBase[] = {0, 1, 0, 0, 0, 0, 0, 0, 0x27, 0x10};  // one group of 10000
    const char integer[] = {0, 0, 0, 1};
    EXPECT_FALSE(hostdb::BinaryValueText(1700, shortNumeric, sizeof shortNumeric, room, text));
    EXPECT_FALSE(hostdb::BinaryValueText(1700, groupPastBase, sizeof groupPastBase, room, text));
    EXPECT_FALSE(hostdb::BinaryValueText(21, integer, sizeof integer, room, text));  // 4 bytes for a smallint
    EXPECT_FALSE(hostdb::BinaryValueText(1082, integer, 2, room, text));
    EXPECT_FALSE(hostdb::ReadsBinary(700));  // float4 is never read: floating point is refused by name
}

}  // namespace
}  // namespace vxfrpcs::test
