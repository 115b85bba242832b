// Character fields sent as binary COPY text straight from their EBCDIC bytes give the very bytes
// of the stored-value path, and leave to it every field that is not plain ASCII or that it
// refuses: accents, bytes no character, NUL, blanks only, blanks inside, a mixed CCSID's shifts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/decimal_codec.h"
#include "codec/host_charset.h"
#include "hostdb/postgres/postgres_binary_copy.h"
#include "hostdb/postgres/postgres_binary_text.h"
#include "hostdb/record_codec.h"

namespace vxfrpcs::test {
namespace {

constexpr uint32_t kBpchar = 1042, kVarchar = 1043, kText = 25;

struct Field {
    int ccsid;
    std::string bytes;  // EBCDIC
    bool straight;      // plain ASCII the stored-value path keeps
};

TEST(BinaryTextTest, PlainAsciiGoesStraightAsTheStoredTextWouldGo) {
    const std::vector<Field> fields = {
        {37, "\xC1\xC2\xC3\x40\x40", true},           // "ABC" and its padding
        {37, "\x40\x40\x40", true},                   // blanks only: the empty text
        {37, "", true},
        {37, "\xC1\x40\xC2\x40", true},               // a blank inside stays
        {37, "\x81\x5B\x7C\x4A\x40", false},          // "a$@" then U+00A2, not ASCII
        {37, "\xC1\x51\xC2", false},                  // U+00E9
        {37, std::string("\xC1\x00\xC2", 3), false},  // NUL: refused by the stored-value path
        {37, std::string("\xC1\x40\x00", 3), false},  // NUL where the padding starts
        {37, "\xC1\xFF\xC2", false},                  // a byte no character of CCSID 37
        {273, "\xC1\x4A\xC2", false},                 // CCSID 273: 0x4A is U+00C4
        {273, "\xC1\xC2\xF0\xF9\x40", true},
        {500, "\xC1\x4F\xC2", true},                  // CCSID 500: 0x4F is "!"
        {930, "\xC1\xC2\x40", false},                 // a mixed CCSID: its own path
        {930, "\xC1\x0E\x44\x5A\x0F", false},
    };
    for (uint32_t type : {kBpchar, kVarchar, kText}) {
        for (const Field& f : fields) {
            SCOPED_TRACE(std::to_string(f.ccsid) + " " +
                         codec::DecodeHex(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size()));
            hostdb::HostField field("F", hostdb::FieldKind::Character, static_cast<uint16_t>(f.bytes.size()), 0);
            ASSERT_TRUE(hostdb::SendsTextDirectly(field, type));
            hostdb::RecordOptions options;
            options.charset = codec::HostCharset::For(f.ccsid);
            ASSERT_NE(options.charset, nullptr);
            const auto* in = reinterpret_cast<const uint8_t*>(f.bytes.data());
            std::vector<char> scratch(hostdb::DecodeScratchLength(field, options.dateTime));
            hostdb::StoredValue value;
            std::string expected = "x", direct = "x";  // what was there before stays
            const bool stored = !hostdb::DecodeStoredValue(in, field, options, scratch.data(), value) &&
                                hostdb::AppendBinaryValue(value, type, expected);
            const bool straight = hostdb::AppendAsciiFromField(in, f.bytes.size(), options, direct);
            EXPECT_EQ(straight, f.straight);
            EXPECT_EQ(direct, straight ? expected : "x");
            EXPECT_TRUE(stored || !straight);
        }
    }
}

TEST(BinaryTextTest, OnlyCharacterFieldsIntoTextColumnsGoStraight) {
    EXPECT_TRUE(hostdb::SendsTextDirectly({"F", hostdb::FieldKind::Character, 10, 0}, kVarchar));
    EXPECT_FALSE(hostdb::SendsTextDirectly({"F", hostdb::FieldKind::Character, 10, 0}, 17));  // bytea
    EXPECT_FALSE(hostdb::SendsTextDirectly({"F", hostdb::FieldKind::Graphic, 10, 0}, kText));
    EXPECT_FALSE(hostdb::SendsTextDirectly({"F", hostdb::FieldKind::Date, 0, 0}, kText));
}

TEST(BinaryTextTest, PcCharactersAreLeftToTheStoredValuePath) {
    hostdb::RecordOptions options;
    options.charset = codec::HostCharset::For(37);
    codec::CodePageTables tables;
    options.pcCharacters = &tables;
    std::string data;
    const uint8_t ascii[] = {'A', 'B'};
    EXPECT_FALSE(hostdb::AppendAsciiFromField(ascii, sizeof ascii, options, data));
    EXPECT_TRUE(data.empty());
}

}  // namespace
}  // namespace vxfrpcs::test
