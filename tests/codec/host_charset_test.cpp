// Host text of single-byte and mixed CCSIDs against known IBM bytes: shift-out and shift-in
// around double-byte runs count in the field's bytes, a text that does not fit whole is refused,
// undefined codes and unbalanced shifts are named, substitution is counted.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "codec/host_charset.h"
#include "codec/code_pages.h"

namespace vxfrpcs::test {
namespace {

using codec::EncodeStatus;
using codec::HostCharset;
using codec::TextFault;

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

// Plain ASCII fields take a byte table, any other text the character loop: every ASCII character
// of every CCSID gets the loop's byte (seen beside a character that only the loop writes), or the
// loop's refusal, and a field of ASCII keeps its padding and its length rule.
TEST(HostCharsetTest, AsciiFieldsGetTheBytesAndRefusalsOfTheCharacterLoop) {
    std::vector<int> ccsids(codec::SupportedCcsids().begin(), codec::SupportedCcsids().end());
    for (int mixed : {290, 930, 939, 1390, 1399, 935, 937, 933, 5026, 5035}) {
        if (HostCharset::For(mixed)) ccsids.push_back(mixed);
    }
    for (int ccsid : ccsids) {
        SCOPED_TRACE(ccsid);
        const HostCharset* charset = HostCharset::For(ccsid);
        ASSERT_NE(charset, nullptr);
        std::string loopOnly;  // a character of the CCSID beyond ASCII
        for (int byte = 0x41; byte < 256 && loopOnly.empty(); ++byte) {
            std::string_view utf8 = charset->Utf8Of(static_cast<uint8_t>(byte));
            uint8_t one[4];
            if (charset->IsDefined(static_cast<uint8_t>(byte)) && utf8.size() > 1 &&
                charset->EncodeField(utf8, one, 1, false, nullptr, nullptr) == EncodeStatus::Ok) {
                loopOnly = utf8;
            }
        }
        if (loopOnly.empty()) loopOnly = "\u3000";  // the double-byte blank of a mixed CCSID
        for (int c = 0; c < 0x80; ++c) {
            SCOPED_TRACE(c);
            const std::string ascii(1, static_cast<char>(c));
            if (c == ' ') continue;  // a trailing blank is padding: below
            std::vector<uint8_t> alone(3, 0), beside(8, 0);
            TextFault aloneFault, besideFault;
            EncodeStatus aloneStatus = charset->EncodeField(ascii + "A", alone.data(), alone.size(), false, nullptr, &aloneFault);
            EncodeStatus besideStatus = charset->EncodeField(ascii + "A" + loopOnly, beside.data(), beside.size(), false,
                                                             nullptr, &besideFault);
            EXPECT_EQ(aloneStatus, besideStatus);
            if (besideStatus == EncodeStatus::Ok) {
                EXPECT_THAT(alone, ::testing::ElementsAre(beside[0], beside[1], 0x40));
            } else {
                EXPECT_EQ(aloneFault.offset, besideFault.offset);
                EXPECT_EQ(aloneFault.character, besideFault.character);
                EXPECT_EQ(aloneFault.character, static_cast<char32_t>(c));
            }
        }
    }
    struct Field {
        const char* text;
        size_t length;
        EncodeStatus status;
        std::vector<uint8_t> bytes;
        size_t faultOffset;
    };
    for (const Field& f : {Field{"", 2, EncodeStatus::Ok, {0x40, 0x40}, 0}, Field{"AB", 2, EncodeStatus::Ok, {0xC1, 0xC2}, 0},
                           Field{"AB   ", 2, EncodeStatus::Ok, {0xC1, 0xC2}, 0}, Field{" A", 3, EncodeStatus::Ok, {0x40, 0xC1, 0x40}, 0},
                           Field{"ABC", 2, EncodeStatus::TooLong, {0x40, 0x40}, 2}}) {
        SCOPED_TRACE(f.text);
        for (int ccsid : {37, 930}) {
            std::vector<uint8_t> out(f.length, 0);
            TextFault fault;
            EXPECT_EQ(HostCharset::For(ccsid)->EncodeField(f.text, out.data(), out.size(), false, nullptr, &fault), f.status);
            EXPECT_EQ(out, f.bytes);
            if (f.status != EncodeStatus::Ok) {
                EXPECT_EQ(fault.offset, f.faultOffset);
            }
        }
    }
}

// What a sent field must be before the host keeps it: each fault named with the offset of the
// byte or pair at fault, so that the refusal can point at it.
TEST(HostCharsetTest, FieldBytesThatWouldNotComeBackAsSentAreNamedWhereTheyStand) {
    using codec::HostTextFault;
    using codec::HostTextProblem;
    struct Case {
        const char* what;
        int ccsid;
        std::vector<uint8_t> bytes;
        HostTextProblem problem;
        size_t offset;
        uint16_t code;
    } cases[] = {
        {"Japanese text and blanks", 930, {0xC1, 0x0E, 0x45, 0x41, 0x0F, 0x40}, HostTextProblem::None, 0, 0},
        {"the double-byte blank", 937, {0x0E, 0x40, 0x40, 0x0F}, HostTextProblem::None, 0, 0},
        {"shift-out without shift-in", 930, {0xC1, 0x0E, 0x45, 0x41}, HostTextProblem::ShiftOutUnclosed, 1, 0x0E},
        {"shift-in without shift-out", 933, {0xC1, 0x0F, 0x40}, HostTextProblem::ShiftInAlone, 1, 0x0F},
        {"a pair cut at the field end", 939, {0xC1, 0x0E, 0x45}, HostTextProblem::PairCut, 2, 0x45},
        {"an odd byte inside a pair", 935, {0x0E, 0x4C, 0xC1, 0xC2, 0x0F}, HostTextProblem::OddByte, 3, 0xC2},
        {"nested shift-out", 930, {0x0E, 0x0E, 0x45, 0x41, 0x0F}, HostTextProblem::NestedShiftOut, 1, 0x0E},
        {"pair 0000", 937, {0x0E, 0x00, 0x00, 0x0F}, HostTextProblem::NotADoubleByteCharacter, 1, 0x0000},
        {"pair FFFF", 930, {0x0E, 0xFF, 0xFF, 0x0F}, HostTextProblem::NotADoubleByteCharacter, 1, 0xFFFF},
        {"an empty run", 930, {0xC1, 0x0E, 0x0F}, HostTextProblem::EmptyRun, 1, 0x0E},
        {"two runs that one run writes", 930, {0x0E, 0x45, 0x41, 0x0F, 0x0E, 0x45, 0x41, 0x0F}, HostTextProblem::RunsJoined, 4,
         0x0E},
        {"a byte 930 lacks (lower case)", 930, {0xC1, 0xEC, 0xC2}, HostTextProblem::NotACharacter, 1, 0xEC},
        {"bytes 875 lacks", 875, {0xE1, 0xEC, 0xFC}, HostTextProblem::NotACharacter, 0, 0xE1},
        {"every byte of 37 is a character", 37, {0x00, 0x0E, 0x3F, 0xFF}, HostTextProblem::None, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostTextFault fault;
        const bool kept = HostCharset::For(c.ccsid)->CheckField(c.bytes.data(), c.bytes.size(), fault);
        EXPECT_EQ(kept, c.problem == HostTextProblem::None);
        EXPECT_EQ(fault.problem, c.problem);
        EXPECT_EQ(fault.offset, c.offset);
        EXPECT_EQ(fault.code, c.code);
    }
}

// Japanese typed on Windows: five characters the Japanese CCSIDs write one way as IBM's own
// characters, which a receive gives back.
TEST(HostCharsetTest, JapaneseWindowsCharactersAreWrittenAsTheCcsidsOwn) {
    struct Case {
        const char* typed;
        uint8_t first, second;
        const char* received;
    } cases[] = {
        {"\uFF5E", 0x43, 0xA1, "\u301C"}, {"\uFF0D", 0x42, 0x60, "\u2212"}, {"\uFFE4", 0x42, 0x6A, "\u00A6"},
        {"\u2015", 0x44, 0x4A, "\u2014"}, {"\u2225", 0x44, 0x7C, "\u2016"},
    };
    for (int ccsid : {930, 939}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(ccsid) + " " + c.typed);
            EXPECT_THAT(Encoded(ccsid, c.typed, 4, EncodeStatus::Ok), ::testing::ElementsAre(0x0E, c.first, c.second, 0x0F));
            const uint8_t bytes[] = {0x0E, c.first, c.second, 0x0F};
            std::string back;
            ASSERT_TRUE(HostCharset::For(ccsid)->DecodeField(bytes, 4, back, false, nullptr, nullptr));
            EXPECT_EQ(back, c.received);
        }
    }
    // Elsewhere they stay characters the CCSID lacks.
    Encoded(937, "\uFF5E", 4, EncodeStatus::Untranslatable);
}

}  // namespace
}  // namespace vxfrpcs::test
