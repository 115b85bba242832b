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

// Halfword, word and doubleword binaries (IBM i's 1-4, 5-9 and 10-18 digits) at the ends of
// their ranges, with and without decimal places.
TEST_P(RoundTripTest, BinaryOfEveryLengthAtItsExtremesComesBackExact) {
    CreateFile("E2E/BIN", "H0:binary(4),H2:binary(4,2),W0:binary(9),W3:binary(9,3),D0:binary(18),D5:binary(18,5)",
               {{"9999", "99.99", "999999999", "999999.999", "999999999999999999", "9999999999999.99999"},
                {"-9999", "-99.99", "-999999999", "-999999.999", "-999999999999999999", "-9999999999999.99999"},
                {"0", "-0.01", "1", "-0.001", "-1", "0.00001"}});
    const std::vector<hostdb::RowValues> stored = Rows("E2E/BIN");
    ASSERT_EQ(stored[0][4], "999999999999999999");
    Receive(Transfer("/pc/bin.4", "E2E/BIN", 4));
    // The host record: 2 + 2 + 4 + 4 + 8 + 8 bytes, most significant first.
    EXPECT_EQ(host.files["/pc/bin.4"].substr(0, 28),
              std::string("\x27\x0F" "\x27\x0F" "\x3B\x9A\xC9\xFF" "\x3B\x9A\xC9\xFF"
                          "\x0D\xE0\xB6\xB3\xA7\x63\xFF\xFF" "\x0D\xE0\xB6\xB3\xA7\x63\xFF\xFF"));
    for (int32_t type : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE("PC file type " + std::to_string(type));
        const std::string data = "/pc/bin." + std::to_string(type);
        const std::string fdf = "/pc/bin" + std::to_string(type) + ".fdf";
        const std::string member = "E2E/BIN(M" + std::to_string(type) + ")";
        Receive(Transfer(data, "E2E/BIN", type, fdf));
        ASSERT_THAT(host.Messages(), IsEmpty());
        if (type == 0) {
            // Fixed columns: 11 characters for a halfword or word, 20 for a doubleword, one
            // more with decimal places.
            EXPECT_EQ(host.files[data].substr(0, 87),
                      "       9999       99.99  999999999  999999.999  999999999999999999  "
                      "9999999999999.99999");
        }
        if (type == 2) {
            EXPECT_THAT(host.files[data], ::testing::StartsWith(
                "9999,99.99,999999999,999999.999,999999999999999999,9999999999999.99999\r\n"
                "-9999,-99.99,-999999999,-999999.999,-999999999999999999,-9999999999999.99999\r\n"
                "0,-.01,1,-.001,-1,.00001\r\n"));
        }
        Send(Transfer(data, member, 9, fdf));
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(Rows(member), stored);
    }
}

// Host records as IBM i writes them: packed with sign F for positive and D for negative, zoned
// with zone F and D in the last digit; whichever engine keeps the values.
TEST_P(RoundTripTest, PackedAndZonedSignsAreIbmIsPreferredOnes) {
    CreateFile("E2E/SIGN", "P:packed(5,0),Z:zoned(3,1)", {{"11", "1.5"}, {"-41", "-0.2"}, {"0", "0"}});
    Receive(Transfer("/pc/sign.4", "E2E/SIGN", 4));
    ASSERT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(host.files["/pc/sign.4"].substr(0, 18),
              std::string("\x00\x01\x1F" "\xF0\xF1\xF5" "\x00\x04\x1D" "\xF0\xF0\xD2" "\x00\x00\x0F" "\xF0\xF0\xF0", 18));
}

// More records than the engines read in one batch: every record in order, the characters that
// the database's bulk text escapes (backslash, tab) among them, there and back unchanged.
TEST_P(RoundTripTest, ManyRecordsComeBackInOrderAcrossBatches) {
    std::vector<hostdb::RowValues> rows;
    for (int i = 1; i <= 10000; ++i) {
        const std::string name = i % 3 == 0 ? "a\\b" + std::to_string(i) : i % 3 == 1 ? "t\tz" + std::to_string(i) : "n" + std::to_string(i);
        rows.push_back({std::to_string(i), name, std::to_string(i % 2 ? -i : i) + ".5", "0" + std::to_string(i % 10)});
    }
    CreateFile("E2E/MANY", "ID:packed(9),NAME:char(12),AMOUNT:zoned(9,1),CODE:hex(1)", rows);
    const std::vector<hostdb::RowValues> stored = Rows("E2E/MANY");
    ASSERT_EQ(stored.size(), rows.size());
    EXPECT_EQ(stored[9999][1], "t\tz10000");
    Receive(Transfer("/pc/many.4", "E2E/MANY", 4, "/pc/many.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    Send(Transfer("/pc/many.4", "E2E/MANY(BACK)", 9, "/pc/many.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(Rows("E2E/MANY(BACK)"), stored);
    Receive(Transfer("/pc/many.again", "E2E/MANY(BACK)", 4));
    ASSERT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(host.files["/pc/many.again"], host.files["/pc/many.4"]);
}

// Characters that the database's bulk text reads as escapes, markers or line ends: backslashes
// (\N is its null, \. its end of data) sent in every PC file type, and a carriage return, line
// feed and tab in fixed binary and host records (text types refuse line ends in a value), stored
// exactly as sent and received back the same.
TEST_P(RoundTripTest, BulkTextEscapesAreStoredAsSent) {
    const std::vector<hostdb::RowValues> backslashes = {
        {"1", "a\\b"}, {"2", "\\\\x"}, {"3", "end\\"}, {"4", "\\N"}, {"5", "\\."}, {"6", "\\r\\n\\t"}};
    const std::vector<hostdb::RowValues> lineEnds = {{"1", "a\rb"}, {"2", "x\ny"}, {"3", "t\tz\r"}, {"4", "\\\r"}};
    struct Case {
        const char* file;
        const std::vector<hostdb::RowValues>& rows;
        std::vector<int32_t> types;
    } cases[] = {
        {"E2E/BSL", backslashes, {0, 1, 2, 3, 4, 5}},
        {"E2E/CRS", lineEnds, {3, 4}},
    };
    for (const Case& c : cases) {
        CreateFile(c.file, "ID:zoned(3),NAME:char(12)", c.rows);
        ASSERT_EQ(Rows(c.file), c.rows);
        for (int32_t type : c.types) {
            SCOPED_TRACE(std::string(c.file) + " in PC file type " + std::to_string(type));
            const std::string data = "/pc/esc." + std::to_string(type);
            const std::string member = std::string(c.file) + "(M" + std::to_string(type) + ")";
            Receive(Transfer(data, c.file, type, "/pc/esc.fdf"));
            ASSERT_THAT(host.Messages(), IsEmpty());
            Send(Transfer(data, member, 9, "/pc/esc.fdf"));
            ASSERT_THAT(host.Messages(), IsEmpty());
            EXPECT_EQ(Rows(member), c.rows);
            Receive(Transfer(data + ".again", member, type));
            EXPECT_EQ(host.files[data + ".again"], host.files[data]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LinkModes, RoundTripTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
