// Binary fields hold every value of their bytes, as IBM i's SMALLINT, INTEGER and BIGINT do: the
// two's-complement ends of 2, 4 and 8 bytes and the values beside zero, at scale 0 and with
// places, through every PC file type there and back, on each engine.
#include <gmock/gmock.h>

#include <map>

#include "host_transfer_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::IsEmpty;

constexpr const char* kBinaryFields =
    "H0:binary(4),H2:binary(4,2),W0:binary(9),W3:binary(9,3),D0:binary(18),D5:binary(18,5)";

// One row a value of the bytes: -2^(8n-1), -1, 0, 1, 2^(8n-1)-1, read at the field's scale.
const std::vector<hostdb::RowValues> kExtremes = {
    {"-32768", "-327.68", "-2147483648", "-2147483.648", "-9223372036854775808", "-92233720368547.75808"},
    {"-1", "-0.01", "-1", "-0.001", "-1", "-0.00001"},
    {"0", "0.00", "0", "0.000", "0", "0.00000"},
    {"1", "0.01", "1", "0.001", "1", "0.00001"},
    {"32767", "327.67", "2147483647", "2147483.647", "9223372036854775807", "92233720368547.75807"},
};

// The host record of each row: 2 + 2 + 4 + 4 + 8 + 8 bytes, most significant first.
std::string HostRecord(const std::string& halfword, const std::string& word, const std::string& doubleword) {
    return halfword + halfword + word + word + doubleword + doubleword;
}

class BinaryRangeTest : public HostTransferTest {};

TEST_P(BinaryRangeTest, EveryValueOfTheBytesGoesThroughEveryPcFileType) {
    CreateFile("E2E/BIN", kBinaryFields, kExtremes);
    const std::vector<hostdb::RowValues> stored = Rows("E2E/BIN");
    ASSERT_EQ(stored, kExtremes);

    Receive(Transfer("/pc/bin.4", "E2E/BIN", 4));
    ASSERT_THAT(host.Messages(), IsEmpty());
    const std::string zero8(8, '\0');
    const std::string ones8(8, '\xFF');
    EXPECT_EQ(host.files["/pc/bin.4"],
              HostRecord(std::string("\x80\x00", 2), std::string("\x80\x00\x00\x00", 4), "\x80" + zero8.substr(1)) +
                  HostRecord(ones8.substr(0, 2), ones8.substr(0, 4), ones8) +
                  HostRecord(zero8.substr(0, 2), zero8.substr(0, 4), zero8) +
                  HostRecord(std::string("\x00\x01", 2), std::string("\x00\x00\x00\x01", 4), zero8.substr(1) + "\x01") +
                  HostRecord("\x7F\xFF", "\x7F\xFF\xFF\xFF", "\x7F" + ones8.substr(1)));

    // Each type's text of the first and last rows; a fixed column holds the widest value with
    // its sign: 11 characters for a halfword or word, 20 for a doubleword, one more with places.
    const std::map<int32_t, std::pair<std::string, std::string>> kText = {
        {0, {"     -32768     -327.68-2147483648-2147483.648-9223372036854775808-92233720368547.75808",
             "      32767      327.67 2147483647 2147483.647 9223372036854775807 92233720368547.75807"}},
        {2, {"-32768,-327.68,-2147483648,-2147483.648,-9223372036854775808,-92233720368547.75808",
             "32767,327.67,2147483647,2147483.647,9223372036854775807,92233720368547.75807"}},
        {5, {"-32768\t-327.68\t-2147483648\t-2147483.648\t-9223372036854775808\t-92233720368547.75808",
             "32767\t327.67\t2147483647\t2147483.647\t9223372036854775807\t92233720368547.75807"}},
    };
    for (int32_t type : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE("PC file type " + std::to_string(type));
        const std::string data = "/pc/bin." + std::to_string(type);
        const std::string fdf = "/pc/bin" + std::to_string(type) + ".fdf";
        const std::string member = "E2E/BIN(M" + std::to_string(type) + ")";
        Receive(Transfer(data, "E2E/BIN", type, fdf));
        ASSERT_THAT(host.Messages(), IsEmpty());
        if (auto text = kText.find(type); text != kText.end()) {
            EXPECT_THAT(host.files[data], ::testing::StartsWith(text->second.first + "\r\n"));
            EXPECT_THAT(host.files[data], ::testing::HasSubstr("\r\n" + text->second.second + "\r\n"));
        }
        Send(Transfer(data, member, 9, fdf));
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(Rows(member), stored);

        const std::string again = data + ".again";
        Receive(Transfer(again, member, type));
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(host.files[again], host.files[data]);
    }
}

// A select's results over such fields take their type from the bytes too: the largest value is
// one of the field's, a product has the places and digits of both. (An ODBC SQLite source keeps
// decimals as text and computes them in floating point: the host refuses its arithmetic.)
class BinaryArithmeticTest : public HostTransferTest {};

TEST_P(BinaryArithmeticTest, ArithmeticOverTheWholeRangeIsExact) {
    CreateFile("E2E/BIN", kBinaryFields, kExtremes);
    struct Case {
        const char* columns;
        const char* where;
        const char* line;
    } cases[] = {
        {"MAX(H2), MIN(H2), MAX(W3), MIN(D5)", "", "327.67,-327.68,2147483.647,-92233720368547.75808"},
        {"H2 * H2, H2 + H2, W3 - W3", "H0 = 32767", "107367.6289,655.34,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        TransferSettings settings = Transfer("/pc/sum.csv", "E2E/BIN");
        settings.columns = c.columns;
        settings.where = c.where;
        Receive(settings);
        ASSERT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(host.files["/pc/sum.csv"], std::string(c.line) + "\r\n\x1A");
    }
}

INSTANTIATE_TEST_SUITE_P(LinkModes, BinaryRangeTest, EveryEngine());
INSTANTIATE_TEST_SUITE_P(LinkModes, BinaryArithmeticTest,
                         ::testing::Values(HostCase{"sqlite", 1}, HostCase{"sqlite", 4}, HostCase{"postgresql", 1},
                                           HostCase{"postgresql", 4}, HostCase{"odbc_postgresql", 1},
                                           HostCase{"odbc_postgresql", 4}));

}  // namespace
}  // namespace vxfrpcs::test
