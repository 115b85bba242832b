// Host files of their own CCSID on every engine: the catalog keeps the CCSID, a send from UTF-8
// stores every character the CCSID holds and names the one it lacks, and a receive gives the
// same UTF-8 back; a file created from a reference file takes its CCSID.
#include <gmock/gmock.h>

#include <set>

#include "host_transfer_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class FileCcsidTest : public HostTransferTest {
protected:
    void SetUp() override {
        HostTransferTest::SetUp();
        host.Set(213, "utf-8");
        ASSERT_FALSE(database->CreateLibrary("E2E"));
    }
    // A file NAME:char(12),N:zoned(3) of CCSID `ccsid` with one ASCII row, and its description.
    std::string MakeFile(uint16_t ccsid) {
        const std::string file = "C" + std::to_string(ccsid);
        std::vector<hostdb::HostField> fields;
        EXPECT_FALSE(hostdb::ParseFieldSpecs("NAME:char(12),N:zoned(3)", fields));
        hostdb::CreateFileOptions options;
        options.ccsid = ccsid;
        hostdb::HostError error = database->CreateDataFile("E2E", file, fields, options);
        EXPECT_FALSE(error) << error.text;
        EXPECT_FALSE(database->InsertRows("E2E/" + file, {{"plain", "1"}}));
        Receive(Transfer("/pc/" + file + ".csv", "E2E/" + file, 2, "/pc/" + file + ".fdf"));
        EXPECT_THAT(host.Messages(), IsEmpty());
        return file;
    }
};

TEST_P(FileCcsidTest, EveryCharacterTheCcsidHoldsArrivesAndTheOthersAreNamed) {
    struct Case {
        uint16_t ccsid;
        const char* text;
        const char* lacking;  // null: the CCSID holds every character
    } cases[] = {
        {273, "Jürgen Groß", nullptr},
        {273, "5 € Müller", "U+20AC"},
        {1140, "5 € Müller", nullptr},
        {277, "Ærø Åse", nullptr},
        {930, "日本語ｶﾅ", nullptr},
        {937, "中文繁體", nullptr},
        {37, "日本", "U+65E5"},
    };
    std::set<uint16_t> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ccsid) + " " + c.text);
        const std::string file = "E2E/C" + std::to_string(c.ccsid);
        if (made.insert(c.ccsid).second) MakeFile(c.ccsid);
        hostdb::FileInfo info;
        ASSERT_FALSE(database->Describe(file, info));
        EXPECT_EQ(info.ccsid, c.ccsid);

        const std::string member = file + "(M" + std::to_string(&c - cases) + ")";
        host.files["/pc/in.csv"] = std::string(c.text) + ",7\r\n";
        Send(Transfer("/pc/in.csv", member, 2, "/pc/C" + std::to_string(c.ccsid) + ".fdf"));
        if (c.lacking) {
            EXPECT_THAT(host.Messages(),
                        ElementsAre(HasSubstr(std::string("line 1, field NAME: character ") + c.lacking +
                                              " has no equivalent in the host's CCSID")));
            continue;
        }
        EXPECT_THAT(host.Messages(), IsEmpty());
        std::vector<hostdb::RowValues> rows;
        ASSERT_FALSE(database->ReadRows(member, rows));
        EXPECT_THAT(rows, ElementsAre(hostdb::RowValues{c.text, "7"}));
        Receive(Transfer("/pc/out.csv", member));
        EXPECT_THAT(host.Messages(), IsEmpty());
        EXPECT_EQ(host.files["/pc/out.csv"], std::string(c.text) + ",7\r\n\x1A");
    }
}

TEST_P(FileCcsidTest, AFileCreatedFromAReferenceFileTakesItsCcsid) {
    MakeFile(930);
    host.files["/pc/in.csv"] = "日本語,3\r\n";
    TransferSettings settings = Transfer("/pc/in.csv", "E2E/COPY", 2, "/pc/C930.fdf");
    settings.createMode = 0;
    settings.referenceFile = "E2E/C930";
    Send(settings);
    EXPECT_THAT(host.Messages(), IsEmpty());
    hostdb::FileInfo info;
    ASSERT_FALSE(database->Describe("E2E/COPY", info));
    EXPECT_EQ(info.ccsid, 930);
    Receive(Transfer("/pc/out.csv", "E2E/COPY"));
    EXPECT_EQ(host.files["/pc/out.csv"], "日本語,3\r\n\x1A");
    // Dropped with its file: a new file of the name takes the system's CCSID again.
    ASSERT_FALSE(database->Drop("E2E/COPY"));
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("NAME:char(12)", fields));
    ASSERT_FALSE(database->CreateDataFile("E2E", "COPY", fields));
    ASSERT_FALSE(database->Describe("E2E/COPY", info));
    EXPECT_EQ(info.ccsid, 0);
}

INSTANTIATE_TEST_SUITE_P(LinkModes, FileCcsidTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
