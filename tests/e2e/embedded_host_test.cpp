// vxfr against the embedded host: the demo host, every PC file type received and sent back, a
// description file, the exit statuses, and a failed receive that leaves the old file alone.
#include <gmock/gmock.h>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class VxfrEmbeddedHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunResult demo = Run({"host", "demo"});
        ASSERT_EQ(demo.status, 0) << demo.err;
    }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    }
    test::ScratchFolder folder;
};

TEST_F(VxfrEmbeddedHostTest, ListsFilesAndFields) {
    RunResult files = Run({"list", "DEMO/"});
    EXPECT_EQ(files.status, 0) << files.err;
    EXPECT_THAT(Lines(files.out), ElementsAre("DEMO/CUSTOMERS", "DEMO/EVENTS", "DEMO/INBOX", "DEMO/ITEMS"));
    RunResult fields = Run({"list", "--fields", "DEMO/ITEMS"});
    EXPECT_EQ(fields.status, 0) << fields.err;
    EXPECT_THAT(Lines(fields.out), ElementsAre("ITEM", "QTY", "WEIGHT", "RATE", "CODE"));
}

TEST_F(VxfrEmbeddedHostTest, ReceiveWithAQuery) {
    RunResult run = Run({"receive", "DEMO/ITEMS", "-", "--select", "ITEM, QTY", "--where", "QTY > 100",
                         "--order-by", "QTY DESC", "--count"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "NUT-M6,3400\r\nBOLT-M6,1200\r\n\x1A");  // a text file ends with the DOS end mark
    EXPECT_EQ(run.err, "");
}

TEST_F(VxfrEmbeddedHostTest, EveryPcFileTypeGoesBothWays) {
    for (const char* type : {"fixed", "quoted-csv", "csv", "tsv", "binary", "host"}) {
        SCOPED_TRACE(type);
        std::string data = std::string("items.") + type;
        std::string fdf = std::string("items-") + type + ".fdf";
        std::string copy = std::string("DEMO/C") + std::to_string(std::string(type).size()) + type[0];
        RunResult out = Run({"receive", "DEMO/ITEMS", data, "--type", type, "--fdf", fdf});
        ASSERT_EQ(out.status, 0) << out.err;
        RunResult back = Run({"send", data, copy, "--fdf", fdf, "--create", "file", "--reffile", "DEMO/ITEMS"});
        ASSERT_EQ(back.status, 0) << back.err;
        RunResult again = Run({"receive", copy, "again", "--type", type});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(folder.Read("again"), folder.Read(data));
        EXPECT_THAT(folder.Read(fdf), testing::StartsWith("PCFDF\r\n"));
    }
}

TEST_F(VxfrEmbeddedHostTest, ReplacingDataAsksFirst) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    RunResult declined = Run({"send", "c.csv", "DEMO/CUSTOMERS", "--fdf", "c.fdf"});
    EXPECT_EQ(declined.status, 1);
    EXPECT_THAT(declined.err, HasSubstr("replace it? [2002] no"));
    RunResult accepted = Run({"--yes", "send", "c.csv", "DEMO/CUSTOMERS", "--fdf", "c.fdf"});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    RunResult after = Run({"receive", "DEMO/CUSTOMERS", "d.csv"});
    EXPECT_EQ(folder.Read("d.csv"), folder.Read("c.csv"));
}

TEST_F(VxfrEmbeddedHostTest, FailedReceiveLeavesTheOldFile) {
    folder.Write("old.csv", "precious\n");
    RunResult run = Run({"receive", "DEMO/NOPE", "old.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("[4408]"));
    EXPECT_THAT(run.err, HasSubstr("NOPE"));
    EXPECT_EQ(Lines(run.err).size(), 1u);
    EXPECT_EQ(folder.Read("old.csv"), "precious\n");
    EXPECT_EQ(folder.Listing(), "host.db old.csv ");
}

TEST_F(VxfrEmbeddedHostTest, ErrorsOfTheLibraryAreStatusOne) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"send", "host.db", "DEMO/INBOX", "--send-fields", "description"}, "[4412]"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--where", "NOSUCH > 1"}, "[4408]"},
        {{"receive", "DEMO/ITEMS", "x.csv", "--decimal-separator", "comma"}, "[4433]"},
        {{"host", "init"}, "vxfr: host init: "},
    };
    for (const Case& c : cases) {
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, 1) << c.says << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.says));
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    }
    EXPECT_EQ(folder.Listing(), "host.db ");
}

TEST_F(VxfrEmbeddedHostTest, HostCommands) {
    RunResult create = Run({"host", "create", "SALES/ORDERS", "--fields",
                            "NAME:char(20),AMOUNT:packed(11,2),QTY:binary,RATE:binary(9,2),SHIPPED:date"});
    ASSERT_EQ(create.status, 0) << create.err;
    RunResult describe = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(describe.status, 0) << describe.err;
    EXPECT_THAT(describe.out, HasSubstr("AMOUNT:packed(11,2)"));
    EXPECT_THAT(describe.out, HasSubstr("member ORDERS  0 records"));
    EXPECT_EQ(Run({"host", "drop", "SALES"}).status, 0);
    RunResult gone = Run({"host", "describe", "SALES/ORDERS"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(Run({"host", "create", "SALES/BAD", "--fields", "X:float"}).status, 1);
    RunResult noFields = Run({"host", "create", "SALES/BAD"});
    EXPECT_EQ(noFields.status, 2);
    EXPECT_THAT(noFields.err, HasSubstr("--fields"));
}

}  // namespace
}  // namespace vxfr::e2e

namespace vxfr::e2e {
namespace {

TEST(VxfrNoHostTest, MissingHostDatabaseIsOneLineAndStatusOne) {
    test::ScratchFolder folder;
    RunResult run = RunVxfr({"--host-db", "none.db", "list"}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vxfr: there is no host database none.db (vxfr host demo or vxfr host init makes one)\n");
    EXPECT_EQ(folder.Listing(), "");
}

}  // namespace
}  // namespace vxfr::e2e
