// The ten numeric conversions, called through the transform module's lookup as the library binds
// them: text forms of host zoned and packed data, the text they accept and refuse, binary, hex,
// the DOS forms, decimal data errors, and round trips over every length.
#include <gmock/gmock.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codec/decimal_codec.h"
#include "pcsupport/pcsupport_modules.h"

namespace vxfrpcs::test {
namespace {

// Proc is picked by the caller and the cast cannot check it, so the type given must match the real
// signature of the procedure registered under that name. A name the lookup does not know is
// recorded as a failure that shows the name, rather than stopping the program.
template <typename Proc>
Proc Bound(const char* name) {
    ProcAddress address = pcsupport::LookupTransformProcedure(name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Proc>(address);
}

// These pointers are filled while the program's static objects are initialised, not inside a test,
// so the lookup has to work without any set-up from a fixture. The tests below share them and do
// not change them.
const auto zonedToAscii = Bound<DecimalToTextProc>(procname::kZonedToAscii);
const auto packedToAscii = Bound<DecimalToTextProc>(procname::kPackedToAscii);
const auto asciiToZoned = Bound<TextToDecimalProc>(procname::kAsciiToZoned);
const auto asciiToPacked = Bound<TextToDecimalProc>(procname::kAsciiToPacked);
const auto asciiToHex = Bound<TextToHexProc>(procname::kAsciiToHex);
const auto ascii11ToBin4 = Bound<TextToBinaryProc>(procname::kAscii11ToBin4);
const auto zonedToDos = Bound<HostToDosProc>(procname::kZonedToDos);
const auto packedToDos = Bound<HostToDosProc>(procname::kPackedToDos);
const auto dosToZoned = Bound<DosToHostProc>(procname::kDosToZoned);
const auto dosToPacked = Bound<DosToHostProc>(procname::kDosToPacked);
// The bound procedures take a window as their first argument. These tests only pass the value
// through and expect nothing from it.
constexpr Window kOwner = 0x22;

// "F0 D5" -> the two bytes.
std::string Bytes(const std::string& hex) {
    // Each step covers three characters, two hex digits and one separator. The test on i + 1 lets
    // the last pair stand without a separator and also accepts one: "F0 D5" and "F0 D5 " both give
    // two bytes. An empty text gives an empty string. The separator itself is not looked at.
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 3) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// The kind also decides what a length in bytes means: 3 bytes hold 3 digits when zoned but 5 when
// packed, because the last packed nibble is the sign.
enum class Kind { kZoned, kPacked };

// Both selectors let one test body serve zoned and packed data, since the two procedures for each
// direction share a signature.
DecimalToTextProc ToText(Kind kind) { return kind == Kind::kZoned ? zonedToAscii : packedToAscii; }
TextToDecimalProc ToHost(Kind kind) { return kind == Kind::kZoned ? asciiToZoned : asciiToPacked; }

// Host data -> text form. The length argument is the field's length in bytes, as the library
// passes the description's length byte: the digit count for zoned, 2L-1 digits for packed.
struct ToTextCase {
    const char* what;
    Kind kind;
    const char* host;
    uint16_t length;
    uint16_t decimals;
    const char* text;
    // 0 for good data, 1 both for a decimal data error and for a field that cannot exist. The two
    // failures differ only in the text: zeros at full width for the first, an empty string for the
    // second.
    uint16_t result;
};

class HostToTextTest : public ::testing::TestWithParam<ToTextCase> {};

// The longest text here takes 34 bytes: a sign, 31 digits, a decimal point and the zero byte.
// Filling the 40 bytes with '#' first means a missing zero byte shows up as stray characters in
// the comparison, and the empty results prove that the zero byte was really written.
TEST_P(HostToTextTest, WritesTheTextForm) {
    const ToTextCase& c = GetParam();
    std::string host = Bytes(c.host);
    char text[40];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(ToText(c.kind)(kOwner, text, host.data(), c.length, c.decimals), c.result) << c.what;
    EXPECT_STREQ(text, c.text) << c.what;
}

// The text has a fixed width: one sign position, all the digits, and a point when there are
// decimals. So zoned 7,2 gives "-00012.50", 1 + 5 + 1 + 2 characters. Signs B and D read as minus,
// A, C and F as plus, and a negative zero loses its minus. A data error keeps that width, as in "
// 00.0" for 3,1. The limit is 31 digits, so 17 packed bytes, which would be 33 digits, are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostToTextTest,
    ::testing::Values(
        ToTextCase{"zoned 7,2 -12.50", Kind::kZoned, "F0 F0 F0 F1 F2 F5 D0", 7, 2, "-00012.50", 0},
        ToTextCase{"zoned C sign", Kind::kZoned, "F1 F2 C3", 3, 0, " 123", 0},
        ToTextCase{"zoned B sign", Kind::kZoned, "F4 B2", 2, 0, "-42", 0},
        ToTextCase{"zoned all decimals", Kind::kZoned, "F0 F5", 2, 2, " .05", 0},
        ToTextCase{"zoned negative zero", Kind::kZoned, "F0 D0", 2, 0, " 00", 0},
        ToTextCase{"zoned 31 digits", Kind::kZoned,
                   "F9 F8 F7 F6 F5 F4 F3 F2 F1 F0 F9 F8 F7 F6 F5 F4 F3 F2 F1 F0 F9 F8 F7 F6 F5 F4 "
                   "F3 F2 F1 F0 D9",
                   31, 5, "-98765432109876543210987654.32109", 0},
        ToTextCase{"packed 3 bytes -123.45", Kind::kPacked, "12 34 5D", 3, 2, "-123.45", 0},
        ToTextCase{"packed 4 bytes 0.03", Kind::kPacked, "00 00 00 3C", 4, 2, " 00000.03", 0},
        ToTextCase{"packed F sign", Kind::kPacked, "12 3F", 2, 0, " 123", 0},
        ToTextCase{"packed B sign", Kind::kPacked, "12 3B", 2, 1, "-12.3", 0},
        ToTextCase{"packed A and E signs", Kind::kPacked, "00 1A", 2, 0, " 001", 0},
        ToTextCase{"packed 16 bytes", Kind::kPacked,
                   "12 34 56 78 90 12 34 56 78 90 12 34 56 78 90 1D", 16, 10,
                   "-123456789012345678901.2345678901", 0},
        // Decimal data errors: zeros, sign blank, result 1.
        ToTextCase{"zoned digit nibble A", Kind::kZoned, "F1 FA C3", 3, 1, " 00.0", 1},
        ToTextCase{"zoned zone not F", Kind::kZoned, "C1 F2", 2, 0, " 00", 1},
        ToTextCase{"zoned sign zone 3", Kind::kZoned, "F1 32", 2, 0, " 00", 1},
        ToTextCase{"zoned blanks", Kind::kZoned, "40 40 40", 3, 0, " 000", 1},
        ToTextCase{"packed digit nibble C", Kind::kPacked, "1C 3D", 2, 0, " 000", 1},
        ToTextCase{"packed sign nibble 5", Kind::kPacked, "12 35", 2, 0, " 000", 1},
        // Fields that cannot exist: nothing but the zero byte.
        ToTextCase{"zoned 32 digits", Kind::kZoned, "F1", 32, 0, "", 1},
        ToTextCase{"zoned no digits", Kind::kZoned, "F1", 0, 0, "", 1},
        ToTextCase{"packed 17 bytes", Kind::kPacked, "1C", 17, 0, "", 1},
        ToTextCase{"decimals above digits", Kind::kPacked, "00 1C", 2, 4, "", 1}));

// Text -> host data: accepted texts with their bytes, refused texts with nothing written.
struct ToHostCase {
    const char* what;
    Kind kind;
    const char* text;
    uint16_t length;
    uint16_t decimals;
    const char* host;  // null: refused
};

class TextToHostTest : public ::testing::TestWithParam<ToHostCase> {};

// A refusal must leave the whole output alone, so the test looks at the bytes as well as the
// result: a conversion that wrote some digits before it found the bad character would fail here.
TEST_P(TextToHostTest, AcceptsOrRefuses) {
    const ToHostCase& c = GetParam();
    // The extra byte is a guard behind the field. It must still be 0x77 after a success, which
    // catches a conversion that writes a terminator or one byte too many. With length 0 the guard
    // is all there is.
    std::string out(c.length + 1, '\x77');
    uint16_t result = ToHost(c.kind)(kOwner, out.data(), c.text, c.length, c.decimals);
    if (c.host) {
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(out, Bytes(c.host) + '\x77') << c.what;
    } else {
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(out, std::string(out.size(), '\x77')) << c.what;
    }
}

// The text is read only up to the field's text width. For 5,2 that is 7 characters, so "
// 12.50999" is taken as "  12.50" and accepted, while "12.505" has 6 characters, is read in full
// and fails on its third decimal. Places beyond the scale are allowed when they are zero, as in
// "1.500", and leading zeros do not count as digits. Blanks may only lead or trail, and one sign
// may stand at either end.
INSTANTIATE_TEST_SUITE_P(
    Zoned, TextToHostTest,
    ::testing::Values(
        ToHostCase{"as the send aligns it", Kind::kZoned, "  12.50", 5, 2, "F0 F1 F2 F5 F0"},
        ToHostCase{"the text form itself", Kind::kZoned, "-012.50", 5, 2, "F0 F1 F2 F5 D0"},
        ToHostCase{"leading minus", Kind::kZoned, "-12.5", 5, 2, "F0 F1 F2 F5 D0"},
        ToHostCase{"trailing minus", Kind::kZoned, "12.5-", 5, 2, "F0 F1 F2 F5 D0"},
        ToHostCase{"plus sign", Kind::kZoned, " +12.5", 5, 2, "F0 F1 F2 F5 F0"},
        ToHostCase{"comma as decimal", Kind::kZoned, "12,50", 5, 2, "F0 F1 F2 F5 F0"},
        ToHostCase{"no decimal character", Kind::kZoned, "7", 5, 2, "F0 F0 F7 F0 F0"},
        ToHostCase{"decimals only", Kind::kZoned, "-.05", 5, 2, "F0 F0 F0 F0 D5"},
        ToHostCase{"extra zero places", Kind::kZoned, "1.500", 5, 2, "F0 F0 F1 F5 F0"},
        ToHostCase{"leading zeros do not count", Kind::kZoned, "0123", 3, 0, "F1 F2 F3"},
        ToHostCase{"empty is zero", Kind::kZoned, "", 3, 0, "F0 F0 F0"},
        ToHostCase{"blanks are zero", Kind::kZoned, "    ", 3, 0, "F0 F0 F0"},
        ToHostCase{"zero of the blank text", Kind::kZoned, "    .00", 5, 2, "F0 F0 F0 F0 F0"},
        ToHostCase{"minus zero", Kind::kZoned, "-0", 2, 0, "F0 F0"},
        ToHostCase{"read to the field's width", Kind::kZoned, "  12.50999", 5, 2, "F0 F1 F2 F5 F0"},
        ToHostCase{"too many digits", Kind::kZoned, "1234.5", 5, 2, nullptr},
        ToHostCase{"too many decimals", Kind::kZoned, "12.505", 5, 2, nullptr},
        ToHostCase{"integer in an all-decimal field", Kind::kZoned, "1.5", 2, 2, nullptr},
        ToHostCase{"two signs", Kind::kZoned, "--12", 5, 2, nullptr},
        ToHostCase{"signs both ends", Kind::kZoned, "-12-", 5, 2, nullptr},
        ToHostCase{"plus and minus", Kind::kZoned, "+-12", 5, 2, nullptr},
        ToHostCase{"sign inside", Kind::kZoned, "1-2", 5, 2, nullptr},
        ToHostCase{"blank after the sign", Kind::kZoned, "- 12", 5, 2, nullptr},
        ToHostCase{"blank inside", Kind::kZoned, "1 2", 5, 2, nullptr},
        ToHostCase{"letter", Kind::kZoned, "12a", 5, 2, nullptr},
        ToHostCase{"two decimal characters", Kind::kZoned, "1.2,3", 5, 2, nullptr},
        ToHostCase{"decimal character alone", Kind::kZoned, "  .", 5, 2, nullptr},
        ToHostCase{"sign alone", Kind::kZoned, "-", 5, 2, nullptr},
        ToHostCase{"decimals above digits", Kind::kZoned, "1", 2, 3, nullptr}));

// Plus is written with sign nibble F and minus with D, so a field read with sign C does not come
// back with C. The decimals argument is unsigned, so a count of -1 arrives as 0xFFFF and has to be
// refused like any other count above the digits.
INSTANTIATE_TEST_SUITE_P(
    Packed, TextToHostTest,
    ::testing::Values(
        ToHostCase{"negative", Kind::kPacked, "-123.45", 3, 2, "12 34 5D"},
        ToHostCase{"positive", Kind::kPacked, "123.45", 3, 2, "12 34 5F"},
        ToHostCase{"seven digits", Kind::kPacked, "-9999999", 4, 0, "99 99 99 9D"},
        ToHostCase{"one byte", Kind::kPacked, "7", 1, 0, "7F"},
        ToHostCase{"blanks are zero", Kind::kPacked, "      ", 3, 0, "00 00 0F"},
        ToHostCase{"too many digits", Kind::kPacked, "1234.5", 3, 2, nullptr},
        ToHostCase{"too many decimals", Kind::kPacked, "0.001", 3, 2, nullptr},
        // The send retries lower decimal counts down to -1; none may change the scale silently.
        ToHostCase{"decimals -1", Kind::kPacked, "123", 3, 0xFFFF, nullptr},
        ToHostCase{"no bytes", Kind::kPacked, "1", 0, 0, nullptr},
        ToHostCase{"17 bytes", Kind::kPacked, "1", 17, 0, nullptr}));

struct BinaryCase {
    const char* text;
    const char* host;  // null: refused
};

// The host bytes are two's complement, highest byte first: -150 is FF FF FF 6A, since 256 - 150 is
// 106, or 6A. The range is not symmetric, so 2147483648 is refused while -2147483648 is accepted.
// Empty text counts as zero, and a decimal comma is refused because this call has no scale.
TEST(BinaryConversionTest, TextToFourBytesBigEndian) {
    const BinaryCase cases[] = {
        {"2147483647", "7F FF FF FF"}, {"-2147483648", "80 00 00 00"}, {"-1", "FF FF FF FF"},
        {"    -150", "FF FF FF 6A"},   {"150-", "FF FF FF 6A"},        {"", "00 00 00 00"},
        {"00000000001", "00 00 00 01"}, {"2147483648", nullptr},       {"-2147483649", nullptr},
        {"99999999999", nullptr},      {"12a", nullptr},               {"1,5", nullptr},
        {"--1", nullptr}};
    for (const BinaryCase& c : cases) {
        // Filled with a value that no accepted case produces, so a refused text can be shown to
        // have left all four bytes as they were.
        char out[4] = {'\x77', '\x77', '\x77', '\x77'};
        uint16_t result = ascii11ToBin4(kOwner, out, c.text);
        if (c.host) {
            EXPECT_EQ(result, 0) << c.text;
            EXPECT_EQ(std::string(out, 4), Bytes(c.host)) << c.text;
        } else {
            EXPECT_EQ(result, 1) << c.text;
            EXPECT_EQ(std::string(out, 4), "\x77\x77\x77\x77") << c.text;
        }
    }
}

// The number is multiplied by ten to the power of the decimals and must then be a whole number in
// range. "1.5" at 2 decimals is stored as 150, and "-21474836.48" becomes -2147483648, the lowest
// word. The same digits without the minus are one too high and are refused.
TEST(BinaryConversionTest, DecimalsScaleTheInteger) {
    uint8_t out[4];
    ASSERT_TRUE(codec::EncodeBinary("1.5", 2, 4, out));
    EXPECT_THAT(out, ::testing::ElementsAre(0, 0, 0, 150));
    ASSERT_TRUE(codec::EncodeBinary("-21474836.48", 2, 4, out));
    EXPECT_THAT(out, ::testing::ElementsAre(0x80, 0, 0, 0));
    EXPECT_FALSE(codec::EncodeBinary("21474836.48", 2, 4, out));
    EXPECT_FALSE(codec::EncodeBinary("1.555", 2, 4, out));
    std::string text;
    // The bytes are -5, so 2 decimals give -0.05. The decoder writes its full width of leading
    // zeros. It refuses 19 decimals and a length of 3 bytes.
    const uint8_t minusFive[4] = {0xFF, 0xFF, 0xFF, 0xFB};
    ASSERT_TRUE(codec::DecodeBinary(minusFive, 2, 4, text));
    EXPECT_EQ(text, "-00000000000000000.05");
    EXPECT_FALSE(codec::DecodeBinary(minusFive, 19, 4, text));
    EXPECT_FALSE(codec::DecodeBinary(minusFive, 2, 3, text));
}

// Halfword, word and doubleword at the edges of their ranges, each way and back.
TEST(BinaryConversionTest, EveryLengthAtItsExtremes) {
    struct Case {
        const char* text;
        int decimals;
        int length;
        const char* host;  // null: refused
    } cases[] = {
        {"32767", 0, 2, "7F FF"},
        {"-32768", 0, 2, "80 00"},
        {"327.67", 2, 2, "7F FF"},
        {"-327.68", 2, 2, "80 00"},
        {"32768", 0, 2, nullptr},
        {"-32769", 0, 2, nullptr},
        {"2147483647", 0, 4, "7F FF FF FF"},
        {"-21474836.48", 2, 4, "80 00 00 00"},
        {"9223372036854775807", 0, 8, "7F FF FF FF FF FF FF FF"},
        {"-9223372036854775808", 0, 8, "80 00 00 00 00 00 00 00"},
        {"-92233720368547758.08", 2, 8, "80 00 00 00 00 00 00 00"},
        {"999999999999999999", 0, 8, "0D E0 B6 B3 A7 63 FF FF"},
        {"9223372036854775808", 0, 8, nullptr},
        {"1", 0, 3, nullptr},
    };
    for (const Case& c : cases) {
        // Eight bytes hold the longest field. Shorter ones use only the first bytes, which is why
        // the comparison below takes just c.length of them.
        uint8_t out[8] = {};
        bool done = codec::EncodeBinary(c.text, c.decimals, c.length, out);
        if (!c.host) {
            EXPECT_FALSE(done) << c.text;
            // A refused value has no bytes to decode, so the way back is skipped.
            continue;
        }
        ASSERT_TRUE(done) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(c.length)), Bytes(c.host)) << c.text;
        std::string text;
        ASSERT_TRUE(codec::DecodeBinary(out, c.decimals, c.length, text)) << c.text;
        // The decoded text is padded with zeros and the given one is not, so the strings cannot be
        // compared directly. Parsing both at the same scale reduces them to digits and a sign.
        // Room for 19 digits is needed because 9223372036854775807 has that many.
        codec::ScaledDigits back;
        codec::ScaledDigits given;
        ASSERT_TRUE(codec::ParseDecimalText(text, 19, c.decimals, back)) << text;
        ASSERT_TRUE(codec::ParseDecimalText(c.text, 19, c.decimals, given)) << c.text;
        EXPECT_EQ(back.digits, given.digits) << c.text;
        EXPECT_EQ(back.negative, given.negative) << c.text;
    }
}

// A stored integer is written without its text: the bytes and the refusals of its digits.
TEST(BinaryConversionTest, AnIntegerGetsTheBytesAndRefusalsOfItsDigits) {
    const int64_t most = std::numeric_limits<int64_t>::max();
    const int64_t least = std::numeric_limits<int64_t>::min();
    // The length 3 is there for its refusal: both encoders must turn it down for every number. The
    // numbers sit on and just outside the halfword and word limits, so 32768 has to fail in 2
    // bytes and pass in 4 by either way.
    for (int length : {2, 4, 8, 3}) {
        for (int64_t number : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{255}, int64_t{-256}, int64_t{32767},
                               int64_t{32768}, int64_t{-32768}, int64_t{-32769}, int64_t{2147483647},
                               int64_t{2147483648}, int64_t{-2147483648}, int64_t{-2147483649}, most, least,
                               most - 1, least + 1}) {
            SCOPED_TRACE(std::to_string(length) + " bytes, " + std::to_string(number));
            // Both buffers start as zeros and are compared over all 8 bytes, not just the length
            // in use. A byte written past the field by one encoder and not by the other is
            // therefore noticed too.
            uint8_t fromText[8] = {}, fromInteger[8] = {};
            const bool text = codec::EncodeBinary(std::to_string(number), 0, length, fromText);
            EXPECT_EQ(codec::EncodeBinaryInteger(number, length, fromInteger), text);
            if (text) {
                EXPECT_EQ(std::memcmp(fromText, fromInteger, sizeof fromText), 0);
            }
        }
    }
}

// Only the first two characters per byte are read, so "05AF99" into 2 bytes gives 05 AF and the
// rest is ignored, while "05A" is too short. "05 F" starts with a good pair and is still refused
// with the output untouched, so the first byte must not be written before the whole text has
// proved good.
TEST(HexConversionTest, ExactlyTwoDigitsPerByte) {
    struct HexCase {
        const char* text;
        uint16_t length;
        const char* host;
    };
    const HexCase cases[] = {{"05AF", 2, "05 AF"},  {"05af", 2, "05 AF"},     {"00FF10", 3, "00 FF 10"},
                             {"05AF99", 2, "05 AF"}, {"05A", 2, nullptr},      {"05 F", 2, nullptr},
                             {"0G00", 2, nullptr},   {"    ", 2, nullptr},     {"-5AF", 2, nullptr}};
    for (const HexCase& c : cases) {
        std::string out(c.length, '\x77');
        uint16_t result = asciiToHex(kOwner, out.data(), c.text, c.length);
        EXPECT_EQ(result, c.host ? 0 : 1) << c.text;
        EXPECT_EQ(out, c.host ? Bytes(c.host) : std::string(c.length, '\x77')) << c.text;
    }
}

// The host system declares packed fields by precision; an even precision leaves the first
// nibble unused, and it must stay 0.
TEST(PackedPrecisionTest, EvenPrecisionKeepsTheFirstNibbleZero) {
    // Six digits and a sign are 7 nibbles, so 4 bytes have one to spare at the front: -1234.56
    // becomes 01 23 45 6D.
    uint8_t out[4] = {};
    ASSERT_TRUE(codec::EncodePacked("-1234.56", 6, 2, out));
    EXPECT_THAT(out, ::testing::ElementsAre(0x01, 0x23, 0x45, 0x6D));
    EXPECT_FALSE(codec::EncodePacked("12345.67", 6, 2, out));  // 7 digits, room for 6
    std::string text;
    // This decodes the bytes of the first encoding, so it also relies on the refused call in
    // between having left them unchanged.
    ASSERT_TRUE(codec::DecodePacked(out, 6, 2, text));
    EXPECT_EQ(text, "-1234.56");
    // The same 4 bytes would be a good seven-digit number. At precision 6 the leading 1 makes them
    // a data error, answered with zeros at the width of 6,2.
    const uint8_t sevenDigits[4] = {0x12, 0x34, 0x56, 0x7C};
    EXPECT_FALSE(codec::DecodePacked(sevenDigits, 6, 2, text));
    EXPECT_EQ(text, " 0000.00");
}

// DOS forms: host zoned <-> PC zoned digits, packed unchanged.
struct DosCase {
    const char* what;
    Kind kind;
    const char* host;
    const char* dos;
    // Applies to the way to DOS only. The way back is expected to succeed for each case in the
    // table.
    uint16_t toDosResult;
};

// A zoned digit gets zone 3 in the DOS form, and a negative last digit gets zone B: D5 becomes B5.
// The different host signs for plus all end as zone 3, so the original sign zone cannot be
// recovered on the way back.
TEST(DosFormTest, ConvertsBothWays) {
    const DosCase cases[] = {
        {"zoned positive", Kind::kZoned, "F1 F2 F3", "31 32 33", 0},
        {"zoned C sign", Kind::kZoned, "F1 F2 C3", "31 32 33", 0},
        {"zoned negative", Kind::kZoned, "F1 F2 D5", "31 32 B5", 0},
        {"zoned B sign", Kind::kZoned, "F0 B7", "30 B7", 0},
        {"packed", Kind::kPacked, "12 34 5D", "12 34 5D", 0},
    };
    for (const DosCase& c : cases) {
        std::string host = Bytes(c.host);
        std::string dos(host.size(), '\0');
        HostToDosProc toDos = c.kind == Kind::kZoned ? zonedToDos : packedToDos;
        DosToHostProc toHost = c.kind == Kind::kZoned ? dosToZoned : dosToPacked;
        auto length = static_cast<uint16_t>(host.size());
        EXPECT_EQ(toDos(kOwner, dos.data(), host.data(), length), c.toDosResult) << c.what;
        EXPECT_EQ(dos, Bytes(c.dos)) << c.what;
        std::string back(host.size(), '\0');
        EXPECT_EQ(toHost(kOwner, back.data(), dos.data(), length), 0) << c.what;
        std::string canonical = host;  // written back with the F and D zones
        // The expected sign follows from the DOS byte just made: zone B asks for D, any other for
        // F. So C3 is expected back as F3 and B7 as D7, while D5 returns unchanged. The mask with
        // 0xF0 works even where char is signed, as it drops the extended upper bits.
        if (c.kind == Kind::kZoned) {
            canonical.back() = static_cast<char>((dos.back() & 0xF0) == 0xB0 ? (host.back() & 0x0F) | 0xD0
                                                                             : (host.back() & 0x0F) | 0xF0);
        }
        EXPECT_EQ(back, canonical) << c.what;
    }
}

// For zoned data a bad byte becomes a zero digit and the others are still converted, with 1 as the
// result: F1 FA F3 gives 31 30 33. In "1A3" the letter has a valid low nibble, 1, but the wrong
// zone, and so it also becomes zero.
TEST(DosFormTest, BadDataIsReportedAndNothingIsLostForPacked) {
    std::string dos(3, '\0');
    EXPECT_EQ(zonedToDos(kOwner, dos.data(), Bytes("F1 FA F3 ").data(), 3), 1);
    EXPECT_EQ(dos, Bytes("31 30 33 "));
    EXPECT_EQ(dosToZoned(kOwner, dos.data(), "1A3", 3), 1);
    EXPECT_EQ(dos, Bytes("F1 F0 F3 "));
    EXPECT_EQ(packedToDos(kOwner, dos.data(), Bytes("12 3A 45 ").data(), 3), 1);
    EXPECT_EQ(dos, Bytes("12 3A 45 "));  // copied all the same
}

// Round trips: every zoned length 1..31 and packed length 1..16, at several scales including
// none and all-decimal, for the largest values of both signs and a mixed pattern.
struct Field {
    Kind kind;
    uint16_t length;
    uint16_t decimals;
    // Tests size their digit patterns by this count and not by the length, which would be right
    // only for zoned fields.
    int Digits() const { return kind == Kind::kZoned ? length : codec::PackedDigits(length); }
};

std::vector<Field> EveryField() {
    std::vector<Field> fields;
    auto add = [&](Kind kind, uint16_t length, int digits) {
        // For 5 digits the scales are 0, 1, 2, 4 and 5. Short fields may get the same scale more
        // than once, which only repeats a check. A one-digit field is left with scale 0 alone.
        for (int decimals : {0, 1, digits / 2, digits - 1, digits}) {
            if (decimals < 0 || (decimals == 1 && digits == 1)) continue;
            fields.push_back({kind, length, static_cast<uint16_t>(decimals)});
        }
    };
    for (uint16_t length = 1; length <= 31; ++length) add(Kind::kZoned, length, length);
    for (uint16_t length = 1; length <= 16; ++length) add(Kind::kPacked, length, 2 * length - 1);
    return fields;
}

// A number text in the loose form a PC file holds: "-123.45".
std::string NumberText(bool negative, const std::string& digits, int decimals) {
    // The digits are split from the right: "12345" with 2 decimals is "123" and ".45", and with 5
    // decimals it is just ".12345". The decimals must not exceed the number of digits, or the
    // unsigned subtraction would wrap.
    std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    std::string text = negative ? "-" : "";
    text += whole.empty() ? "" : whole;
    if (decimals > 0) text += "." + digits.substr(whole.size());
    return text;
}

TEST(RoundTripTest, TextToHostToTextGivesTheValueBack) {
    for (const Field& f : EveryField()) {
        int digits = f.Digits();
        // For 3 digits these are 999, 123 and 001. None of them is zero, which the negative half
        // of the test needs: a minus zero is written without its sign and would not compare equal.
        const std::string patterns[] = {std::string(static_cast<size_t>(digits), '9'),
                                        std::string("1234567890123456789012345678901").substr(0, static_cast<size_t>(digits)),
                                        std::string(static_cast<size_t>(digits) - 1, '0') + "1"};
        for (const std::string& pattern : patterns) {
            for (bool negative : {false, true}) {
                std::string text = NumberText(negative, pattern, f.decimals);
                std::string host(f.length, '\0');
                ASSERT_EQ(ToHost(f.kind)(kOwner, host.data(), text.c_str(), f.length, f.decimals), 0)
                    << text << " length " << f.length << " decimals " << f.decimals;
                char back[40] = {};
                ASSERT_EQ(ToText(f.kind)(kOwner, back, host.data(), f.length, f.decimals), 0) << text;
                // The expected text comes from the codec's own formatter, given the pattern with
                // its leading zeros. This therefore checks that the two agree, while the fixed
                // tables above check the format itself.
                std::string expected = codec::FormatDecimalText({negative, pattern}, f.decimals);
                EXPECT_EQ(back, expected) << text;
                EXPECT_EQ(std::strlen(back), static_cast<size_t>(codec::DecimalTextWidth(digits, f.decimals)));
                // The text form is accepted as it stands and gives the same bytes.
                std::string again(host.size(), '\0');
                ASSERT_EQ(ToHost(f.kind)(kOwner, again.data(), back, f.length, f.decimals), 0) << back;
                EXPECT_EQ(again, host) << back;
            }
        }
    }
}

TEST(RoundTripTest, OneDigitTooManyIsRefused) {
    for (const Field& f : EveryField()) {
        int digits = f.Digits();
        // With 5 digits and 2 decimals there are 3 integer places, so the texts are "1000" and
        // ".001". In an all-decimal field the first one is just "1".
        int whole = digits - f.decimals;
        std::string host(f.length, '\0');
        // The smallest value too large for the integer places, and one decimal place too many.
        std::string tooLarge = "1" + std::string(static_cast<size_t>(whole), '0');
        std::string tooPrecise = "." + std::string(f.decimals, '0') + "1";
        std::vector<std::string> texts = {tooLarge, tooPrecise};
        // A negative one only where the field's text width holds it (never at 0 decimals).
        if (tooLarge.size() + 1 <= static_cast<size_t>(codec::DecimalTextWidth(digits, f.decimals))) {
            texts.push_back("-" + tooLarge);
        }
        for (const std::string& text : texts) {
            EXPECT_EQ(ToHost(f.kind)(kOwner, host.data(), text.c_str(), f.length, f.decimals), 1)
                << text << " length " << f.length << " decimals " << f.decimals;
        }
    }
}

TEST(RoundTripTest, BinaryAndHexComeBackBitForBit) {
    for (int32_t value : {INT32_MAX, INT32_MIN, 0, 1, -1, 123456789, -987654321}) {
        for (int decimals = 0; decimals <= codec::kBinaryDigits; ++decimals) {
            // The shifts are done on the unsigned form, so a negative value is split into its
            // two's complement bytes without sign bits being dragged in.
            uint32_t bits = static_cast<uint32_t>(value);
            const uint8_t host[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                                     static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
            std::string text;
            ASSERT_TRUE(codec::DecodeBinary(host, decimals, 4, text));
            uint8_t again[4] = {};
            ASSERT_TRUE(codec::EncodeBinary(text, decimals, 4, again)) << text;
            EXPECT_THAT(again, ::testing::ElementsAreArray(host)) << text;
        }
        char out[4];
        ASSERT_EQ(ascii11ToBin4(kOwner, out, std::to_string(value).c_str()), 0);
        std::string text;
        codec::DecodeBinary(reinterpret_cast<const uint8_t*>(out), 0, 4, text);
        // The decoded text has a sign position and leading zeros. stoll skips a leading blank and
        // reads base 10 by default, so the zeros do not turn the number into octal.
        EXPECT_EQ(std::stoll(text), value);
    }
    for (size_t length : {1u, 2u, 16u, 300u}) {
        std::string host(length, '\0');
        // 37 is odd, so the pattern runs through all 256 byte values before it repeats. The length
        // of 300 therefore covers every byte value, and it also needs a length argument larger
        // than one byte can hold.
        for (size_t i = 0; i < length; ++i) host[i] = static_cast<char>(i * 37 + 11);
        std::string text = codec::DecodeHex(reinterpret_cast<const uint8_t*>(host.data()), length);
        std::string again(length, '\0');
        ASSERT_EQ(asciiToHex(kOwner, again.data(), text.c_str(), static_cast<uint16_t>(length)), 0);
        EXPECT_EQ(again, host);
    }
}

}  // namespace
}  // namespace vxfrpcs::test
