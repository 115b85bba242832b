// Binary fields as an independent writer makes them: GnuCOBOL's COMP items compiled without
// binary truncation (-fnotrunc) hold the whole range of their bytes, big-endian as IBM i has
// them. Its records, sent as host records, are every value they hold.
#include <gmock/gmock.h>

#include <cstdlib>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

// Two records of the ends of each range; HD is S9V99 in two bytes, as IBM i's B 3 2.
constexpr const char* kWriter = R"(       IDENTIFICATION DIVISION.
       PROGRAM-ID. BINEXT.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OUT-FILE ASSIGN TO "rec.bin"
               ORGANIZATION IS RECORD SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD OUT-FILE.
       01 OUT-REC.
          05 H   PIC S9(4)  COMP.
          05 HD  PIC S9V99  COMP.
          05 W   PIC S9(9)  COMP.
          05 D   PIC S9(18) COMP.
       PROCEDURE DIVISION.
           OPEN OUTPUT OUT-FILE.
           MOVE -32768 TO H. MOVE 166.19 TO HD.
           MOVE -2147483648 TO W. MOVE -9223372036854775808 TO D.
           WRITE OUT-REC.
           MOVE 32767 TO H. MOVE -327.68 TO HD.
           MOVE 2147483647 TO W. MOVE 9223372036854775807 TO D.
           WRITE OUT-REC.
           CLOSE OUT-FILE.
           STOP RUN.
)";

TEST(VxfrCobolBinaryTest, RecordsWrittenWithoutBinaryTruncationArriveWhole) {
    ASSERT_EQ(std::system("command -v cobc >/dev/null"), 0) << "GnuCOBOL (cobc) is not installed: run scripts/install-deps.sh";
    test::ScratchFolder folder;
    folder.Write("binext.cob", kWriter);
    const std::string build = "cd '" + folder.path() + "' && cobc -x -fnotrunc -fbinary-size=2-4-8 -fbinary-byteorder=big-endian"
                              " -o binext binext.cob && ./binext";
    ASSERT_EQ(std::system(build.c_str()), 0);
    ASSERT_EQ(folder.Read("rec.bin").size(), 32u);

    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    };
    ASSERT_EQ(run({"host", "init"}).status, 0);
    ASSERT_EQ(run({"host", "create", "COB/BIN", "--fields", "H:binary(4),HD:binary(3,2),W:binary(9),D:binary(18)"}).status, 0);
    ASSERT_EQ(run({"receive", "COB/BIN", "empty.rec", "--type", "host", "--fdf", "bin.fdf"}).status, 0);
    RunResult sent = run({"send", "rec.bin", "COB/BIN", "--fdf", "bin.fdf"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    RunResult received = run({"receive", "COB/BIN", "-"});
    ASSERT_EQ(received.status, 0) << received.err;
    EXPECT_EQ(received.out, "-32768,166.19,-2147483648,-9223372036854775808\r\n"
                            "32767,-327.68,2147483647,9223372036854775807\r\n\x1A");
    // And back as the same bytes.
    ASSERT_EQ(run({"receive", "COB/BIN", "again.bin", "--type", "host"}).status, 0);
    EXPECT_EQ(folder.Read("again.bin"), folder.Read("rec.bin"));
}

}  // namespace
}  // namespace vxfr::e2e
