// Zoned and packed fields sent as NUMERIC straight from their digits give the very bytes of the
// stored-value path (the field decoded into its stored text, that text written as NUMERIC), and
// leave to that path every field it refuses: every scale of 31 digits, both ends of each field,
// negative zero, each sign nibble, a packed field's spare digit, bad zones and digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/decimal_codec.h"
#include "hostdb/postgres/postgres_binary_copy.h"
#include "hostdb/postgres/postgres_binary_numbers.h"
#include "hostdb/record_codec.h"

namespace vxfrpcs::test {
namespace {

constexpr uint32_t kNumeric = 1700;

std::vector<hostdb::HostField> Fields() {
    std::vector<hostdb::HostField> fields;
    for (auto kind : {hostdb::FieldKind::Zoned, hostdb::FieldKind::Packed}) {
        for (int digits : {1, 2, 4, 5, 8, 9, 12, 30}) {
            for (int decimals : {0, 1, digits / 2, digits}) fields.emplace_back("F", kind, digits, decimals);
        }
        for (int scale = 0; scale <= 31; ++scale) fields.emplace_back("F", kind, 31, scale);
    }
    return fields;
}

// The field's bytes of each awkward value, written by the codec where it fits, and bytes no
// writer makes: other sign nibbles, a negative zero, the spare digit of an even packed field.
std::vector<std::string> Records(const hostdb::HostField& field) {
    const int whole = field.length - field.decimals;
    const std::string nines = std::string(static_cast<size_t>(whole), '9') + (field.decimals ? "." + std::string(field.decimals, '9') : "");
    const std::string smallest = field.decimals ? "0." + std::string(field.decimals - 1, '0') + "1" : "1";
    const std::vector<std::string> texts = {"0", "-0", "1", "-1", nines, "-" + nines, smallest, "-" + smallest, "10000",
                                            "-1234.5", "0.0001", "12345678"};
    const size_t length = hostdb::HostByteLength(field, {});
    std::vector<std::string> records;
    for (const std::string& text : texts) {
        std::string bytes(length, '\0');
        auto* out = reinterpret_cast<uint8_t*>(bytes.data());
        const bool zoned = field.kind == hostdb::FieldKind::Zoned;
        if (zoned ? codec::EncodeZoned(text, field.length, field.decimals, out) : codec::EncodePacked(text, field.length, field.decimals, out)) {
            records.push_back(bytes);
        }
    }
    const size_t count = records.size();
    for (size_t r = 0; r < count; ++r) {
        for (const uint8_t sign : {uint8_t{0xA}, uint8_t{0xB}, uint8_t{0xC}, uint8_t{0xD}, uint8_t{0xE}, uint8_t{0x9}}) {  // 0x9: no sign at all
            std::string bytes = records[r];
            uint8_t& last = reinterpret_cast<uint8_t&>(bytes.back());
            last = field.kind == hostdb::FieldKind::Zoned ? static_cast<uint8_t>(sign << 4 | (last & 0x0F))
                                                          : static_cast<uint8_t>((last & 0xF0) | sign);
            records.push_back(bytes);
        }
    }
    std::string spare(length, '\0');
    spare[0] = field.kind == hostdb::FieldKind::Packed ? '\x90' : '\x4F';  // a digit past the field / a blank zone
    spare.back() = static_cast<char>(field.kind == hostdb::FieldKind::Packed ? 0x0F : 0xF0);
    records.push_back(spare);
    return records;
}

TEST(BinaryNumbersTest, DigitsGoStraightToNumericAsTheStoredTextWouldGo) {
    hostdb::RecordOptions options;
    for (const hostdb::HostField& field : Fields()) {
        ASSERT_TRUE(hostdb::SendsNumericDirectly(field, kNumeric));
        for (const std::string& record : Records(field)) {
            SCOPED_TRACE(std::to_string(static_cast<int>(field.kind)) + " " + std::to_string(field.length) + "," +
                         std::to_string(field.decimals) + " " + codec::DecodeHex(reinterpret_cast<const uint8_t*>(record.data()), record.size()));
            const auto* in = reinterpret_cast<const uint8_t*>(record.data());
            std::vector<char> scratch(hostdb::DecodeScratchLength(field, options.dateTime));
            hostdb::StoredValue value;
            std::string expected = "x", direct = "x";  // what was there before stays
            const bool stored = !hostdb::DecodeStoredValue(in, field, options, scratch.data(), value) &&
                                hostdb::AppendBinaryValue(value, kNumeric, expected);
            const bool straight = hostdb::AppendNumericFromField(in, field, direct);
            EXPECT_EQ(straight, stored);
            EXPECT_EQ(direct, straight ? expected : "x");
        }
    }
}

TEST(BinaryNumbersTest, OnlyDecimalFieldsIntoNumericColumnsGoStraight) {
    EXPECT_TRUE(hostdb::SendsNumericDirectly({"F", hostdb::FieldKind::Packed, 7, 2}, kNumeric));
    EXPECT_FALSE(hostdb::SendsNumericDirectly({"F", hostdb::FieldKind::Zoned, 7, 2}, 23));
    EXPECT_FALSE(hostdb::SendsNumericDirectly({"F", hostdb::FieldKind::Binary, 9, 2}, kNumeric));
    EXPECT_FALSE(hostdb::SendsNumericDirectly({"F", hostdb::FieldKind::Character, 7, 0}, kNumeric));
}

}  // namespace
}  // namespace vxfrpcs::test
