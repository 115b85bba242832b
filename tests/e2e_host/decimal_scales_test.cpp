// Packed and zoned fields of 31 digits at every scale 0 to 31, at the ends of their range, at their
// smallest place and as negative zero: received as the codec writes each value's bytes, and sent
// back into the very values, whichever engine keeps them.
#include <gmock/gmock.h>

#include "codec/decimal_codec.h"
#include "host_transfer_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::IsEmpty;

// The values of a row: one for each scale, packed then zoned.
using ValueAtScale = std::string (*)(int scale);

std::string MostNegative(int scale) {
    const std::string whole = scale == 31 ? "0" : std::string(static_cast<size_t>(31 - scale), '9');
    return "-" + whole + (scale ? "." + std::string(static_cast<size_t>(scale), '9') : "");
}

std::string SmallestPlace(int scale) {
    return scale ? "0." + std::string(static_cast<size_t>(scale - 1), '0') + "1" : "1";
}

std::string NegativeZero(int scale) {
    return scale ? "-0." + std::string(static_cast<size_t>(scale), '0') : "-0";
}

class DecimalScalesTest : public HostTransferTest {};

TEST_P(DecimalScalesTest, EveryScaleComesAsTheCodecsBytesAndGoesBackExact) {
    std::string fields;
    for (const char* kind : {"packed", "zoned"}) {
        for (int scale = 0; scale <= 31; ++scale) {
            fields += std::string(fields.empty() ? "" : ",") + kind[0] + std::to_string(scale) + ":" + kind + "(31," +
                      std::to_string(scale) + ")";
        }
    }
    std::vector<hostdb::RowValues> rows;
    std::string expected;  // the records as the codec writes their fields
    for (ValueAtScale value : {MostNegative, SmallestPlace, NegativeZero}) {
        hostdb::RowValues row;
        for (bool packed : {true, false}) {
            for (int scale = 0; scale <= 31; ++scale) {
                row.push_back(value(scale));
                uint8_t bytes[31];
                const size_t length = packed ? 16 : 31;
                ASSERT_TRUE(packed ? codec::EncodePacked(row.back(), 31, scale, bytes)
                                   : codec::EncodeZoned(row.back(), 31, scale, bytes));
                expected.append(reinterpret_cast<const char*>(bytes), length);
            }
        }
        rows.push_back(row);
    }
    CreateFile("E2E/SCALES", fields, rows);
    const std::vector<hostdb::RowValues> stored = Rows("E2E/SCALES");
    Receive(Transfer("/pc/scales.4", "E2E/SCALES", 4, "/pc/scales.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(host.files["/pc/scales.4"].substr(0, expected.size()), expected);
    Send(Transfer("/pc/scales.4", "E2E/SCALES(BACK)", 9, "/pc/scales.fdf"));
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(Rows("E2E/SCALES(BACK)"), stored);
}

INSTANTIATE_TEST_SUITE_P(Engines, DecimalScalesTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
