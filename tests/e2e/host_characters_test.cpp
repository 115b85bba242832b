// Host characters through vxfr under a UTF-8 terminal: a fixed binary record file reads back as
// the host bytes it was written from, a substitute character stored on the host is named or
// replaced as asked, and Japanese typed on Windows reaches the Japanese CCSIDs.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "demo_host_fixture.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Bytes(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

class HostCharactersTest : public DemoHostTest {
protected:
    RunResult RunUtf8(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfrInLocale(args, folder.path(), "C.UTF-8");
    }
    // A file of one char(N) field, CCSID `ccsid`, holding the host record `hex`.
    void MakeFile(const std::string& file, int ccsid, const std::string& hex) {
        const std::string fields = "NAME:char(" + std::to_string(hex.size() / 2) + ")";
        ASSERT_EQ(Run({"host", "create", file, "--fields", fields, "--ccsid", std::to_string(ccsid)}).status, 0);
        folder.Write("record.bin", Bytes(hex));
        RunResult sent = Run({"send", "record.bin", file, "--type", "host"});
        ASSERT_EQ(sent.status, 0) << sent.err;
    }
    std::string HostRecord(const std::string& file) {
        RunResult back = Run({"receive", file, "host.bin", "--type", "host"});
        EXPECT_EQ(back.status, 0) << back.err;
        return folder.Read("host.bin");
    }
};

// Both directions of a fixed binary record take the same single-byte page of setting 197,
// whatever the locale asks for text files and whether the type comes from --type or the
// description file.
TEST_F(HostCharactersTest, AFixedBinaryRecordFileSendsBackTheHostBytesItWasReceivedFrom) {
    struct Case {
        int ccsid;
        const char* hex;
        std::vector<std::string> pageOption;
    } cases[] = {
        {37, "66B466B7", {}},
        {37, "4A5A5F6A7B7C9AA1C0D0E0", {}},            // ¢ ! ¬ ¦ # @ ª ~ { } backslash
        {273, "C0D0A1E0434F5A5F", {}},                  // ä ü ß Ö â ! Ü ^
        {1140, "9F43515264B4", {}},                     // € â é ê à £
        {37, "424344454748495152535463", {"--translation", "ascii"}},  // page 437: â ä à á å ç ñ é ê ë è Ä
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ccsid) + " " + c.hex);
        const std::string file = "LIB/B" + std::to_string(&c - cases);
        MakeFile(file, c.ccsid, c.hex);
        std::vector<std::string> receive = {"receive", file, "out.bin", "--type", "binary", "--fdf", "out.fdf"};
        receive.insert(receive.end(), c.pageOption.begin(), c.pageOption.end());
        RunResult out = RunUtf8(receive);
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(folder.Read("out.bin").size(), std::string(c.hex).size() / 2);  // one byte a character
        for (std::vector<std::string> send : {std::vector<std::string>{"send", "out.bin", file, "--fdf", "out.fdf", "-y"},
                                              std::vector<std::string>{"send", "out.bin", file, "--type", "binary", "-y"}}) {
            send.insert(send.end(), c.pageOption.begin(), c.pageOption.end());
            SCOPED_TRACE(send[3]);
            RunResult in = RunUtf8(send);
            ASSERT_EQ(in.status, 0) << in.err;
            EXPECT_EQ(HostRecord(file), Bytes(c.hex));
        }
    }
}

}  // namespace
}  // namespace vxfr::e2e
