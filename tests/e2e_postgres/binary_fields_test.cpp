// Numbers of the server's binary forms written straight into zoned, packed and binary fields give
// the very bytes of the text path (the server's text, then the stored value's encoding), and are
// left to that path wherever it refuses: every scale of 31 digits, each integer's range, values
// one digit past a field, negative zero and forms the server itself never writes.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "hostdb/postgres/postgres_binary_fields.h"
#include "hostdb/postgres/postgres_binary_values.h"
#include "hostdb/postgres/postgres_server_value.h"
#include "hostdb/record_codec.h"
#include "support/postgres_server.h"

namespace vxfrpcs::test {
namespace {

// Type OIDs from PostgreSQL's pg_type, the same numbers that PQftype reports for a result column.
constexpr uint32_t kNumeric = 1700, kInt2 = 21, kInt4 = 23, kInt8 = 20;

// One value in the server's binary form: the OID of its type, the raw bytes, which may include
// zeros, and a label for the failure trace.
struct BinaryValue {
    uint32_t type;
    std::string bytes, label;
    bool textOnly = false;  // a form left to the text path whatever it writes
};

// Many of the literals sit at an edge: 9999 and 10000 lie on either side of NUMERIC's base-10000
// group, and the two of 19 digits are the ends of bigint.
std::vector<std::string> NumericLiterals() {
    std::vector<std::string> literals = {"0", "-0", "1", "-1", "0.5", "-12.50", "9999", "10000", "-10000.0001",
                                         "99999", "100000", "0.001", "0.0001", "1e-20", "123456789", "1234567890",
                                         "-9223372036854775808", "9223372036854775807", "327.67", "-327.68"};
    // Scale 2 gives minus 29 nines and .99, which fills 31 digits; 0.01, the smallest step; and a
    // 1 in front of 29 nines and .99, which makes 32 digits. At scale 31 no whole digits are left,
    // so the first literal starts with 0.
    for (int scale = 0; scale <= 31; ++scale) {
        const std::string whole(static_cast<size_t>(31 - scale), '9');
        const std::string places(static_cast<size_t>(scale), '9');
        literals.push_back("-" + (whole.empty() ? "0" : whole) + (scale ? "." + places : ""));
        literals.push_back(scale ? "0." + std::string(static_cast<size_t>(scale - 1), '0') + "1" : "1");
        literals.push_back("1" + whole + (scale ? "." + places : ""));  // a digit past 31
    }
    return literals;
}

// Forms of NUMERIC the server does not write but a reader meets: negative zero, a sign word of no
// meaning, groups past the display scale, a zero group in front.
std::vector<BinaryValue> HandMadeNumerics() {
    // Builds a NUMERIC as the binary protocol lays it out, in 16-bit words: group count, weight of
    // the first group, sign, display scale, then the base-10000 groups.
    auto form = [](std::initializer_list<int> words, const std::string& label, bool textOnly = false) {
        std::string bytes;
        // The most significant byte goes first. A negative word keeps its two's complement, so
        // weight -1 becomes FF FF.
        for (int word : words) bytes += {static_cast<char>(word >> 8 & 0xFF), static_cast<char>(word & 0xFF)};
        return BinaryValue{kNumeric, bytes, label, textOnly};
    };
    // Groups and weight make the value: {2, 0, 0, 1, 12, 3456} is 12.3456 with a display scale of
    // one place, and {2, 1, 0, 0, 0, 42} is 0 * 10000 + 42. Sign word 0x4000 is minus, 0xC000 NaN
    // and 0xD000 Infinity.
    return {form({0, 0, 0x4000, 0}, "negative zero"), form({0, 0, 0x4000, 2}, "negative zero, 2 places"),
            form({1, -1, 0x4000, 2}, "-0.00 with its group held"), form({1, 0, 0x1234, 0, 7}, "odd sign word", true),
            form({2, 0, 0, 1, 12, 3456}, "groups past the scale", true), form({2, 1, 0, 0, 0, 42}, "a zero group first"),
            form({1, 0, 0xC000, 0, 1}, "NaN with a group"), form({0, 0, 0xD000, 0}, "Infinity")};
}

// Gives 85 fields: for zoned and for packed, nine mixed sizes and 31 digits at each of 32 scales,
// then three binaries. Odd and even lengths both matter, because an even packed length leaves its
// first half byte without a digit.
std::vector<hostdb::HostField> Fields() {
    std::vector<hostdb::HostField> fields;
    for (auto kind : {hostdb::FieldKind::Zoned, hostdb::FieldKind::Packed}) {
        for (auto [digits, decimals] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {4, 0}, {5, 2}, {9, 0}, {10, 4}, {18, 0},
                                                                         {19, 0}, {30, 15}}) {
            fields.emplace_back("F", kind, digits, decimals);
        }
        for (int scale = 0; scale <= 31; ++scale) fields.emplace_back("F", kind, 31, scale);
    }
    // These have no decimal places, since TakesBinaryDirectly turns down a binary field that has
    // them.
    for (int digits : {4, 9, 18}) fields.emplace_back("F", hostdb::FieldKind::Binary, digits, 0);
    return fields;
}

// The text path: the server's text of the value, read and encoded as a stored value.
bool TextPath(const BinaryValue& value, const hostdb::HostField& field, std::string& bytes) {
    std::string room, hex;
    std::string_view text;
    if (!hostdb::BinaryValueText(value.type, value.bytes.data(), value.bytes.size(), room, text)) return false;
    hostdb::StoredValue stored;
    hostdb::RecordOptions options;
    // The test fills its direct buffer with the same byte, so a byte that only one path writes
    // shows as a difference unless its value is 0x55.
    bytes.assign(hostdb::HostByteLength(field, options.dateTime), '\x55');
    // Both calls return an error that is false on success. EncodeStoredValue needs the value that
    // ServerValue fills in, so it is not run when that fails.
    return !hostdb::ServerValue(field, text.data(), text.size(), hex, stored) &&
           !hostdb::EncodeStoredValue(stored, field, options, reinterpret_cast<uint8_t*>(bytes.data()));
}

// True for a zero NUMERIC with the minus sign, whatever its display scale. With no groups the loop
// does not run and the value counts as zero; other types and unreadable bytes give false.
bool IsNegativeZero(const BinaryValue& value) {
    hostdb::NumericForm form;
    if (value.type != kNumeric || !hostdb::ReadNumericForm(value.bytes.data(), value.bytes.size(), form)) return false;
    bool zero = true;
    for (int i = 0; i < form.count; ++i) zero = zero && hostdb::NumericGroup(form, i) == 0;
    return zero && form.sign == 0x4000;
}

class BinaryFieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string conninfo, reason;
        ASSERT_TRUE(PostgresServer(conninfo, reason)) << reason;
        connection_ = PQconnectdb(conninfo.c_str());
        ASSERT_EQ(PQstatus(connection_), CONNECTION_OK) << PQerrorMessage(connection_);
    }
    void TearDown() override {
        // Null when SetUp stopped before connecting. A connection that failed must be finished
        // too, since libpq still holds memory for it.
        if (connection_) PQfinish(connection_);
    }
    // The server's binary form of the literal as the type.
    BinaryValue Server(const std::string& literal, const std::string& type) {
        const char* values[] = {literal.c_str()};
        // The literal goes as a text parameter, and the last argument asks for the result in
        // binary. The type is part of the SQL because a cast cannot take it as a parameter.
        PGresult* result = PQexecParams(connection_, ("SELECT $1::" + type).c_str(), 1, nullptr, values, nullptr, nullptr, 1);
        EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQerrorMessage(connection_);
        // The length is passed because binary values can hold zero bytes, and the copy is made
        // before PQclear frees the result.
        BinaryValue value{PQftype(result, 0), std::string(PQgetvalue(result, 0, 0), PQgetlength(result, 0, 0)), type + " " + literal};
        PQclear(result);
        return value;
    }
    PGconn* connection_ = nullptr;
};

TEST_F(BinaryFieldsTest, NumbersGoStraightIntoFieldsAsTheTextPathWritesThem) {
    std::vector<BinaryValue> values = HandMadeNumerics();
    for (const std::string& literal : NumericLiterals()) values.push_back(Server(literal, "numeric"));
    // The ends of each integer type, with the first values past the next smaller one, such as
    // 32768 as integer.
    const std::vector<std::pair<const char*, const char*>> integers = {
        {"smallint", "0"}, {"smallint", "-1"}, {"smallint", "32767"}, {"smallint", "-32768"}, {"integer", "32768"},
        {"integer", "-32769"}, {"integer", "2147483647"}, {"integer", "-2147483648"}, {"bigint", "2147483648"},
        {"bigint", "-2147483649"}, {"bigint", "9223372036854775807"}, {"bigint", "-9223372036854775808"}};
    for (const auto& [type, literal] : integers) values.push_back(Server(literal, type));
    for (const BinaryValue& value : values) {
        if (!hostdb::IsBinaryForm(value.type, value.bytes.data(), value.bytes.size())) continue;
        for (const hostdb::HostField& field : Fields()) {
            // Pairs that the direct path does not take are left out here; the choice itself is
            // tested by BinaryFieldsChoiceTest.
            if (!hostdb::TakesBinaryDirectly(value.type, field)) continue;
            SCOPED_TRACE(value.label + " into " + std::to_string(static_cast<int>(field.kind)) + " " +
                         std::to_string(field.length) + "," + std::to_string(field.decimals));
            std::string expected, direct(hostdb::HostByteLength(field, {}), '\x55');
            const bool written = TextPath(value, field, expected);
            const bool straight = hostdb::WriteFieldFromBinary(value.type, field, value.bytes.data(), value.bytes.size(),
                                                              reinterpret_cast<uint8_t*>(direct.data()));
            // Every value the text path writes goes straight, but for a negative zero; none it refuses.
            EXPECT_EQ(straight, written && !IsNegativeZero(value) && !value.textOnly);
            // After a refusal the content of the direct buffer does not matter, so it is not
            // compared.
            if (straight) {
                EXPECT_EQ(direct, expected);
            }
        }
    }
}

// Only the type and the field decide here, so the test needs no value bytes and no server
// connection.
TEST(BinaryFieldsChoiceTest, OnlyNumbersIntoNumericFieldsOfThePreferredSignGoStraight) {
    struct Choice {
        uint32_t type;
        hostdb::HostField field;
        bool straight;
    };
    // The last argument gives the field sign 0xC in place of the default, which is enough to keep
    // it off the direct path.
    hostdb::HostField otherSign("F", hostdb::FieldKind::Zoned, 5, 0, 0xC);
    // Decimal places decide for binary fields: integer goes straight into binary(9,0) but not into
    // binary(9,2). Bigint into packed(19,0) stays on the text path although 19 digits hold its
    // whole range. Type 25 is the server's text.
    const std::vector<Choice> choices = {
        {kNumeric, {"F", hostdb::FieldKind::Zoned, 5, 2}, true},   {kNumeric, {"F", hostdb::FieldKind::Packed, 31, 31}, true},
        {kNumeric, otherSign, false},                              {kNumeric, {"F", hostdb::FieldKind::Binary, 9, 2}, false},
        {kInt4, {"F", hostdb::FieldKind::Binary, 9, 0}, true},     {kInt2, {"F", hostdb::FieldKind::Binary, 4, 0}, true},
        {kInt8, {"F", hostdb::FieldKind::Packed, 19, 0}, false},   {kInt4, {"F", hostdb::FieldKind::Binary, 9, 2}, false},
        {25, {"F", hostdb::FieldKind::Character, 10, 0}, false},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(std::to_string(choice.type) + " " + std::to_string(choice.field.length));
        EXPECT_EQ(hostdb::TakesBinaryDirectly(choice.type, choice.field), choice.straight);
    }
}

}  // namespace
}  // namespace vxfrpcs::test
