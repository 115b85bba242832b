// Graphic fields on every engine: the host keeps UTF-16 text of CCSID 13488, writes it in its
// records as big-endian units padded with U+0020, and the library carries those bytes as a
// hexadecimal field, so every PC file type gives them back exactly.
#include <gmock/gmock.h>

#include "host_transfer_fixture.h"
#include "codec/decimal_codec.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The big-endian UTF-16 of a text in `characters` units, blank-padded; the compiler's own
// encoding, not the host's.
std::string Utf16Be(std::u16string_view text, size_t characters) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    while (bytes.size() < 2 * characters) bytes += std::string("\0 ", 2);
    return bytes;
}

std::string HexOf(const std::string& bytes) {
    return codec::DecodeHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class GraphicFieldTest : public HostTransferTest {};

TEST_P(GraphicFieldTest, EveryPcFileTypeGivesTheUtf16BackExactly) {
    CreateFile("E2E/GRAF", "NAME:graphic(10),N:zoned(3)",
               {{"Ärger à ß", "1"}, {"Ωμέγα", "2"}, {"日本語テキスト", "3"}, {"€ 5", "4"}, {"", "5"}});
    const std::vector<hostdb::RowValues> stored = Rows("E2E/GRAF");
    ASSERT_THAT(stored[2], ElementsAre("日本語テキスト", "3"));

    // The host records: 20 bytes of UTF-16BE, then the zoned number.
    Receive(Transfer("/pc/graf.4", "E2E/GRAF", 4));
    ASSERT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(host.files["/pc/graf.4"].substr(0, 46),
              Utf16Be(u"Ärger à ß", 10) + "\xF0\xF0\xF1" + Utf16Be(u"Ωμέγα", 10) + "\xF0\xF0\xF2");
    EXPECT_EQ(host.files["/pc/graf.4"].substr(2 * 23, 23), Utf16Be(u"日本語テキスト", 10) + "\xF0\xF0\xF3");
    EXPECT_EQ(host.files["/pc/graf.4"].substr(4 * 23, 20), Utf16Be(u"", 10));

    for (int32_t type : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE("PC file type " + std::to_string(type));
        const std::string data = "/pc/graf." + std::to_string(type);
        const std::string fdf = "/pc/graf" + std::to_string(type) + ".fdf";
        const std::string member = "E2E/GRAF(M" + std::to_string(type) + ")";
        Receive(Transfer(data, "E2E/GRAF", type, fdf));
        ASSERT_THAT(host.Messages(), IsEmpty());
        if (type == 2) {
            EXPECT_THAT(host.files[data], ::testing::StartsWith(HexOf(Utf16Be(u"Ärger à ß", 10)) + ",1\r\n" +
                                                                 HexOf(Utf16Be(u"Ωμέγα", 10)) + ",2\r\n"));
        }
        Send(Transfer(data, member, 9, fdf));
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(Rows(member), stored);
    }
}

TEST_P(GraphicFieldTest, ValuesTheFieldCannotHoldAreRefusedWithRecordFieldAndCharacter) {
    CreateFile("E2E/GRAF", "NAME:graphic(4)", {{"Ωμέγ"}});
    // Host commands: a value too long, a character past U+FFFF (13488 has no surrogate pairs).
    hostdb::HostError error = database->InsertRows("E2E/GRAF", {{"Ωμέγα"}});
    EXPECT_EQ(error.text, "Row 1: Field NAME: \"Ωμέγα\": the value is longer than 4 characters.");
    error = database->InsertRows("E2E/GRAF", {{"a😀"}});
    EXPECT_EQ(error.text, "Row 1: Field NAME: \"a😀\": character U+1F600 has no equivalent in CCSID 13488 (it holds U+0000 to U+FFFF).");
    EXPECT_THAT(Rows("E2E/GRAF"), ElementsAre(hostdb::RowValues{"Ωμέγ"}));

    // A send whose second record holds a surrogate: refused with the record, the member as it was.
    Receive(Transfer("/pc/graf.csv", "E2E/GRAF", 2, "/pc/graf.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    host.files["/pc/in.csv"] = HexOf(Utf16Be(u"abc", 4)) + "\r\n" + HexOf(Utf16Be(u"a\xD83D\xDE00", 4)) + "\r\n";
    Send(Transfer("/pc/in.csv", "E2E/GRAF", 2, "/pc/graf.fdf"));
    EXPECT_THAT(host.Messages(),
                ElementsAre(HasSubstr("Record 2, field NAME: the code U+D83D at position 2 is not a character of CCSID 13488.")));
    EXPECT_THAT(Rows("E2E/GRAF"), ElementsAre(hostdb::RowValues{"Ωμέγ"}));
}

INSTANTIATE_TEST_SUITE_P(LinkModes, GraphicFieldTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
