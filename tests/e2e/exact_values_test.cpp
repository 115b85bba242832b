// vxfr against the embedded host with values that cannot pass unchanged: characters that one
// side's code page lacks, in both directions and through both routers. Each stops the transfer
// with the line (or record) and field, exits 1, and leaves the member or PC file as it was.
#include <gmock/gmock.h>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

class VxfrExactValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Run({"host", "init"}).status, 0);
        RunResult create = Run({"host", "create", "X/T", "--fields", "NAME:char(8),QTY:binary(4)"});
        ASSERT_EQ(create.status, 0) << create.err;
        folder.Write("t.fdf", "PCFDF\r\nPCFT 99\r\nPCFO 7,6,10,7,1\r\nPCFL NAME 1 8\r\nPCFL QTY 2 3\r\n");
        folder.Write("good.csv", "AB,1\r\nCD,2\r\n");
        RunResult send = Run({"--yes", "send", "good.csv", "X/T", "--fdf", "t.fdf"});
        ASSERT_EQ(send.status, 0) << send.err;
    }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    }
    std::string Received() {
        RunResult run = Run({"receive", "X/T", "-"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    test::ScratchFolder folder;
};

// The euro sign (ANSI 0x80) has no equivalent in CCSID 37. The PC Support router leaves the
// translation to the host, the NS Router translates in the library: both refuse line 2, NAME.
TEST_F(VxfrExactValuesTest, UntranslatableCharacterStopsTheSendNamingLineAndField) {
    folder.Write("bad.csv", "EF,3\r\nG\x80H,4\r\n");
    for (const char* mode : {"router", "nsrouter"}) {
        SCOPED_TRACE(mode);
        RunResult run = Run({"--yes", "--link-mode", mode, "send", "bad.csv", "X/T", "--fdf", "t.fdf"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr("line 2, field NAME")) << run.err;
        EXPECT_EQ(Received(), "AB,1\r\nCD,2\r\n\x1A");
    }
}

// A fixed binary record goes to the host untranslated through the PC Support router: the host
// refuses the record and names it with its field.
TEST_F(VxfrExactValuesTest, UntranslatableCharacterInAFixedBinaryRecordIsRefusedByTheHost) {
    folder.Write("bad.bin", std::string("EF      \x03\x00" "G\x80H     \x04\x00", 20));
    folder.Write("bin.fdf", "PCFDF\r\nPCFT 2\r\nPCFO 7,6,10,7,1\r\nPCFL NAME 1 8\r\nPCFL QTY 4 2\r\n");
    RunResult run = Run({"--yes", "--link-mode", "router", "send", "bad.bin", "X/T", "--fdf", "bin.fdf"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Record 2, field NAME: the PC character 0x80 at position 2 has no equivalent in CCSID 37."));
    EXPECT_EQ(Received(), "AB,1\r\nCD,2\r\n\x1A");
}

// EBCDIC 0x15 (new line) and 0xFF have no character in the ANSI page: the receive stops at the
// record and names the field, and an existing PC file stays as it was.
TEST_F(VxfrExactValuesTest, HostCharacterWithoutPcEquivalentStopsTheReceiveNamingRecordAndField) {
    const std::string hostRecords = std::string("\xC1\xC2\x40\x40\x40\x40\x40\x40\x00\x01", 10) +
                                    std::string("\xC3\x15\xC4\x40\x40\x40\x40\x40\x00\x02", 10);
    folder.Write("raw.bin", hostRecords);
    folder.Write("raw.fdf", "PCFDF\r\nPCFT 6\r\nPCFO 7,6,10,7,1\r\nPCFL NAME 10 8\r\nPCFL QTY 4 2\r\n");
    RunResult send = Run({"--yes", "send", "raw.bin", "X/T", "--fdf", "raw.fdf"});
    ASSERT_EQ(send.status, 0) << send.err;
    folder.Write("out.csv", "precious\n");
    for (const char* mode : {"router", "nsrouter"}) {
        SCOPED_TRACE(mode);
        RunResult run = Run({"--link-mode", mode, "receive", "X/T", "out.csv"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr("record 2, field NAME")) << run.err;
        EXPECT_EQ(folder.Read("out.csv"), "precious\n");
    }
}

// Arithmetic in a select is exact at Db2 for i's result type, or refused.
TEST_F(VxfrExactValuesTest, SelectArithmeticOnDecimalsIsExactOrRefused) {
    ASSERT_EQ(Run({"host", "create", "X/P", "--fields", "A:packed(31,2),Z:zoned(5,1)"}).status, 0);
    folder.Write("p.csv", "1234567890123456789.01,1.5\r\n-0.01,2.5\r\n");
    folder.Write("p.fdf", "PCFDF\r\nPCFT 99\r\nPCFO 7,6,10,7,1\r\nPCFL A 2 33/2\r\nPCFL Z 2 7/1\r\n");
    ASSERT_EQ(Run({"--yes", "send", "p.csv", "X/P", "--fdf", "p.fdf"}).status, 0);
    RunResult product = Run({"receive", "X/P", "-", "--select", "A*3, A/7"});
    EXPECT_EQ(product.status, 0) << product.err;
    EXPECT_EQ(product.out, "3703703670370370367.03,176366841446208112.71\r\n-.03,0\r\n\x1A");
    RunResult totals = Run({"receive", "X/P", "-", "--select", "sum(A), avg(A), max(A*Z)"});
    EXPECT_EQ(totals.status, 0) << totals.err;
    EXPECT_EQ(totals.out, "1234567890123456789.,617283945061728394.5,1851851835185185183.515\r\n\x1A");
    folder.Write("old.csv", "precious\n");
    RunResult refused = Run({"receive", "X/P", "old.csv", "--select", "A*A"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("a result does not fit decimal(31,4)"));
    EXPECT_EQ(folder.Read("old.csv"), "precious\n");
}

}  // namespace
}  // namespace vxfr::e2e
