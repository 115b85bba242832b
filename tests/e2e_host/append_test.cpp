// Sends that add their records after the member's own (MBROPT(*ADD)), on every engine: the
// records follow in order, numbering goes on, and a failed add leaves the member as it was.
#include <gmock/gmock.h>

#include "host_transfer_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using RowList = std::vector<hostdb::RowValues>;

class AppendTest : public HostTransferTest {
protected:
    void SendAdding(const std::string& pcFile, const std::string& hostFile, int32_t type,
                    const std::string& description, int32_t hostFileType = 0) {
        TransferSettings settings = Transfer(pcFile, hostFile, type, description);
        settings.createMode = 2;
        settings.hostFileType = hostFileType;
        settings.append = true;
        host.questionAnswers = {};
        Send(settings);
    }
};

TEST_P(AppendTest, RecordsFollowTheMembersOwnAndAFailedAddAddsNothing) {
    CreateFile("LIB/A", "K:zoned(3),NAME:char(8)", {{"1", "old one"}, {"2", "old two"}});
    Receive(Transfer("/pc/a.csv", "LIB/A", 2, "/pc/a.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());

    host.files["/pc/add.csv"] = "3,three\r\n4,four\r\n";
    SendAdding("/pc/add.csv", "LIB/A", 2, "/pc/a.fdf");
    EXPECT_THAT(host.Messages(), IsEmpty());  // nothing is replaced: no question
    const RowList added = {{"1", "old one"}, {"2", "old two"}, {"3", "three"}, {"4", "four"}};
    EXPECT_EQ(Rows("LIB/A"), added);

    // A second add goes after the first one's records.
    host.files["/pc/more.csv"] = "5,five\r\n";
    SendAdding("/pc/more.csv", "LIB/A", 2, "/pc/a.fdf");
    EXPECT_THAT(host.Messages(), IsEmpty());
    RowList more = added;
    more.push_back({"5", "five"});
    EXPECT_EQ(Rows("LIB/A"), more);

    // The third line is refused after two went out: none of them is kept.
    host.files["/pc/bad.csv"] = "6,six\r\n7,seven\r\n1000,big\r\n";
    SendAdding("/pc/bad.csv", "LIB/A", 2, "/pc/a.fdf");
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4418, 48, 1, \"line 3, field K: "
                                             "\\\"1000\\\" cannot be converted to zoned(3,0)\")"));
    EXPECT_EQ(Rows("LIB/A"), more);
}

TEST_P(AppendTest, AddedSourceLinesGoOnInSequence) {
    CreateFile("LIB/A", "K:zoned(3)", {});  // the library
    host.files["/pc/one.txt"] = "first line\r\nsecond line\r\n";
    TransferSettings create = Transfer("/pc/one.txt", "LIB/SRC", 0);
    create.createMode = 0;
    create.hostFileType = 1;
    host.Set(123, 92);
    Send(create);
    ASSERT_THAT(host.Messages(), IsEmpty());
    host.files["/pc/two.txt"] = "third line\r\n";
    SendAdding("/pc/two.txt", "LIB/SRC", 0, "", 1);
    EXPECT_THAT(host.Messages(), IsEmpty());
    RowList rows = Rows("LIB/SRC");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_THAT(rows[2], testing::Contains("3.00"));
    EXPECT_THAT(rows[2], testing::Contains(testing::StartsWith("third line")));
}

TEST_P(AppendTest, ManySourceLinesKeepTheirOrderAndSequence) {
    // More lines than the host takes in one go, and an add that ends part way through one.
    CreateFile("LIB/A", "K:zoned(3)", {});  // the library
    std::string first, second;
    for (int line = 1; line <= 70; ++line) first += "line " + std::to_string(line) + "\r\n";
    for (int line = 71; line <= 95; ++line) second += "line " + std::to_string(line) + "\r\n";
    host.files["/pc/first.txt"] = first;
    host.files["/pc/second.txt"] = second;
    TransferSettings create = Transfer("/pc/first.txt", "LIB/SRC", 0);
    create.createMode = 0;
    create.hostFileType = 1;
    host.Set(123, 92);
    Send(create);
    ASSERT_THAT(host.Messages(), IsEmpty());
    SendAdding("/pc/second.txt", "LIB/SRC", 0, "", 1);
    ASSERT_THAT(host.Messages(), IsEmpty());
    const RowList rows = Rows("LIB/SRC");
    ASSERT_EQ(rows.size(), 95u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_THAT(rows[i], testing::Contains(std::to_string(i + 1) + ".00")) << i;
        EXPECT_THAT(rows[i], testing::Contains("line " + std::to_string(i + 1))) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(LinkModes, AppendTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
