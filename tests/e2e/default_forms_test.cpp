// vxfr's own text forms (a header row in delimited text, numbers at their scale with a leading zero
// and zeros written as 0, LF, no end-of-file byte) against the library's historic forms that
// --classic and a profile's forms = "classic" give back; each read back by a send to the same bytes.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "demo_host_fixture.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

class VxfrDefaultFormsTest : public DemoHostTest {
protected:
    void SetUp() override {
        DemoHostTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Run({"host", "create", "T/NUMS", "--fields",
                       "Z:zoned(5,0),P:packed(5,2),B:binary(9,2),D:zoned(2,2),Q:packed(3,0)"}).status, 0);
        Write("nums.csv", "0,0,0,0,0\n-1,-0.75,-0.75,-0.75,-5\n12,1.5,0.05,0.5,7\n");
        RunResult sent = Run({"send", "nums.csv", "T/NUMS"});
        ASSERT_EQ(sent.status, 0) << sent.err;
        Write("classic.toml", "forms = \"classic\"\n");
    }
    // vxfr as a user runs it: no --classic unless the case gives it.
    RunResult User(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfrWithItsDefaults(args, folder.path());
    }
    std::string HostBytes() {
        RunResult run = Run({"receive", "T/NUMS", "-", "--type", "host"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder.File(name), std::ios::binary) << text;
    }
};

TEST_F(VxfrDefaultFormsTest, EveryFormIsWrittenAsExpectedAndSentBackToTheSameHostBytes) {
    struct Case {
        std::vector<std::string> global;   // before the command
        std::vector<std::string> options;  // of the receive and the send
        std::string bytes;
    };
    const std::string classicCsv = ",0,0,0,\r\n-1,-.75,-.75,-.75,-5\r\n12,1.5,.05,.5,7\r\n\x1A";
    const Case cases[] = {
        {{}, {}, "Z,P,B,D,Q\n0,0.00,0.00,0.00,0\n-1,-0.75,-0.75,-0.75,-5\n12,1.50,0.05,0.50,7\n"},
        {{}, {"--type", "tsv"}, "Z\tP\tB\tD\tQ\n0\t0.00\t0.00\t0.00\t0\n-1\t-0.75\t-0.75\t-0.75\t-5\n12\t1.50\t0.05\t0.50\t7\n"},
        {{}, {"--type", "quoted-csv"}, "\"Z\",\"P\",\"B\",\"D\",\"Q\"\n0,0.00,0.00,0.00,0\n-1,-0.75,-0.75,-0.75,-5\n12,1.50,0.05,0.50,7\n"},
        {{}, {"--eol", "crlf"}, "Z,P,B,D,Q\r\n0,0.00,0.00,0.00,0\r\n-1,-0.75,-0.75,-0.75,-5\r\n12,1.50,0.05,0.50,7\r\n"},
        {{"--classic"}, {}, classicCsv},
        {{"--profile", "classic.toml"}, {}, classicCsv},
        // An option given as well wins over the historic form.
        {{"--classic"}, {"--eol", "lf", "--numbers", "full"}, "0,0.00,0.00,0.00,0\n-1,-0.75,-0.75,-0.75,-5\n12,1.50,0.05,0.50,7\n\x1A"},
        {{"--profile", "classic.toml"}, {"--header", "--no-eof-mark"}, "Z,P,B,D,Q\r\n" + classicCsv.substr(0, classicCsv.size() - 1)},
        // Fixed text: a zero is 0 and a fraction has its leading zero where the column has room;
        // zoned(2,2) has none for the minus sign and keeps -.75. Never a header row.
        {{}, {"--type", "fixed", "--fdf", "nums.fdf"},
         "     0   0.00        0.000.00   0\n    -1  -0.75       -0.75-.75  -5\n    12   1.50        0.050.50   7\n"},
        {{"--classic"}, {"--type", "fixed", "--fdf", "nums.fdf"},
         "          .00         .00 .00\r\n    -1   -.75        -.75-.75  -5\r\n    12   1.50         .05 .50   7\r\n\x1A"},
    };
    const std::string before = HostBytes();
    for (const Case& c : cases) {
        std::vector<std::string> receive = c.global;
        receive.insert(receive.end(), {"receive", "T/NUMS", "got.txt"});
        receive.insert(receive.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::PrintToString(receive));
        RunResult got = User(receive);
        ASSERT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(folder.Read("got.txt"), c.bytes);
        std::vector<std::string> send = c.global;
        send.insert(send.end(), {"--yes", "send", "got.txt", "T/NUMS"});
        const bool described = std::find(c.options.begin(), c.options.end(), "--fdf") != c.options.end();
        for (size_t i = 0; i < c.options.size(); ++i) {
            // The receive's own options stay behind (a send reads either line end and end), and
            // the description file names the type.
            if (c.options[i] == "--eol" || c.options[i] == "--numbers" || (described && c.options[i] == "--type")) ++i;
            else if (c.options[i] != "--no-eof-mark") send.push_back(c.options[i]);
        }
        RunResult back = User(send);
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(HostBytes(), before);
    }
}

// A request saved under --classic runs in the historic forms again without it, and one saved in
// vxfr's forms keeps them under a profile of forms = "classic" only where it gave them.
TEST_F(VxfrDefaultFormsTest, ASavedRequestKeepsTheFormsItWasMadeIn) {
    ASSERT_EQ(User({"--classic", "receive", "T/NUMS", "old.csv", "--save", "old.toml"}).status, 0);
    EXPECT_THAT(folder.Read("old.toml"), HasSubstr("forms = 'classic'"));
    const std::string old = folder.Read("old.csv");
    std::remove(folder.File("old.csv").c_str());
    ASSERT_EQ(User({"run", "old.toml"}).status, 0);
    EXPECT_EQ(folder.Read("old.csv"), old);
    ASSERT_EQ(User({"receive", "T/NUMS", "new.csv", "--eol", "lf", "--save", "new.toml"}).status, 0);
    ASSERT_EQ(User({"--profile", "classic.toml", "run", "new.toml"}).status, 0);
    EXPECT_EQ(folder.Read("new.csv"), ",0,0,0,\n-1,-.75,-.75,-.75,-5\n12,1.5,.05,.5,7\n\x1A");
}

// A send reads a header by default, in delimited types only; a first line that names no fields
// is refused before anything is stored, pointing to --no-header.
TEST_F(VxfrDefaultFormsTest, ASendReadsAHeaderInDelimitedTypesOnly) {
    const std::string before = HostBytes();
    Write("bare.csv", "1,1.25,0.5,0.1,2\n");
    RunResult bare = User({"--yes", "send", "bare.csv", "T/NUMS"});
    EXPECT_EQ(bare.status, 1);
    EXPECT_THAT(bare.err, HasSubstr("column 1 (\"1\") is not a field name"));
    EXPECT_THAT(bare.err, HasSubstr("--no-header"));
    EXPECT_EQ(HostBytes(), before);
    RunResult plain = User({"--yes", "send", "bare.csv", "T/NUMS", "--no-header"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(User({"receive", "T/NUMS", "-"}).out, "Z,P,B,D,Q\n1,1.25,0.50,0.10,2\n");
    // Fixed text has columns, not named fields: its first line is a record, header or not.
    ASSERT_EQ(User({"receive", "T/NUMS", "nums.txt", "--type", "fixed", "--fdf", "nums.fdf"}).status, 0);
    Write("two.txt", "     1   1.25        0.500.10   2\n     3   3.25        0.500.10   4\n");
    for (const char* header : {"--header", "--no-header"}) {
        SCOPED_TRACE(header);
        RunResult fixed = User({"--yes", "send", "two.txt", "T/NUMS", "--fdf", "nums.fdf", header});
        ASSERT_EQ(fixed.status, 0) << fixed.err;
        EXPECT_EQ(User({"receive", "T/NUMS", "-", "--type", "fixed", "--fdf", "nums.fdf"}).out,
                  folder.Read("two.txt"));
    }
}

}  // namespace
}  // namespace vxfr::e2e
