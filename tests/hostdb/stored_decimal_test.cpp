// The stored decimal's direct path to host bytes against the codec's general parse: the same
// bytes wherever the direct path takes a text, and the general parse left every other text.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "codec/decimal_codec.h"
#include "hostdb/stored_decimal.h"

namespace vxfrpcs::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The stored text of `digits` digits at `decimals` places: `integer` and `fraction` digits
// as given, the places padded with zeros.
std::string Stored(bool negative, const std::string& integer, const std::string& fraction, int decimals) {
    std::string text = (negative ? "-" : "") + integer;
    if (decimals > 0) text += "." + fraction + std::string(static_cast<size_t>(decimals) - fraction.size(), '0');
    return text;
}

// Every scale 0..31 at the widest precision and at its own: zero, negative zero, the largest
// value, a lone last place, both signs.
std::vector<std::pair<int, int>> Geometries() {
    std::vector<std::pair<int, int>> geometries;
    for (int decimals = 0; decimals <= 31; ++decimals) {
        geometries.push_back({31, decimals});
        if (decimals > 0) geometries.push_back({decimals, decimals});
        if (decimals < 31) geometries.push_back({decimals + 1, decimals});
    }
    geometries.push_back({2, 0});
    geometries.push_back({4, 1});
    return geometries;
}

std::vector<std::string> AwkwardTexts(int digits, int decimals) {
    const std::string nines(static_cast<size_t>(digits - decimals), '9');
    const std::string places(static_cast<size_t>(decimals), '9');
    const std::string lastPlace = decimals > 0 ? std::string(static_cast<size_t>(decimals) - 1, '0') + "1" : "";
    std::vector<std::string> texts;
    for (bool negative : {false, true}) {
        texts.push_back(Stored(negative, "0", "", decimals));
        texts.push_back(Stored(negative, nines.empty() ? "0" : nines, places, decimals));
        texts.push_back(Stored(negative, "0", lastPlace, decimals));
        if (!nines.empty()) texts.push_back(Stored(negative, "1", "", decimals));
        if (!nines.empty()) texts.push_back(Stored(negative, "0" + nines, "5", decimals));  // a leading zero
        texts.push_back(Stored(negative, "1" + nines, "", decimals));                       // one digit too many
        texts.push_back(Stored(negative, "0000" + nines, places, decimals));  // leading zeros past the field's room
        texts.push_back(Stored(negative, "000", "", decimals));
        texts.push_back(Stored(negative, "001" + nines, "", decimals));       // too many behind leading zeros
    }
    return texts;
}

Bytes ZonedOf(std::string_view text, int digits, int decimals, bool direct, bool& done) {
    Bytes out(static_cast<size_t>(digits), 0);
    done = direct ? hostdb::StoredTextToZoned(text, digits, decimals, out.data())
                  : codec::EncodeZoned(text, digits, decimals, out.data());
    return out;
}

Bytes PackedOf(std::string_view text, int digits, int decimals, bool direct, bool& done) {
    Bytes out(static_cast<size_t>(codec::PackedLength(digits)), 0);
    done = direct ? hostdb::StoredTextToPacked(text, digits, decimals, out.data())
                  : codec::EncodePacked(text, digits, decimals, out.data());
    return out;
}

TEST(StoredDecimalTest, ZonedAndPackedBytesAreTheGeneralParsesAtEveryScale) {
    for (auto [digits, decimals] : Geometries()) {
        for (const std::string& text : AwkwardTexts(digits, decimals)) {
            SCOPED_TRACE(text + " as " + std::to_string(digits) + "," + std::to_string(decimals));
            bool direct = false, general = false;
            Bytes zoned = ZonedOf(text, digits, decimals, true, direct);
            Bytes expected = ZonedOf(text, digits, decimals, false, general);
            EXPECT_EQ(direct, general);
            if (direct) {
                EXPECT_EQ(zoned, expected);
            }
            Bytes packed = PackedOf(text, digits, decimals, true, direct);
            expected = PackedOf(text, digits, decimals, false, general);
            EXPECT_EQ(direct, general);
            if (direct) {
                EXPECT_EQ(packed, expected);
            }
        }
    }
}

TEST(StoredDecimalTest, NegativeZeroIsWrittenPositive) {
    uint8_t zoned[3], packed[2];
    ASSERT_TRUE(hostdb::StoredTextToZoned("-0.00", 3, 2, zoned));
    EXPECT_EQ(zoned[2], 0xF0);
    ASSERT_TRUE(hostdb::StoredTextToPacked("-0.00", 3, 2, packed));
    EXPECT_EQ(packed[1], 0x0F);
}

// Texts of another form are left to the general parse, which reads (or refuses) them as before.
TEST(StoredDecimalTest, OtherFormsAreLeftToTheGeneralParse) {
    uint8_t out[16];
    for (const char* text : {"", "+1.00", " 1.00", "1.00 ", "1.0", "1.000", "1", ".50", "-.50", "1.", "1,00", "1.00-",
                             "1e2", "--1.00", "1.0a", "-", ".", "-.", "..00", "1..0", "-1.0.",
                             "1.0-", "a1.00", "1.00a", "1-.00", "0.-0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(hostdb::StoredTextToZoned(text, 5, 2, out));
        EXPECT_FALSE(hostdb::StoredTextToPacked(text, 5, 2, out));
        EXPECT_FALSE(hostdb::StoredTextToBinary(text, 2, 4, out));
    }
    EXPECT_FALSE(hostdb::StoredTextToZoned("1000.00", 5, 2, out));  // too wide: the general parse refuses it
    EXPECT_FALSE(hostdb::StoredTextToPacked("1000.00", 5, 2, out));
}

TEST(StoredDecimalTest, BinaryBytesAreTheGeneralParsesOverEachRange) {
    struct Case {
        const char* text;
        int decimals;
        int length;
    };
    const Case cases[] = {
        {"327.67", 2, 2},  {"-327.68", 2, 2}, {"327.68", 2, 2}, {"-327.69", 2, 2}, {"-0.00", 2, 2},
        {"21474836.47", 2, 4}, {"-21474836.48", 2, 4}, {"21474836.48", 2, 4}, {"0.01", 2, 4},
        {"92233720368547758.07", 2, 8}, {"-92233720368547758.08", 2, 8}, {"9999999999999999.99", 2, 8},
        {"-0.999999999999999999", 18, 8}, {"9.223372036854775807", 18, 8}, {"0", 0, 2}, {"-32768", 0, 2},
        {"32768", 0, 2}, {"-9223372036854775808", 0, 8}, {"999999999999999999", 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t direct[8] = {}, general[8] = {};
        const bool generalDone = codec::EncodeBinary(c.text, c.decimals, c.length, general);
        if (hostdb::StoredTextToBinary(c.text, c.decimals, c.length, direct)) {
            EXPECT_TRUE(generalDone);
            EXPECT_EQ(Bytes(direct, direct + c.length), Bytes(general, general + c.length));
        }
    }
    uint8_t out[8];
    EXPECT_TRUE(hostdb::StoredTextToBinary("-327.68", 2, 2, out));  // the direct path takes the range's ends
    EXPECT_FALSE(hostdb::StoredTextToBinary("327.68", 2, 2, out));
}

}  // namespace
}  // namespace vxfrpcs::test
