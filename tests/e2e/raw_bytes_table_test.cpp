// Every byte into character fields as host records (type 4), through vxfr on the embedded host:
// alone, and as first and second byte of a pair between shift-out and shift-in. The host keeps a
// field whose characters give back its very bytes, and refuses any other naming record, field
// and position, keeping the member as it was; ICU's own whole-text conversion is the judge of
// which is which, so the host's tables are held against the converter they were built from.
#include <gmock/gmock.h>
#include <unicode/ucnv.h>

#include <memory>
#include <string>
#include <vector>

#include "demo_host_fixture.h"

namespace vxfr::e2e {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;

constexpr int kCcsids[] = {37, 273, 875, 930, 937, 1140};
constexpr size_t kFieldBytes = 4;  // B:char(4), after A:char(1)

// Whether ICU reads the bytes as text and writes that text as the same bytes.
bool RoundTripsInIcu(int ccsid, const std::string& bytes) {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(
        ucnv_open(("ibm-" + std::to_string(ccsid)).c_str(), &error), ucnv_close);
    if (U_FAILURE(error)) return false;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    UChar text[16];
    int32_t units = ucnv_toUChars(converter.get(), text, 16, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    if (U_FAILURE(error)) return false;
    char back[32];
    int32_t length = ucnv_fromUChars(converter.get(), back, sizeof back, text, units, &error);
    return U_SUCCESS(error) && std::string(back, static_cast<size_t>(length)) == bytes;
}

// Field B of every case: byte b alone, first of a pair, second of a pair.
std::vector<std::string> FieldCases() {
    std::vector<std::string> cases;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        cases.push_back(std::string{byte, '\x40', '\x40', '\x40'});
        cases.push_back(std::string{'\x0E', byte, '\xC1', '\x0F'});
        cases.push_back(std::string{'\x0E', '\x4C', byte, '\x0F'});
    }
    return cases;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
    return hex;
}

using RawBytesTableTest = DemoHostTest;

TEST_F(RawBytesTableTest, EveryByteInEveryShiftContextIsKeptExactlyOrRefusedWithItsPlace) {
    for (int ccsid : kCcsids) {
        SCOPED_TRACE("CCSID " + std::to_string(ccsid));
        const std::string file = "LIB/R" + std::to_string(ccsid);
        ASSERT_EQ(Run({"host", "create", file, "--fields", "A:char(1),B:char(4)", "--ccsid", std::to_string(ccsid)}).status, 0);
        std::string kept;
        std::vector<std::string> refused;
        for (const std::string& field : FieldCases()) {
            ASSERT_EQ(field.size(), kFieldBytes);
            (RoundTripsInIcu(ccsid, field) ? kept : refused.emplace_back()) += "\xC1" + field;
        }
        // Kept: at least a third of the cases in every CCSID (the judge itself is not broken).
        EXPECT_GT(kept.size(), 5u * 256);

        folder.Write("kept.bin", kept);
        RunResult sent = Run({"send", "kept.bin", file, "--type", "host", "-y"});
        ASSERT_EQ(sent.status, 0) << sent.err;
        RunResult back = Run({"receive", file, "back.bin", "--type", "host"});
        ASSERT_EQ(back.status, 0) << back.err;
        ASSERT_EQ(Hex(folder.Read("back.bin")), Hex(kept));

        for (const std::string& record : refused) {
            SCOPED_TRACE(Hex(record));
            folder.Write("one.bin", record);
            RunResult one = Run({"send", "one.bin", file, "--type", "host", "-y"});
            EXPECT_EQ(one.status, 1);
            EXPECT_THAT(one.err, HasSubstr("Record 1, field B: "));
            EXPECT_THAT(one.err, ContainsRegex("at position [1-4] "));
        }
        // No refused send stored anything, and the member reads back whole.
        RunResult after = Run({"receive", file, "after.bin", "--type", "host"});
        ASSERT_EQ(after.status, 0) << after.err;
        EXPECT_EQ(Hex(folder.Read("after.bin")), Hex(kept));
    }
}

}  // namespace
}  // namespace vxfr::e2e
