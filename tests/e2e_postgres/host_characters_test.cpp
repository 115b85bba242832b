// Host records sent raw to a PostgreSQL host system: the character fields are checked against
// their CCSID as on the embedded host, each fault refused naming record, field and position,
// and what is kept reads back as the same bytes.
#include <gmock/gmock.h>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

std::string Bytes(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

class PostgresHostCharactersTest : public PostgresVxfrTest {};

TEST_F(PostgresHostCharactersTest, RawRecordsAreKeptExactlyOrRefusedWithTheirPlace) {
    ASSERT_EQ(Run({"host", "init"}).status, 0);
    struct Case {
        int ccsid;
        const char* hex;      // A:char(1), B:char(5)
        const char* refusal;  // null: kept
    } cases[] = {
        {37, "C1C1C2C3C440", nullptr},
        {37, "C101FF3F4040", nullptr},  // controls, the substitute and 0xFF are characters of 37
        {37, "C1C100C14040", "Record 1, field B: byte 0x00 at position 2 is the character NUL, which a PostgreSQL host system cannot keep."},
        {930, "C1C10E45410F", nullptr},
        {930, "C1C1ECC24040", "Record 1, field B: byte 0xEC at position 2 is not a character of CCSID 930."},
        {930, "C1C1C10E4541", "Record 1, field B: the shift-out 0x0E at position 3 has no shift-in after it in the field."},
        {937, "C10E00000F40", "Record 1, field B: the double-byte code 0x0000 at position 2 is not a character of CCSID 937."},
        {875, "C1E1ECFC4040", "Record 1, field B: byte 0xE1 at position 1 is not a character of CCSID 875."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ccsid) + " " + c.hex);
        const std::string file = "LIB/P" + std::to_string(&c - cases);
        ASSERT_EQ(Run({"host", "create", file, "--fields", "A:char(1),B:char(5)", "--ccsid", std::to_string(c.ccsid)}).status, 0);
        folder.Write("record.bin", Bytes(c.hex));
        RunResult sent = Run({"send", "record.bin", file, "--type", "host"});
        if (c.refusal) {
            EXPECT_EQ(sent.status, 1);
            EXPECT_THAT(sent.err, HasSubstr(c.refusal));
            EXPECT_EQ(Value("SELECT count(*) FROM " + file.substr(0, 3) + "." + file.substr(4)), "0");
            continue;
        }
        ASSERT_EQ(sent.status, 0) << sent.err;
        RunResult back = Run({"receive", file, "back.bin", "--type", "host"});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(folder.Read("back.bin"), Bytes(c.hex));
    }
}

}  // namespace
}  // namespace vxfr::e2e
