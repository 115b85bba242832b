// vxfr against the built-in sample host (--link-mode 3): listings, the display without a
// terminal, a receive with its progress, and Ctrl-C. The sample host moves no records to the PC
// file; its progress counts are what these tests hold.
#include <gmock/gmock.h>

#include <algorithm>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(VxfrSampleHostTest, Listings) {
    test::ScratchFolder folder;
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> names;
    } cases[] = {
        {{"list"}, {"ORCHARDS", "CANALS", "MEADOWS"}},
        {{"list", "--fields", "ANY/FILE"}, {"LAST", "FIRST", "STREET", "CITY", "STATE", "ZIPCODE"}},
        {{"list", "QGPL/"}, {"QGPL/NAME", "QGPL/RANK", "QGPL/SERIALNUM"}},
        {{"list", "QGPL/ORDERS"}, {"QGPL/ORDERS(FIRST)", "QGPL/ORDERS(SECOND)", "QGPL/ORDERS(THIRD)"}},
        {{"list", "NOSLASH"}, {}},
    };
    for (Case& c : cases) {
        c.args.insert(c.args.begin(), {"--link-mode", "sample"});
        RunResult run = RunVxfr(c.args, folder.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Lines(run.out), c.names);
        EXPECT_EQ(run.err, "");
    }
}

TEST(VxfrSampleHostTest, ShowWithoutATerminalWritesEveryRow) {
    test::ScratchFolder folder;
    RunResult run = RunVxfr({"show", "ANY/FILE", "--link-mode", "3"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_THAT(lines[0], testing::StartsWith("LAST        FIRST          STREET"));
    EXPECT_EQ(lines[1], std::string(83, '-'));
    EXPECT_EQ(run.err, "");
}

// The records done of a progress line ("... 702/2340 records ..."); -1 without a count.
long RecordsDone(const std::string& line) {
    size_t slash = line.find("/2340 records");
    if (slash == std::string::npos) return -1;
    size_t start = line.rfind(' ', slash) + 1;
    return std::stol(line.substr(start, slash - start));
}

TEST(VxfrSampleHostTest, ReceiveShowsProgressOnlyWhenAsked) {
    test::ScratchFolder folder;
    RunResult quiet = RunVxfr({"receive", "ANY/FILE", "old.csv", "--link-mode", "3"}, folder.path());
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");

    RunResult shown = RunVxfr({"--progress", "receive", "ANY/FILE", "new.csv", "--link-mode", "3"},
                              folder.path());
    EXPECT_EQ(shown.status, 0) << shown.err;
    std::vector<std::string> lines = Lines(shown.err);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "vxfr: ANY/FILE -> new.csv  starting");
    EXPECT_THAT(lines.back(), testing::StartsWith("vxfr: ANY/FILE -> new.csv  finished 100% 2340/2340 records"));
    // The count rises through the transfer: lines between none and all of the records, in order.
    std::vector<long> counts;
    for (const std::string& line : lines) {
        if (line.find("transferring") != std::string::npos) counts.push_back(RecordsDone(line));
    }
    ASSERT_GE(counts.size(), 2u) << shown.err;
    EXPECT_EQ(counts.front(), 0);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << shown.err;
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [](long n) { return n > 0 && n < 2340; })) << shown.err;
}

TEST(VxfrSampleHostTest, CtrlCCancels) {
    test::ScratchFolder folder;
    RunResult cancelled = RunVxfr({"--progress", "receive", "ANY/FILE", "x.csv", "--link-mode", "3"},
                                  folder.path(), "transferring");
    EXPECT_EQ(cancelled.status, 130) << cancelled.err;
    EXPECT_THAT(cancelled.err, HasSubstr("vxfr: cancelling the transfer (Ctrl-C again aborts)"));
    // The progress line ends as "cancelled", and the cancel message follows it.
    std::vector<std::string> lines = Lines(cancelled.err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "vxfr: the transfer was cancelled [4315]");
    EXPECT_THAT(cancelled.err, Not(HasSubstr("finished")));
    // The transfer stopped where it was: the cancelled line counts fewer than all the records.
    const std::string& last = lines[lines.size() - 2];
    EXPECT_THAT(last, HasSubstr("cancelled"));
    long done = RecordsDone(last);
    EXPECT_GE(done, 0) << last;
    EXPECT_LT(done, 2340) << last;
}

}  // namespace
}  // namespace vxfr::e2e
