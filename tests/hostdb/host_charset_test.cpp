// Host text of single-byte and mixed CCSIDs against known IBM bytes: shift-out and shift-in
// around double-byte runs count in the field's bytes, a text that does not fit whole is refused,
// undefined codes and unbalanced shifts are named, substitution is counted.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "hostdb/host_charset.h"

namespace vxfrpcs::test {
namespace {

using hostdb::EncodeStatus;
using hostdb::HostCharset;
using hostdb::TextFault;

std::vector<uint8_t> Encoded(int ccsid, const std::string& utf8, size_t length, EncodeStatus expected) {
    std::vector<uint8_t> out(length, 0);
    TextFault fault;
    EXPECT_EQ(HostCharset::For(ccsid)->EncodeField(utf8, out.data(), length, false, nullptr, &fault), expected) << utf8;
    return out;
}

TEST(HostCharsetTest, DoubleByteRunsStandBetweenShiftsThatCountInTheLength) {
    const HostCharset* japanese = HostCharset::For(930);
    ASSERT_NE(japanese, nullptr);
    EXPECT_TRUE(japanese->IsMixed());
    // The ideographic space is the double-byte blank 0x4040 in every IBM double-byte set.
    EXPECT_THAT(Encoded(930, "\u3000", 4, EncodeStatus::Ok), ::testing::ElementsAre(0x0E, 0x40, 0x40, 0x0F));
    EXPECT_THAT(Encoded(930, "A\u3000", 6, EncodeStatus::Ok), ::testing::ElementsAre(0xC1, 0x0E, 0x40, 0x40, 0x0F, 0x40));
    // Two double-byte characters take 2 + 2 x 2 bytes: not 5, and never cut inside the run.
    std::vector<uint8_t> two = Encoded(930, "日本", 6, EncodeStatus::Ok);
    EXPECT_EQ(two.front(), 0x0E);
    EXPECT_EQ(two.back(), 0x0F);
    EXPECT_THAT(Encoded(930, "日本", 5, EncodeStatus::TooLong), ::testing::Each(0x40));
    // Trailing blanks are padding and give way; the text itself does not.
    EXPECT_EQ(Encoded(930, "日本   ", 6, EncodeStatus::Ok), two);
    std::string back;
    ASSERT_TRUE(japanese->DecodeField(two.data(), two.size(), back, false, nullptr, nullptr));
    EXPECT_EQ(back, "日本");
    for (int ccsid : {939, 935, 937, 933}) {
        SCOPED_TRACE(ccsid);
        const std::string text = ccsid == 933 ? "한국어" : "中文";
        std::vector<uint8_t> bytes = Encoded(ccsid, text, 20, EncodeStatus::Ok);
        std::string decoded;
        ASSERT_TRUE(HostCharset::For(ccsid)->DecodeField(bytes.data(), bytes.size(), decoded, false, nullptr, nullptr));
        EXPECT_EQ(decoded, text + std::string(20 - 2 - 2 * (ccsid == 933 ? 3 : 2), ' '));
    }
}

TEST(HostCharsetTest, WhatCannotBeTranslatedIsNamedOrCountedAsSubstituted) {
    TextFault fault;
    std::vector<uint8_t> out(8);
    EXPECT_EQ(HostCharset::For(37)->EncodeField("ab€", out.data(), out.size(), false, nullptr, &fault),
              EncodeStatus::Untranslatable);
    EXPECT_EQ(fault.character, U'€');
    EXPECT_EQ(fault.offset, 2u);
    size_t substituted = 0;
    EXPECT_EQ(HostCharset::For(930)->EncodeField("€日€", out.data(), out.size(), true, &substituted, nullptr),
              EncodeStatus::Ok);
    EXPECT_EQ(substituted, 2u);
    EXPECT_EQ(out[0], 0x3F);
    EXPECT_EQ(HostCharset::For(1140)->EncodeField("€", out.data(), 1, false, nullptr, nullptr), EncodeStatus::Ok);
    EXPECT_EQ(out[0], 0x9F);

    struct Broken {
        const char* what;
        std::vector<uint8_t> bytes;
        char32_t named;
    };
    for (const Broken& b : {Broken{"shift-out without shift-in", {0xC1, 0x0E, 0x40, 0x40}, 0x0E},
                            Broken{"a double-byte run cut inside a character", {0x0E, 0x40, 0x40, 0x41, 0x0F}, 0x410F},
                            Broken{"a shift-in alone", {0xC1, 0x0F}, 0x0F}}) {
        SCOPED_TRACE(b.what);
        std::string text;
        EXPECT_FALSE(HostCharset::For(930)->DecodeField(b.bytes.data(), b.bytes.size(), text, false, nullptr, &fault));
        EXPECT_EQ(fault.character, b.named);
    }
    // A single-byte CCSID has no shifts: 0x0E is a control character there.
    uint8_t so = 0x0E;
    std::string control;
    EXPECT_TRUE(HostCharset::For(37)->DecodeField(&so, 1, control, false, nullptr, nullptr));
    EXPECT_EQ(control, "\x0E");
}

}  // namespace
}  // namespace vxfrpcs::test
