// Text values of a select written straight into character fields give the very bytes of the text
// path (the server's text read as a stored value, then encoded), and leave to it every value it
// would refuse or write otherwise: too long, trailing blanks past the field, accents, characters
// without an equivalent, a mixed CCSID's double-byte text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/host_charset.h"
#include "hostdb/postgres/postgres_binary_fields.h"
#include "hostdb/postgres/postgres_server_value.h"
#include "hostdb/record_codec.h"

namespace vxfrpcs::test {
namespace {

constexpr uint32_t kBpchar = 1042, kVarchar = 1043, kText = 25;

struct Case {
    int ccsid;
    uint16_t length;
    std::string text;  // UTF-8, as the server gives it
    bool straight;     // written at once, as the text path writes it
};

TEST(CharacterFieldsTest, TextGoesStraightIntoFieldsAsTheTextPathWritesIt) {
    const std::vector<Case> cases = {
        {37, 5, "ABC", true},         {37, 5, "ABC  ", true},       {37, 3, "ABC", true},
        {37, 2, "ABC", false},        {37, 2, "AB      ", true},    {37, 4, "", true},
        {37, 4, "    ", true},        {37, 6, "a b\tc", true},
        {37, 4, "\xC3\xA9t\xC3\xA9", false},  // five bytes of UTF-8 for four places: the text path counts
        {37, 3, "\xC3\xA9t\xC3\xA9", false},
        {37, 4, "\xE2\x82\xAC", false},        // the euro sign: none in CCSID 37
        {1140, 4, "\xE2\x82\xAC", true},       // CCSID 1140 has it
        {273, 4, "[]{}", true},       {500, 4, "!|", true},         {930, 8, "AB", true},
        {930, 8, "\xE6\x97\xA5\xE6\x9C\xAC", true},  // shift-out, two pairs, shift-in
        {930, 3, "\xE6\x97\xA5\xE6\x9C\xAC", false},
    };
    for (uint32_t type : {kBpchar, kVarchar, kText}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.ccsid) + " " + std::to_string(c.length) + " \"" + c.text + "\"");
            hostdb::HostField field("F", hostdb::FieldKind::Character, c.length, 0);
            ASSERT_TRUE(hostdb::TakesTextDirectly(type, field));
            hostdb::RecordOptions options;
            options.charset = codec::HostCharset::For(c.ccsid);
            ASSERT_NE(options.charset, nullptr);
            std::string expected(c.length, '\x55'), direct(c.length, '\x55');
            std::string bytes;
            hostdb::StoredValue value;
            const bool written = !hostdb::ServerValue(field, c.text.data(), c.text.size(), bytes, value) &&
                                 !hostdb::EncodeStoredValue(value, field, options, reinterpret_cast<uint8_t*>(expected.data()));
            const bool straight = hostdb::WriteCharacterField(c.text, field, options, reinterpret_cast<uint8_t*>(direct.data()));
            EXPECT_EQ(straight, c.straight);
            EXPECT_TRUE(written || !straight);
            if (straight) {
                EXPECT_EQ(direct, expected);
            }
        }
    }
}

TEST(CharacterFieldsTest, OnlyTextColumnsIntoCharacterFieldsGoStraight) {
    EXPECT_TRUE(hostdb::TakesTextDirectly(kBpchar, {"F", hostdb::FieldKind::Character, 10, 0}));
    EXPECT_FALSE(hostdb::TakesTextDirectly(17, {"F", hostdb::FieldKind::Character, 10, 0}));  // bytea
    EXPECT_FALSE(hostdb::TakesTextDirectly(kText, {"F", hostdb::FieldKind::Graphic, 10, 0}));
    EXPECT_FALSE(hostdb::TakesTextDirectly(kText, {"F", hostdb::FieldKind::Date, 0, 0}));
}

}  // namespace
}  // namespace vxfrpcs::test
