// Host characters through vxfr under a UTF-8 terminal: a fixed binary record file reads back as
// the host bytes it was written from, a substitute character stored on the host is named or
// replaced as asked, and Japanese typed on Windows reaches the Japanese CCSIDs.
#include <gmock/gmock.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <memory>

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

// The host bytes of a CCSID, in hex, whose characters the PC page holds (ICU is the judge), the
// C1 controls left out: no Windows page has them.
std::string EveryByteThePageHolds(int ccsid, const char* page) {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> host(ucnv_open(("ibm-" + std::to_string(ccsid)).c_str(), &error),
                                                            ucnv_close);
    std::unique_ptr<UConverter, decltype(&ucnv_close)> pc(ucnv_open(page, &error), ucnv_close);
    if (U_FAILURE(error)) return {};
    ucnv_setFromUCallBack(pc.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    std::string hex;
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        UChar character = 0;
        error = U_ZERO_ERROR;
        if (ucnv_toUChars(host.get(), &character, 1, &in, 1, &error) != 1 || (character >= 0x80 && character < 0xA0)) continue;
        char out[4];
        error = U_ZERO_ERROR;
        if (ucnv_fromUChars(pc.get(), out, sizeof out, &character, 1, &error) != 1 || U_FAILURE(error)) continue;
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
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
        std::string hex;
        std::vector<std::string> pageOption;
    };
    std::vector<Case> cases = {
        {37, "66B466B7", {}},
        {37, "4A5A5F6A7B7C9AA1C0D0E0", {}},            // ¢ ! ¬ ¦ # @ ª ~ { } backslash
        {273, "C0D0A1E0434F5A5F", {}},                  // ä ü ß Ö â ! Ü ^
        {1140, "9F43515264B4", {}},                     // € â é ê à £
        {37, "424344454748495152535463", {"--translation", "ascii"}},  // page 437: â ä à á å ç ñ é ê ë è Ä
    };
    for (int ccsid : {37, 273, 1140}) {
        cases.push_back({ccsid, EveryByteThePageHolds(ccsid, "windows-1252"), {}});
        ASSERT_EQ(cases.back().hex.size(), 2u * (256 - 32));  // all but the C1 controls
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ccsid) + " " + c.hex);
        const std::string file = "LIB/B" + std::to_string(&c - cases.data());
        MakeFile(file, c.ccsid, c.hex);
        std::vector<std::string> receive = {"receive", file, "out.bin", "--type", "binary", "--fdf", "out.fdf"};
        receive.insert(receive.end(), c.pageOption.begin(), c.pageOption.end());
        RunResult out = RunUtf8(receive);
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(folder.Read("out.bin").size(), c.hex.size() / 2);  // one byte a character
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

// The host's substitute character (0x3F) would end a PC text file as 0x1A: named as what it is,
// or written as the substitute sign of the encoding and counted; the display shows the sign.
TEST_F(HostCharactersTest, ASubstituteStoredOnTheHostIsNamedOrReplacedAsAsked) {
    MakeFile("LIB/SUB", 37, "C13FC240");  // A, SUB, B
    struct Case {
        const char* encoding;
        bool substitute;
        const char* received;  // null: refused
    } cases[] = {
        {"utf-8", false, nullptr},
        {"utf-8", true, "A\uFFFDB\r\n\x1A"},
        {"windows-1252", true, "A?B\r\n\x1A"},
        {"cp437", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + (c.substitute ? " --substitute" : ""));
        std::vector<std::string> args = {"receive", "LIB/SUB", "sub.csv", "--type", "csv", "--pc-encoding", c.encoding};
        if (c.substitute) args.push_back("--substitute");
        folder.Write("sub.csv", "kept");
        RunResult out = RunUtf8(args);
        if (!c.received) {
            EXPECT_EQ(out.status, 1);
            EXPECT_THAT(out.err, HasSubstr("record 1, field NAME: \"A\\x1AB\" holds the substitute character (0x3F on the host)"));
            EXPECT_THAT(out.err, Not(HasSubstr("line end")));
            EXPECT_EQ(folder.Read("sub.csv"), "kept");
            continue;
        }
        EXPECT_EQ(out.status, 0) << out.err;
        EXPECT_THAT(out.err, HasSubstr("1 to the PC: characters without an equivalent were replaced"));
        EXPECT_EQ(folder.Read("sub.csv"), c.received);
    }
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        RunResult shown = RunVxfrInLocale({"--host-db", folder.File("host.db"), "show", "LIB/SUB"}, folder.path(), locale);
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_THAT(shown.out, Not(HasSubstr("\x1A")));
        EXPECT_THAT(shown.out, HasSubstr(std::string(locale) == "C" ? "A?B" : "A\uFFFDB"));
    }
}

// Japanese typed on Windows: FULLWIDTH TILDE and its kin are taken by 930 and 939 as the
// characters IBM's tables give them, which a receive then gives back.
TEST_F(HostCharactersTest, JapaneseTypedOnWindowsReachesTheJapaneseCcsids) {
    const std::string typed = "\uFF5E\uFF0D\uFFE4\u2015\u2225";
    for (int ccsid : {930, 939}) {
        SCOPED_TRACE(ccsid);
        const std::string file = "LIB/W" + std::to_string(ccsid);
        ASSERT_EQ(Run({"host", "create", file, "--fields", "NAME:char(12)", "--ccsid", std::to_string(ccsid)}).status, 0);
        folder.Write("typed.csv", typed + "\r\n");
        RunResult in = RunUtf8({"send", "typed.csv", file, "--type", "csv", "--pc-encoding", "utf-8"});
        ASSERT_EQ(in.status, 0) << in.err;
        EXPECT_EQ(HostRecord(file), Bytes("0E43A142604" "26A444A447C0F"));
        RunResult out = RunUtf8({"receive", file, "-", "--type", "csv", "--pc-encoding", "utf-8"});
        EXPECT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.out, "\u301C\u2212\u00A6\u2014\u2016\r\n\x1A");
    }
}

// One bad record among good ones: the send stores none of them and names the bad one.
TEST_F(HostCharactersTest, ARecordTheCcsidCannotHoldStopsTheSendWithNothingStored) {
    MakeFile("LIB/MIX", 930, "C1C10E45410F");
    const std::string before = HostRecord("LIB/MIX");
    folder.Write("three.bin", Bytes("C2C2C2C2C2C2" "C3C30E45410F" "C4C40E45410E"));  // the third: SO inside a run
    RunResult sent = Run({"send", "three.bin", "LIB/MIX", "--type", "host", "-y"});
    EXPECT_EQ(sent.status, 1);
    EXPECT_THAT(sent.err, HasSubstr("Record 3, field NAME: the shift-out 0x0E at position 6 stands inside a double-byte run."));
    EXPECT_EQ(HostRecord("LIB/MIX"), before);
}

}  // namespace
}  // namespace vxfr::e2e
