// The library's side of the PC encodings, through our real PC Support: the choice of setting 213
// (refused without the extended procedures; fixed binary records keep a single-byte page),
// fixed text and display columns in characters and terminal columns, and the refusals naming
// the record, field and character.
#include <gmock/gmock.h>

#include <cstring>

#include "fields/field_builders.h"
#include "fields/host_record_conversion.h"
#include "fields/pc_encoding.h"
#include "link/procedure_table.h"
#include "pcsupport/pcsupport_config.h"
#include "support/library_fixture.h"
#include "support/real_pcsupport.h"

namespace vxfrpcs::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class PcEncodingTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        AddRealPcSupport(platform);
        client = ClientWithLink();
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override {
        pcsupport::SetRecordCcsid(0);
        LibraryTest::TearDown();
    }
    uint16_t Choose(const char* name, uint16_t receiveType, bool send = false) {
        std::strncpy(client->pcEncodingName, name, sizeof client->pcEncodingName - 1);
        client->receiveToFile = 1;
        client->receiveFileType = receiveType;
        client->sendFileType = receiveType;
        return ChoosePcEncoding(*client, send);
    }
    // One character field of `bytes` host bytes received as a line; "<refused>" on 0.
    std::string Received(const std::string& hostBytes, uint16_t fileType, bool display = false, uint32_t recordNumber = 0) {
        std::vector<FieldDescription> fields = {Field(kFieldCharacter, static_cast<uint16_t>(hostBytes.size()), 0, "NAME"),
                                                Field(kFieldHex, 1, 0, "END")};
        client->receiveToFile = display ? 0 : 1;
        client->receiveFileType = fileType;
        std::string record = hostBytes + "\xAB";
        std::memcpy(client->transferBuffer, record.data(), record.size());
        auto length = static_cast<uint16_t>(record.size());
        if (ConvertRecordToText(*client, length, client->transferBuffer, Linked(fields), recordNumber) == 0) {
            return "<refused>";
        }
        return std::string(client->transferBuffer, length);
    }
    TransferClient* client = nullptr;
};

TEST_F(PcEncodingTest, NoNameKeepsSetting197AndAnUnknownOneIsRefused) {
    EXPECT_EQ(Choose("", 2), 1);
    EXPECT_FALSE(UsesPcEncoding(*client));
    EXPECT_EQ(Choose("utf-8", 2), 1);
    EXPECT_TRUE(IsMultiByteEncoding(*client));
    host.ClearCalls();
    EXPECT_EQ(Choose("ebcdic", 2), 0);
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4461, 48, 1, \"ebcdic\")"));
}

TEST_F(PcEncodingTest, APcSupportWithoutTheExtendedTranslationsRefusesEveryName) {
    procedureTable.pcEncoding = nullptr;  // as another PC Support build binds it
    host.ClearCalls();
    EXPECT_EQ(Choose("windows-1252", 2), 0);
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4461, 48, 1, \"windows-1252\")"));
    EXPECT_EQ(Choose("", 2), 1);  // setting 197 still serves
}

TEST_F(PcEncodingTest, FixedBinaryRecordsKeepASingleBytePage) {
    ASSERT_EQ(Choose("utf-8", 3), 1);
    EXPECT_EQ(client->pcEncodingMaxBytes, 1);
    EXPECT_EQ(client->pcEncoding, 1252);
    client->asciiTranslation = 1;
    ASSERT_EQ(Choose("utf-8", 3, true), 1);
    EXPECT_EQ(client->pcEncoding, 437);
    ASSERT_EQ(Choose("utf-8", 2), 1);
    EXPECT_EQ(client->pcEncodingMaxBytes, 4);
}

TEST_F(PcEncodingTest, FixedTextCountsCharactersAndTheDisplayCountsColumns) {
    pcsupport::SetRecordCcsid(930);
    ASSERT_EQ(Choose("utf-8", 0), 1);
    // SO, two double-byte ideographic spaces, SI, two blanks: 8 bytes, 2 characters of text.
    const std::string mixed = "\x0E\x40\x40\x40\x40\x0F\x40\x40";
    EXPECT_EQ(Received(mixed, 0), "\u3000\u3000      AB\r\n");       // 8 characters, then END
    EXPECT_EQ(Received(mixed, 0, true), "\u3000\u3000     AB\r\n");   // 8 columns: wide ones take 2
    EXPECT_EQ(Received(mixed, 2), "\u3000\u3000,AB\r\n");
    pcsupport::SetRecordCcsid(1140);
    EXPECT_EQ(Received("\x9F\x40\x40", 0), "€  AB\r\n");
}

TEST_F(PcEncodingTest, AnUntranslatableCharacterIsNamedWithItsRecordAndField) {
    pcsupport::SetRecordCcsid(1140);
    ASSERT_EQ(Choose("cp437", 2), 1);
    host.ClearCalls();
    EXPECT_EQ(Received("\xC1\x9F", 2, false, 12), "<refused>");
    EXPECT_THAT(host.Messages(),
                ElementsAre("MessageByIdText(7, 256, 4460, 48, 1, \"record 12, field NAME: character U+20AC has no equivalent in the PC encoding\")"));
    client->substituteUntranslatable = 1;
    EXPECT_EQ(Received("\xC1\x9F", 2), "A?,AB\r\n");
    EXPECT_EQ(client->substitutedCount, 1u);
}

TEST_F(PcEncodingTest, CharacterSpansNeverEndInsideACharacter) {
    ASSERT_EQ(Choose("utf-8", 0), 1);
    struct Span {
        const char* text;
        uint32_t characters;
        uint32_t bytes;
    };
    for (const Span& s : {Span{"Müller", 2, 3}, Span{"日本", 1, 3}, Span{"ab", 5, 2}, Span{"€x", 1, 3}, Span{"", 3, 0}}) {
        EXPECT_EQ(CharacterSpan(*client, s.text, static_cast<uint32_t>(std::strlen(s.text)), s.characters), s.bytes) << s.text;
    }
    EXPECT_EQ(CharacterCount(*client, "Müller", 7), 6u);
    ASSERT_EQ(Choose("", 0), 1);
    EXPECT_EQ(CharacterSpan(*client, "M\xFCller", 6, 2), 2u);  // single-byte: a byte a character
}

}  // namespace
}  // namespace vxfrpcs::test
