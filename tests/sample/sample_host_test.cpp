// The sample host: its listings through the listing exports, its rows on the text display with
// the pause after row 20, and its simulated progress driven by the platform double's ticks.
#include <gmock/gmock.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/string_table.h"
#include "sample/sample_host.h"
#include "support/library_fixture.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class SampleHostTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        host.Set(39, 3);
        client = NewClient();
        ASSERT_NE(client, nullptr);
        handle = ToHandle(client);
        platform.tickStep = 100;
        host.ClearCalls();
    }

    // Every name of one listing, first call to the end, as the host application sees them.
    std::vector<std::string> ListAll(uint16_t kind, const char* pattern) {
        HostFileNameRecord record{};
        record.kind = kind;
        std::vector<std::string> names;
        uint16_t result = PCSGETFIRSTHOSTFILENAME(handle, pattern, &record);
        for (int guard = 0; result == 0 && guard < 20; ++guard) {
            EXPECT_EQ(+record.returnCode, 0);
            EXPECT_EQ(record.flags & 1, 1);
            names.push_back(record.name);
            record.flags = 0;
            result = PCSGETNEXTHOSTFILENAME(handle, &record);
        }
        EXPECT_EQ(result, 2);
        return names;
    }

    std::string Row(uint16_t id) {
        char text[100];
        int16_t length = CurrentPlatform().LoadString(1, id, text, sizeof text);
        return std::string(text, static_cast<size_t>(length));
    }

    // The progress calls of the simulation.
    std::vector<std::string> Progress() const {
        return host.CallsTo({"ProgressSetStatus", "ProgressSetTotal", "ProgressSetDone",
                             "CmdQueuePump", "FileOpen", "FileOpenRead", "FileWrite"});
    }

    TransferClient* client = nullptr;
    VxfrClient handle = nullptr;
};

TEST_F(SampleHostTest, ListingsGiveTheirNamesInOrderThenTheEnd) {
    struct Case {
        uint16_t kind;
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {2, "", {"LAST", "FIRST", "STREET", "CITY", "STATE", "ZIPCODE"}},
        {2, "SALES/ORDERS", {"LAST", "FIRST", "STREET", "CITY", "STATE", "ZIPCODE"}},
        {0, "", {"ORCHARDS", "CANALS", "MEADOWS"}},
        {1, "SALES/", {"SALES/NAME", "SALES/RANK", "SALES/SERIALNUM"}},
        {0, "SALES/ORDERS", {"SALES/ORDERS(FIRST)", "SALES/ORDERS(SECOND)", "SALES/ORDERS(THIRD)"}},
        // Neither a library nor a file: an empty list.
        {0, "SALES", {}},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(ListAll(c.kind, c.pattern), ElementsAreArray(c.names))
            << "kind " << c.kind << " pattern " << c.pattern;
    }
    // No transfer function, no module: the sample host needs neither.
    EXPECT_THAT(stf.log, IsEmpty());
    EXPECT_TRUE(platform.loadedModules.empty());
    EXPECT_EQ(client->transferBuffer, nullptr);
}

TEST_F(SampleHostTest, TheEndLeavesTheRecordUntouchedAndStaysTheEnd) {
    HostFileNameRecord record{};
    ASSERT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 0);
    ASSERT_EQ(PCSGETNEXTHOSTFILENAME(handle, &record), 0);
    ASSERT_EQ(PCSGETNEXTHOSTFILENAME(handle, &record), 0);
    std::strcpy(record.name, "KEPT");
    record.returnCode = 0x1234;
    record.flags = 0x80;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PCSGETNEXTHOSTFILENAME(handle, &record), 2);
        EXPECT_STREQ(record.name, "KEPT");
        EXPECT_EQ(+record.returnCode, 0x1234);
        EXPECT_EQ(record.flags, 0x80);
    }
    // A pattern without a slash ends at once, also leaving the record as it was.
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "SALES", &record), 2);
    EXPECT_STREQ(record.name, "KEPT");
}

// A cut pattern would list names other than those asked for: one longer than the field is
// refused with 4450, a pattern that fills it exactly still lists.
TEST_F(SampleHostTest, APatternLongerThanItsFieldIsRefused) {
    std::string file = "LIB/" + std::string(31, 'F');  // 35 characters
    HostFileNameRecord record{};
    std::snprintf(record.name, sizeof record.name, "KEPT");
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, file.c_str(), &record), 3);
    EXPECT_STREQ(record.name, "KEPT");
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4450, 48, 1, \"" + file + "\")"));
    std::string kept = file.substr(0, 34);
    EXPECT_THAT(ListAll(0, kept.c_str()),
                ElementsAre(kept + "(FIRST)", kept + "(SECOND)", kept + "(THIRD)"));
}

TEST_F(SampleHostTest, RowsFollowTheHeadingColumns) {
    std::string heading = Row(1);
    EXPECT_EQ(heading,
              "LAST        FIRST          STREET                CITY                 STATE ZIPCODE");
    EXPECT_EQ(Row(2), std::string(83, '-'));
    EXPECT_EQ(LibraryStrings().size(), 25u);
    std::string previousLast;
    for (uint16_t id = 3; id <= 25; ++id) {
        std::string row = Row(id);
        ASSERT_EQ(row.size(), 81u) << id;
        // Each column starts where its heading word starts and ends in at least one blank,
        // except the five-digit zip code at the end.
        for (size_t start : {12u, 27u, 49u, 70u, 76u}) {
            EXPECT_EQ(row[start - 1], ' ') << id << " before column " << start;
            EXPECT_NE(row[start], ' ') << id << " column " << start;
            EXPECT_NE(heading[start], ' ');
        }
        EXPECT_TRUE(std::isupper(row[70]) && std::isupper(row[71])) << id;
        EXPECT_EQ(row.substr(72, 4), "    ") << id;
        for (size_t i = 76; i < 81; ++i) EXPECT_TRUE(std::isdigit(row[i])) << id;
        std::string last = row.substr(0, 12);
        EXPECT_LT(previousLast, last) << id;  // sorted by LAST
        previousLast = last;
    }
}

class SampleDisplayTest : public SampleHostTest {
protected:
    void SetUp() override {
        SampleHostTest::SetUp();
        client->receiveToFile = 0;
        client->hTextDisplay = 0x300;
        client->hProgress = 0xD1;
    }
    // The display as the user meets it: each appended row, "WAIT" where the library waits for
    // the user (yielding to the host), "END" when no more text follows.
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const std::string& call : host.calls) {
            if (call.rfind("TextDisplayAppend", 0) == 0) shown.push_back("row");
            if (call.rfind("CmdQueuePump", 0) == 0 && (shown.empty() || shown.back() != "WAIT")) shown.push_back("WAIT");
            if (call.rfind("TextDisplayEnd", 0) == 0) shown.push_back("END");
        }
        return shown;
    }
};

TEST_F(SampleDisplayTest, ShowsTwentyFiveRowsPausingAfterTheTwentieth) {
    host.onYield = [&] {
        bool ended = !host.CallsTo({"TextDisplayEnd"}).empty();
        if (ended) {
            TEXTDISPLAYCLOSENOTIFICATION(0, handle);
        } else {
            TEXTDISPLAYMORENOTIFICATION(0, handle);
        }
    };
    SampleTransfer(*client, kSampleReceive);
    std::vector<std::string> expected(20, "row");
    expected.push_back("WAIT");
    expected.insert(expected.end(), 5, "row");
    expected.push_back("END");
    expected.push_back("WAIT");
    EXPECT_THAT(Shown(), ElementsAreArray(expected));
    std::string all;
    for (uint16_t id = 1; id <= 25; ++id) all += Row(id);
    EXPECT_EQ(host.displays[0x300], all);
    // The display takes the dialog's place, and is as wide as the heading.
    EXPECT_EQ(host.calls.front(), "ProgressDestroy(209)");
    EXPECT_THAT(host.CallsTo({"TextDisplaySetWidth"}), ElementsAre("TextDisplaySetWidth(768, 20, 83)"));
    EXPECT_EQ(client->hProgress, 0);
}

TEST_F(SampleDisplayTest, ClosingAtThePauseEndsWithoutTheRest) {
    host.onYield = [&] { TEXTDISPLAYCLOSENOTIFICATION(0, handle); };
    SampleTransfer(*client, kSampleReceive);
    std::vector<std::string> expected(20, "row");
    expected.push_back("WAIT");
    EXPECT_THAT(Shown(), ElementsAreArray(expected));
}

TEST_F(SampleDisplayTest, WithoutADisplayNothingHappens) {
    client->hTextDisplay = 0;
    SampleTransfer(*client, kSampleReceive);
    EXPECT_THAT(host.calls, IsEmpty());
}

class SampleProgressTest : public SampleHostTest {
protected:
    void SetUp() override {
        SampleHostTest::SetUp();
        client->hProgress = 0xD1;
        client->receiveToFile = 1;
        client->receiveFileType = 2;
    }
    std::vector<std::string> Steps(int32_t total, int count) {
        std::vector<std::string> steps;
        for (int step = 1; step <= count; ++step) {
            steps.push_back("ProgressSetDone(209, " + std::to_string(total / 10 * step) + ")");
            steps.push_back("CmdQueuePump(113, 1)");
        }
        return steps;
    }
};

TEST_F(SampleProgressTest, ReceiveToAFileCountsTenStepsOfItsRecords) {
    SampleTransfer(*client, kSampleReceive);
    std::vector<std::string> expected = {"ProgressSetStatus(209, 32)",
                                         "ProgressSetTotal(209, 2340, 1)",
                                         "ProgressSetStatus(209, 0)"};
    for (const std::string& step : Steps(2340, 10)) expected.push_back(step);
    expected.push_back("ProgressSetStatus(209, 1)");
    EXPECT_THAT(Progress(), ElementsAreArray(expected));  // nothing is written
}

TEST_F(SampleProgressTest, SendCountsTheFileSizeInBytes) {
    client->sendFileType = 5;
    client->hPcFile = host.FileCreate(kConnection);
    host.FileSetName(client->hPcFile, "data.txt");
    host.files["data.txt"] = std::string(1005, 'x');
    host.ClearCalls();
    SampleTransfer(*client, kSampleSend);
    std::vector<std::string> expected = {"ProgressSetStatus(209, 33)",
                                         "ProgressSetTotal(209, 1005, 2)",
                                         "ProgressSetStatus(209, 0)"};
    for (const std::string& step : Steps(1005, 10)) expected.push_back(step);
    expected.push_back("ProgressSetStatus(209, 1)");
    EXPECT_THAT(Progress(), ElementsAreArray(expected));
    EXPECT_EQ(host.fileObjects[client->hPcFile].open, false);
}

TEST_F(SampleProgressTest, TypeStatusFollowsTheFileTypeAndNoneAboveFive) {
    const uint16_t statuses[] = {29, 34, 32, 30, 31, 33};
    for (uint16_t type = 0; type <= 6; ++type) {
        host.ClearCalls();
        client->receiveFileType = type;
        SampleTransfer(*client, kSampleReceive);
        std::string first = host.CallsTo({"ProgressSetStatus", "ProgressSetTotal"}).front();
        EXPECT_EQ(first, type < 6 ? "ProgressSetStatus(209, " + std::to_string(statuses[type]) + ")"
                                  : std::string("ProgressSetTotal(209, 2340, 1)"));
    }
}

TEST_F(SampleProgressTest, CancelStopsRightAfterThePumpOfItsStep) {
    int pumps = 0;
    host.onYield = [&] {
        if (++pumps == 3) PCSCANCELTRANSFER(handle);
    };
    SampleTransfer(*client, kSampleReceive);
    std::vector<std::string> expected = {"ProgressSetStatus(209, 32)",
                                         "ProgressSetTotal(209, 2340, 1)",
                                         "ProgressSetStatus(209, 0)"};
    for (const std::string& step : Steps(2340, 3)) expected.push_back(step);
    expected.push_back("ProgressSetStatus(209, 2)");
    EXPECT_THAT(Progress(), ElementsAreArray(expected));
}

TEST_F(SampleProgressTest, WithoutADialogNothingIsSimulated) {
    client->hProgress = 0;
    SampleTransfer(*client, kSampleReceive);
    SampleTransfer(*client, kSampleSend);
    client->receiveToFile = 0;  // a receive to the display without a display: the same
    client->hTextDisplay = 0;
    SampleTransfer(*client, kSampleReceive);
    EXPECT_THAT(host.calls, IsEmpty());
    EXPECT_EQ(platform.ticks, 0u);
}

// Each step waits until 500 ms of ticks have passed: with ticks 100 apart that is one start
// reading and five polls. A tick count wrapping past 2^32 in the middle of a step changes nothing.
TEST_F(SampleProgressTest, EachStepWaitsFiveHundredTicksAlsoAcrossTheWrap) {
    for (uint32_t start : {0u, 0xFFFFFF00u}) {
        platform.ticks = start;
        SampleTransfer(*client, kSampleReceive);
        EXPECT_EQ(platform.ticks, start + 10u * 6u * 100u) << start;
    }
}

}  // namespace
}  // namespace vxfrpcs::test
