// Our PC Support's extended translations against known bytes: encoding names, UTF-8 and the
// single-byte pages both ways through the record CCSID in force, the character named when one
// cannot be translated, the count when it is substituted, and texts that do not fit whole.
#include <gmock/gmock.h>

#include <cstdio>
#include <string>

#include "codec/host_charset.h"
#include "codec/code_pages.h"
#include "pcsupport/pc_encodings.h"
#include "pcsupport/pcsupport_config.h"

namespace vxfrpcs::test {
namespace {

using pcsupport::PcEncodingNumber;

// The accepted spellings vary in case, hyphens and prefix, and 0 stands for a name that is not
// known. "cp1259" lies just past the last Windows page, and "cp99999999" does not fit the 16-bit
// result, so it must end as 0 and not as some number cut short.
TEST(PcEncodingsTest, NamesChooseEncodings) {
    struct Name {
        const char* name;
        uint16_t encoding;
    };
    for (const Name& n : {Name{"utf-8", 65001}, Name{"UTF8", 65001}, Name{"cp850", 850}, Name{"ibm-437", 437},
                          Name{"windows-1250", 1250}, Name{"1258", 1258}, Name{"ISO-8859-15", 28605},
                          Name{"latin1", 28591}, Name{"cp1259", 0}, Name{"ebcdic", 0}, Name{"", 0},
                          Name{"windows-", 0}, Name{"cp99999999", 0}}) {
        EXPECT_EQ(PcEncodingNumber(n.name), n.encoding) << n.name;
    }
    // The name given for a number must itself be a name that leads back to it.
    EXPECT_EQ(PcEncodingNumber(pcsupport::PcEncodingName(28605)), 28605);
}

class PcEncodingsTranslationTest : public ::testing::Test {
protected:
    // The record CCSID is a setting of the module and not of this object, so it would otherwise
    // stay in force for tests that run later.
    void TearDown() override { pcsupport::SetRecordCcsid(0); }
    // To the host: result, and the host bytes or the fault.
    uint16_t ToHost(int ccsid, uint16_t encoding, const std::string& pc, uint16_t size, std::string& host,
                    uint32_t& fault, bool substitute = false) {
        pcsupport::SetRecordCcsid(static_cast<uint16_t>(ccsid));
        // The string keeps the full field size after the call and is not cut to the count written,
        // so comparisons also see the padding. Starting from zero bytes makes padding that was
        // never written stand out from blanks.
        host.assign(size, '\0');
        uint16_t written = 0;
        substituted = 0;
        fault = 0;
        return pcsupport::PcToEbcdic(0, encoding, substitute, pc.data(), static_cast<uint16_t>(pc.size()), host.data(), size,
                                     &written, &substituted, &fault);
    }
    uint16_t ToPc(int ccsid, uint16_t encoding, const std::string& host, std::string& pc, uint32_t& fault,
                  bool substitute = false) {
        pcsupport::SetRecordCcsid(static_cast<uint16_t>(ccsid));
        // Leaves room for four PC bytes per host byte, so no case runs out of space. Unlike in
        // ToHost, the text is then cut to the length reported, since PC text is not padded.
        pc.assign(4 * host.size(), '\0');
        uint16_t written = 0;
        substituted = 0;
        fault = 0;
        uint16_t result = pcsupport::EbcdicToPc(0, encoding, substitute, host.data(), static_cast<uint16_t>(host.size()),
                                                pc.data(), static_cast<uint16_t>(pc.size()), &written, &substituted, &fault);
        pc.resize(written);
        return result;
    }
    // Holds the count of the latest call only, as both helpers reset it. Read or copy it before
    // translating again.
    uint32_t substituted = 0;
};

TEST_F(PcEncodingsTranslationTest, KnownCharactersTranslateBothWays) {
    struct Case {
        const char* what;
        int ccsid;
        uint16_t encoding;
        std::string pc;
        std::string host;
    };
    for (const Case& c : {Case{"euro in 1140 from UTF-8", 1140, 65001, "€1", "\x9F\xF1"},
                          Case{"u umlaut in 273 from 1252", 273, 1252, "\xFC", "\xD0"},
                          Case{"A ring in 277 from 850", 277, 850, "\x8F", "\x5B"},
                          Case{"German in 1141 from UTF-8", 1141, 65001, "Öl", "\xE0\x93"},
                          Case{"Polish in 870 from 1250", 870, 1250, "\xA3\xF3", "\xBA\xCE"},
                          Case{"Greek in 875 from UTF-8", 875, 65001, "Ω", "\x67"},
                          Case{"ideographic space in 930 from UTF-8", 930, 65001, "\u3000", "\x0E\x40\x40\x0F"}}) {
        SCOPED_TRACE(c.what);
        std::string host, pc;
        uint32_t fault = 0;
        // The field is made two bytes longer than the text, so two EBCDIC blanks, 40 40, must
        // follow. The ideographic space in 930 shows why the size goes by host bytes: one
        // character takes four, a shift-out, two bytes and a shift-in. The way back uses the bytes
        // without padding, so the text has to match exactly.
        ASSERT_EQ(ToHost(c.ccsid, c.encoding, c.pc, static_cast<uint16_t>(c.host.size() + 2), host, fault), 0);
        EXPECT_EQ(host, c.host + "\x40\x40");  // blank-padded to the field
        ASSERT_EQ(ToPc(c.ccsid, c.encoding, c.host, pc, fault), 0);
        EXPECT_EQ(pc, c.pc);
    }
}

// Host fields that read as plain ASCII take a byte table to UTF-8, any other the character loop:
// every byte of every single-byte CCSID gets the loop's text (seen beside a byte that only the
// loop writes), or its refusal, or its substitute and count.
TEST_F(PcEncodingsTranslationTest, AsciiFieldsToUtf8GetTheTextAndRefusalsOfTheCharacterLoop) {
    for (uint16_t ccsid : codec::SupportedCcsids()) {
        SCOPED_TRACE(ccsid);
        const codec::HostCharset* charset = codec::HostCharset::For(ccsid);
        ASSERT_NE(charset, nullptr);
        int loopOnly = -1;  // a byte whose character is beyond ASCII
        // Looks for a defined byte whose UTF-8 form is longer than one byte, which means a
        // character beyond ASCII. Adding that byte to a field forces the character loop. IsDefined
        // is asked first, so the text is taken only from bytes that have a character.
        for (int byte = 0x41; byte < 256 && loopOnly < 0; ++byte) {
            if (charset->IsDefined(static_cast<uint8_t>(byte)) && charset->Utf8Of(static_cast<uint8_t>(byte)).size() > 1) {
                loopOnly = byte;
            }
        }
        ASSERT_GE(loopOnly, 0);
        const std::string loopText(charset->Utf8Of(static_cast<uint8_t>(loopOnly)));
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(byte);
            for (bool substitute : {false, true}) {
                // The braces make a string of these two bytes, so a zero byte is kept like any
                // other. The second one is the EBCDIC capital A, plain ASCII once translated, so
                // it does not push the field into the loop by itself.
                const std::string host{static_cast<char>(byte), '\xC1'};
                std::string alone, beside;
                uint32_t aloneFault = 0, besideFault = 0;
                uint16_t aloneResult = ToPc(ccsid, 65001, host, alone, aloneFault, substitute);
                // Copied because the next call to ToPc resets the member.
                uint32_t aloneCount = substituted;
                uint16_t besideResult =
                    ToPc(ccsid, 65001, host + static_cast<char>(loopOnly), beside, besideFault, substitute);
                EXPECT_EQ(aloneResult, besideResult);
                EXPECT_EQ(aloneFault, besideFault);
                EXPECT_EQ(aloneCount, substituted);
                // Texts are compared only after a success. The longer field must then give the
                // short one's text plus the added character. For a refusal, the equal result,
                // fault and count are the whole check.
                if (besideResult == 0) {
                    EXPECT_EQ(alone + loopText, beside);
                }
            }
        }
    }
}

TEST_F(PcEncodingsTranslationTest, TheCharacterThatCannotBeTranslatedIsNamed) {
    struct Case {
        const char* what;
        int ccsid;
        uint16_t encoding;
        bool toHost;
        std::string text;
        // Either the Unicode code point that has no place in the target, or, with kFaultHostCode
        // set, the source byte that is no character at all: 0x20AC for the euro, the flag with
        // 0x81 for a byte that 1252 leaves undefined.
        uint32_t fault;
    };
    for (const Case& c : {Case{"euro into 37", 37, 65001, true, "a€", 0x20AC},
                          Case{"euro of 1252 into 37", 37, 1252, true, "\x80", 0x20AC},
                          Case{"a byte 1252 leaves undefined", 37, 1252, true, "\x81", kFaultHostCode | 0x81},
                          Case{"a byte that is not UTF-8", 37, 65001, true, "M\xFCller", kFaultHostCode | 0xFC},
                          Case{"Japanese into 1140", 1140, 65001, true, "日", 0x65E5},
                          Case{"euro of 1140 to 437", 1140, 437, false, "\x9F", 0x20AC},
                          Case{"Japanese of 930 to 1252", 930, 1252, false, "\x0E\x40\x40\x0F", 0x3000},
                          Case{"an unbalanced shift of 930", 930, 65001, false, "\x0E\x40\x40", kFaultHostCode | 0x0E}}) {
        SCOPED_TRACE(c.what);
        std::string out;
        uint32_t fault = 0;
        uint16_t result = c.toHost ? ToHost(c.ccsid, c.encoding, c.text, 8, out, fault) : ToPc(c.ccsid, c.encoding, c.text, out, fault);
        EXPECT_EQ(result, kTranslateUntranslatable);
        EXPECT_EQ(fault, c.fault);
        // Substitution instead: translated, and counted.
        result = c.toHost ? ToHost(c.ccsid, c.encoding, c.text, 8, out, fault, true)
                          : ToPc(c.ccsid, c.encoding, c.text, out, fault, true);
        if (c.fault & kFaultHostCode && c.encoding == 65001) continue;  // no text to substitute in
        EXPECT_EQ(result, 0);
        EXPECT_EQ(substituted, 1u);
    }
}

// The size counts host bytes, not PC bytes: "Müller" is 7 bytes in UTF-8 but fits a field of 6.
// Trailing blanks may be dropped, a letter may not. In 930 the shifts count as well, so two
// Japanese characters need 1 + 4 + 1 = 6 bytes, and 5 are refused.
TEST_F(PcEncodingsTranslationTest, ATextThatDoesNotFitWholeIsRefused) {
    std::string host;
    uint32_t fault = 0;
    EXPECT_EQ(ToHost(37, 65001, "Müller   ", 6, host, fault), 0);  // trailing blanks are padding
    EXPECT_EQ(host, "\xD4\xDC\x93\x93\x85\x99");
    EXPECT_EQ(ToHost(37, 65001, "Müllers", 6, host, fault), kTranslateTooLong);
    EXPECT_EQ(ToHost(37, 1252, "M\xFCllers", 6, host, fault), kTranslateTooLong);
    EXPECT_EQ(ToHost(930, 65001, "日本", 5, host, fault), kTranslateTooLong);
    EXPECT_EQ(ToHost(930, 65001, "日本", 6, host, fault), 0);
}

// Graphic fields: UTF-16BE of CCSID 13488 to and from PC text, whatever the record CCSID; a
// surrogate from the host and a character past U+FFFF from the PC are named or substituted.
TEST(GraphicTranslationTest, Utf16ToAndFromPcText) {
    // The explicit length is needed because the units contain zero bytes, at which a plain literal
    // would end. Eight bytes are four characters, the last one a blank.
    const std::string u16 = std::string("\0M\0\xFC\x03\xA9\0 ", 8);  // "MüΩ "
    struct FromHost {
        uint16_t encoding;
        std::string units;
        bool substitute;
        uint16_t result;
        std::string pc;  // the text, or the fault as "U+XXXX" / "X'XXXX'"
    } fromHost[] = {
        {65001, u16, false, 0, "Mü\xCE\xA9"},
        {437, u16, false, 0, "M\x81\xEA"},
        {850, u16, false, kTranslateUntranslatable, "U+03A9"},
        {850, u16, true, 0, "M\x81?"},
        {65001, std::string("\xD8\x3D\xDE\x00", 4), false, kTranslateUntranslatable, "X'D83D'"},
        {65001, std::string("\xD8\x3D\0a", 4), true, 0, "\xEF\xBF\xBD" "a"},
    };
    for (const FromHost& c : fromHost) {
        SCOPED_TRACE(std::to_string(c.encoding) + " " + c.pc);
        char pc[64];
        uint16_t written = 0;
        uint32_t substituted = 0, fault = 0;
        uint16_t result = pcsupport::GraphicToPc(0, c.encoding, c.substitute, c.units.data(), static_cast<uint16_t>(c.units.size()),
                                                 pc, sizeof pc, &written, &substituted, &fault);
        EXPECT_EQ(result, c.result);
        char named[16];
        // A fault with the flag is printed as the raw unit, X'D83D' for a surrogate, and one
        // without it as a character, U+03A9. The flag is masked off so that only the code is
        // shown, and one string field in the table can then hold either a text or a fault.
        std::snprintf(named, sizeof named, fault & kFaultHostCode ? "X'%04X'" : "U+%04X", fault & ~kFaultHostCode);
        EXPECT_EQ(result == 0 ? std::string(pc, written) : std::string(named), c.pc);
        // Each case with substitution holds exactly one character that needs it, so the count is
        // 1. Refused and plain cases must report 0.
        EXPECT_EQ(substituted, c.substitute ? 1u : 0u);
    }
    struct ToHost {
        uint16_t encoding;
        std::string pc;
        bool substitute;
        uint16_t result;
        std::string units;
    } toHost[] = {
        {65001, "Mü\xCE\xA9", false, 0, u16},
        {437, "M\x81\xEA  ", false, 0, u16},
        {65001, "MüΩab", false, kTranslateTooLong, ""},
        {65001, "a\xF0\x9F\x98\x80", false, kTranslateUntranslatable, ""},
        {65001, "a\xF0\x9F\x98\x80", true, 0, std::string("\0a\xFF\xFD\0 \0 ", 8)},
    };
    for (const ToHost& c : toHost) {
        SCOPED_TRACE(std::to_string(c.encoding) + " " + c.pc);
        // Room for exactly four units. "MüΩ" is padded with one blank unit, and the 437 text has
        // five characters but fits because its last blank is dropped. "MüΩab" also has five, ends
        // in a letter and is too long. The emoji lies past U+FFFF and is replaced by the single
        // unit FF FD, followed by two blanks.
        char units[8];
        uint16_t written = 0;
        uint32_t substituted = 0, fault = 0;
        EXPECT_EQ(pcsupport::PcToGraphic(0, c.encoding, c.substitute, c.pc.data(), static_cast<uint16_t>(c.pc.size()), units,
                                         sizeof units, &written, &substituted, &fault),
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(std::string(units, written), c.units);
        }
        // The only refused character in this table is U+1F600. It must be named by its full code
        // point, not by one of the four bytes that encode it or by half of a surrogate pair.
        if (c.result == kTranslateUntranslatable) {
            EXPECT_EQ(fault, 0x1F600u);
        }
    }
}

}  // namespace
}  // namespace vxfrpcs::test
