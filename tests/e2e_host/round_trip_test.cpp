// Every field type with awkward values received into each PC file type, sent back through the
// description file the receive wrote, and received again byte for byte.
#include <gmock/gmock.h>

#include "host_transfer_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kAllTypes =
    "NAME:char(14),NOTE:char(8),AMOUNT:packed(31,2),BIG:zoned(31),QTY:zoned(5),RATE:binary(9,2),"
    "COUNT:binary(10),CODE:hex(2),DUE:date,AT:time,STAMP:timestamp";

const std::vector<hostdb::RowValues> kAwkwardRows = {
    {"Smith, \"Jo\"", "  lead", "99999999999999999999999999999.99", "9999999999999999999999999999999", "-0",
     "-0.01", "2147483647", "05AF", "2024-02-29", "13:45:30", "2024-02-29 13:45:30.123456"},
    {"", "", "-99999999999999999999999999999.99", "-9999999999999999999999999999999", "0", "0", "-2147483648",
     "FFFF", "1999-12-31", "00:00:00", "1999-12-31 23:59:59.000001"},
    {"it's 'q', ok", "tail  ", "-0.00", "-0", "-12345", "-9999999.99", "0", "0000", "2039-12-31", "23:59:59",
     "1940-01-01 00:00:00.000000"},
};

class RoundTripTest : public HostTransferTest {};

TEST_P(RoundTripTest, EveryPcFileTypeGoesBackByteIdentical) {
    CreateFile("E2E/ALL", kAllTypes, kAwkwardRows);
    const std::vector<hostdb::RowValues> stored = Rows("E2E/ALL");
    // Comma-separated text, as the other types are checked against it by their round trip.
    const std::string csv =
        "\"Smith, \"\"Jo\"\"\",  lead,99999999999999999999999999999.99,9999999999999999999999999999999,,-.01,"
        "2147483647,05AF,2024-02-29,13.45.30,2024-02-29-13.45.30.123456\r\n"
        ",,-99999999999999999999999999999.99,-9999999999999999999999999999999,,0,-2147483648,FFFF,1999-12-31,"
        "00.00.00,1999-12-31-23.59.59.000001\r\n"
        "\"it's 'q', ok\",tail,0,,-12345,-9999999.99,0,0000,2039-12-31,23.59.59,1940-01-01-00.00.00.000000\r\n\x1A";
    for (int32_t type : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE("PC file type " + std::to_string(type));
        const std::string data = "/pc/all." + std::to_string(type);
        const std::string fdf = "/pc/all" + std::to_string(type) + ".fdf";
        const std::string member = "E2E/ALL(M" + std::to_string(type) + ")";
        Receive(Transfer(data, "E2E/ALL", type, fdf));
        EXPECT_THAT(host.Messages(), IsEmpty());
        ASSERT_TRUE(host.files.count(data));
        ASSERT_TRUE(host.files.count(fdf));
        if (type == 2) {
            EXPECT_EQ(host.files[data], csv);
        }
        EXPECT_THAT(host.files[fdf], ::testing::StartsWith("PCFDF\r\nPCFT "));

        // The send takes its PC file type and field names from the description file alone.
        Send(Transfer(data, member, 9, fdf));
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(Rows(member), stored);

        const std::string again = data + ".again";
        Receive(Transfer(again, member, type));
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(host.files[again], host.files[data]);
    }
}

INSTANTIATE_TEST_SUITE_P(LinkModes, RoundTripTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
