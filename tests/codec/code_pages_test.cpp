// Code-page tables against real EBCDIC bytes: invariant characters, national characters that move
// between CCSIDs, untranslatable bytes and their substitutes, and the EHNAPPC.DLL translations
// over the configuration in force.
#include <gmock/gmock.h>

#include <string>

#include "codec/code_pages.h"
#include "pcsupport/pcsupport_config.h"
#include "pcsupport/text_translation.h"

namespace vxfrpcs::test {
namespace {

using codec::CodePageTables;
using codec::TablesFor;

// A PC character and its EBCDIC byte in one CCSID (PC page 437, where these are ASCII).
struct CharacterCase {
    int ccsid;
    char pc;
    uint8_t host;
};

// Each case runs as its own test, so a wrong byte for one character doesn't hide the results for
// the others.
class HostCharacterTest : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(HostCharacterTest, TranslatesBothWays) {
    const CharacterCase& c = GetParam();
    const CodePageTables* tables = TablesFor(c.ccsid, 437);
    // Stops the test here, because TablesFor answers a null pointer for numbers it doesn't know
    // and the lines below index through it.
    ASSERT_NE(tables, nullptr);
    // Plain char may be signed, so a character from 0x80 up would index the tables with a negative
    // number without this cast.
    uint8_t pc = static_cast<uint8_t>(c.pc);
    EXPECT_EQ(tables->toHost[pc], c.host) << c.pc;
    EXPECT_EQ(tables->toPc[c.host], pc) << c.pc;
    // Each flag array is indexed by the byte being translated: hostUntranslatable by the PC byte,
    // pcUntranslatable by the EBCDIC byte. Swapping the indexes would still compile and would
    // check unrelated characters.
    EXPECT_FALSE(tables->hostUntranslatable[pc]);
    EXPECT_FALSE(tables->pcUntranslatable[c.host]);
}

INSTANTIATE_TEST_SUITE_P(
    Ccsids, HostCharacterTest,
    ::testing::Values(
        // The same in every CCSID.
        CharacterCase{37, 'A', 0xC1}, CharacterCase{37, '0', 0xF0}, CharacterCase{37, '9', 0xF9},
        CharacterCase{37, ' ', 0x40}, CharacterCase{500, 'A', 0xC1}, CharacterCase{273, 'z', 0xA9},
        CharacterCase{297, ' ', 0x40}, CharacterCase{285, '5', 0xF5},
        // National characters.
        CharacterCase{37, '@', 0x7C}, CharacterCase{37, '#', 0x7B}, CharacterCase{37, '$', 0x5B},
        CharacterCase{37, '[', 0xBA}, CharacterCase{37, ']', 0xBB}, CharacterCase{37, '!', 0x5A},
        CharacterCase{500, '[', 0x4A}, CharacterCase{500, ']', 0x5A}, CharacterCase{500, '!', 0x4F},
        CharacterCase{273, '@', 0xB5}, CharacterCase{273, '[', 0x63}, CharacterCase{273, ']', 0xFC},
        CharacterCase{285, '$', 0x4A}, CharacterCase{285, '[', 0xB1}, CharacterCase{285, '@', 0x7C},
        CharacterCase{297, '@', 0x44}, CharacterCase{297, '#', 0xB1}, CharacterCase{297, '[', 0x90},
        CharacterCase{297, ']', 0xB5}, CharacterCase{871, '@', 0xAC}, CharacterCase{277, '$', 0x67},
        CharacterCase{277, '#', 0x4A}));

// Going back to the starting byte also proves that no two translatable EBCDIC bytes of a pair
// share one PC byte, since toHost could return only one of them.
TEST(CodePageTablesTest, EveryKnownPairBuildsAndRoundTripsWhatTranslates) {
    for (uint16_t ccsid : codec::SupportedCcsids()) {
        for (uint16_t page : codec::SupportedPcCodePages()) {
            const CodePageTables* tables = TablesFor(ccsid, page);
            ASSERT_NE(tables, nullptr) << ccsid << "/" << page;
            // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
            // not end.
            for (int byte = 0; byte < 256; ++byte) {
                // A flagged byte holds the substitute, which can't lead back to it: with CCSID 37
                // and page 437, 0x6A becomes SUB, and SUB goes to 0x3F.
                if (tables->pcUntranslatable[byte]) continue;
                EXPECT_EQ(tables->toHost[tables->toPc[byte]], byte) << ccsid << "/" << page;
            }
        }
    }
}

TEST(CodePageTablesTest, UnknownNumbersHaveNoTables) {
    EXPECT_EQ(TablesFor(38, 437), nullptr);
    EXPECT_EQ(TablesFor(37, 1259), nullptr);
    EXPECT_EQ(TablesFor(437, 37), nullptr);  // the sides are not interchangeable
    EXPECT_EQ(TablesFor(37, 437), TablesFor(37, 437));  // built once
}

// A byte with no equivalent on the other side: it becomes the substitute and is reported.
struct UntranslatableCase {
    const char* what;
    int ccsid;
    int page;
    // Chooses the direction and with it the meaning of byte: true makes it an EBCDIC byte of
    // ccsid, false a PC byte of page.
    bool toPc;
    uint8_t byte;
};

class UntranslatableTest : public ::testing::TestWithParam<UntranslatableCase> {};

TEST_P(UntranslatableTest, BecomesTheSubstituteAndIsReported) {
    const UntranslatableCase& c = GetParam();
    const CodePageTables* tables = TablesFor(c.ccsid, c.page);
    ASSERT_NE(tables, nullptr);
    // The byte under test stands between an A and a 1 in the source encoding. For 0xC1 0x6A 0xF1
    // the result must be A, the substitute, 1, which shows that translation goes on past the bad
    // byte.
    uint8_t in[3] = {c.toPc ? uint8_t{0xC1} : uint8_t{'A'}, c.byte, c.toPc ? uint8_t{0xF1} : uint8_t{'1'}};
    uint8_t out[3] = {};
    bool complete = c.toPc ? codec::TranslateToPc(*tables, in, out, 3)
                           : codec::TranslateToHost(*tables, in, out, 3);
    // False means that something was substituted, not that translation stopped: the whole output
    // is still checked below.
    EXPECT_FALSE(complete) << c.what;
    if (c.toPc) {
        EXPECT_THAT(out, ::testing::ElementsAre('A', codec::kPcSubstitute, '1')) << c.what;
    } else {
        EXPECT_THAT(out, ::testing::ElementsAre(0xC1, codec::kHostSubstitute, 0xF1)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, UntranslatableTest,
    ::testing::Values(UntranslatableCase{"broken bar to 437", 37, 437, true, 0x6A},
                      UntranslatableCase{"registered sign to 437", 37, 437, true, 0xAF},
                      UntranslatableCase{"NL control to 1252", 37, 1252, true, 0x15},
                      UntranslatableCase{"shade block to 37", 37, 437, false, 0xB0},
                      UntranslatableCase{"euro sign to 37", 37, 1252, false, 0x80},
                      UntranslatableCase{"undefined 1252 byte", 37, 1252, false, 0x81}));

TEST(CodePageTablesTest, ThePageDecidesWhatTranslates) {
    // Broken bar: none in 437, 0xDD in 850, 0xA6 in 1252. Euro sign: 0x9F in CCSID 1140.
    EXPECT_EQ(TablesFor(37, 850)->toPc[0x6A], 0xDD);
    EXPECT_EQ(TablesFor(37, 1252)->toPc[0x6A], 0xA6);
    // The same PC byte 0x80 is a case of UntranslatableTest with CCSID 37, so here the CCSID
    // decides, not the page.
    EXPECT_EQ(TablesFor(1140, 1252)->toHost[0x80], 0x9F);
    EXPECT_FALSE(TablesFor(1140, 1252)->hostUntranslatable[0x80]);
    // The two substitutes are each other's translation, and line feed stays line feed.
    EXPECT_EQ(TablesFor(37, 437)->toPc[codec::kHostSubstitute], codec::kPcSubstitute);
    // 0x25 is the EBCDIC line feed, a different control from NL at 0x15, which has no equivalent
    // in 1252.
    EXPECT_EQ(TablesFor(37, 437)->toPc[0x25], 0x0A);
}

// The EHNAPPC.DLL procedures follow the configuration; each test restores the default.
class TextTranslationTest : public ::testing::Test {
protected:
    // The configuration outlives a test, so a CCSID 273 left behind would change the bytes that
    // the next one expects. TearDown also runs after a failed ASSERT.
    void TearDown() override { EXPECT_TRUE(pcsupport::SetPcSupportConfig({})); }
};

TEST_F(TextTranslationTest, TranslatesWithTheConfiguredPages) {
    const std::string host = "\xC1\x7C\xBA\x40\xF1";  // "A@[ 1" in CCSID 37
    // One byte more than the five translated: the zero left at the end terminates the text for
    // EXPECT_STREQ.
    char pc[6] = {};
    uint16_t count = 0;
    EXPECT_EQ(pcsupport::EbcdicToAscii(1, host.data(), pc, 5, &count), 0);
    EXPECT_STREQ(pc, "A@[ 1");
    EXPECT_EQ(count, 5);

    // Only the CCSID changes, so A, the blank and 1 keep their bytes while @ moves from 0x7C to
    // 0xB5 and [ from 0xBA to 0x63.
    ASSERT_TRUE(pcsupport::SetPcSupportConfig({.ccsid = 273}));
    char back[6] = {};
    EXPECT_EQ(pcsupport::AsciiToEbcdic(1, pc, back, 5, &count), 0);
    EXPECT_EQ(std::string(back, 5), "\xC1\xB5\x63\x40\xF1");
    // Page 437 has this letter at 0x8E, so 0xC4 proves that the ANSI page was used and not the
    // ASCII one. The count pointer may be null.
    EXPECT_EQ(pcsupport::EbcdicToAnsi(1, "\x4A", pc, 1, nullptr), 0);  // the umlaut A in 1252
    EXPECT_EQ(static_cast<uint8_t>(pc[0]), 0xC4);
}

TEST_F(TextTranslationTest, TranslatesInPlaceAndReportsTheUntranslatable) {
    // The blank also ends the hex escape: with an e directly after \x80, the compiler would read
    // it as another hex digit.
    char text[] = "\x80 euro";
    // Source and target are the same buffer. The result is 1 because CCSID 37 has no euro sign,
    // yet all six bytes are translated.
    EXPECT_EQ(pcsupport::AnsiToEbcdic(1, text, text, 6, nullptr), 1);
    EXPECT_EQ(std::string(text, 6), "\x3F\x40\x85\xA4\x99\x96");
    EXPECT_EQ(pcsupport::EbcdicToAnsi(1, text, text, 6, nullptr), 0);  // 0x3F is SUB itself
    EXPECT_EQ(std::string(text, 6), "\x1A euro");
    // A null source gives the same 1 as an untranslatable byte, so the result alone doesn't tell
    // the two apart.
    EXPECT_EQ(pcsupport::AsciiToEbcdic(1, nullptr, text, 1, nullptr), 1);
}

TEST_F(TextTranslationTest, RefusesUnknownNumbersAndKeepsTheConfiguration) {
    // Values other than the default CCSID 37 are set first; otherwise a refused call that reset
    // the configuration would go unnoticed.
    ASSERT_TRUE(pcsupport::SetPcSupportConfig({.ccsid = 500, .asciiCodePage = 850}));
    EXPECT_FALSE(pcsupport::SetPcSupportConfig({.ccsid = 9999}));
    EXPECT_FALSE(pcsupport::SetPcSupportConfig({.ansiCodePage = 437 + 1}));
    EXPECT_EQ(pcsupport::CurrentPcSupportConfig().ccsid, 500);
    EXPECT_EQ(pcsupport::AsciiTables()->pcCodePage, 850);
    char pc[2] = {};
    // 0x4A is [ in CCSID 500 but the cent sign in 37, so this checks the tables in use and not
    // just the stored numbers.
    EXPECT_EQ(pcsupport::EbcdicToAscii(1, "\x4A", pc, 1, nullptr), 0);
    EXPECT_EQ(pc[0], '[');
}

TEST_F(TextTranslationTest, RouterAnswersFromTheConfiguration) {
    // Both calls pass the same argument, so only the configuration can turn the answer from 1 to
    // 0. The default counts as loaded.
    EXPECT_EQ(pcsupport::IsRouterLoaded(7), 1);
    ASSERT_TRUE(pcsupport::SetPcSupportConfig({.routerLoaded = false}));
    EXPECT_EQ(pcsupport::IsRouterLoaded(7), 0);
}

}  // namespace
}  // namespace vxfrpcs::test
