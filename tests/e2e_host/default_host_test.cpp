// Whole transfers with the library's default host services on an SQLite host system: what
// PCSTRANSFERFILE returns for a good, a failed, a declined and a cancelled transfer, what the
// default keeps of the last message and the records, and an application's table that replaces
// one operation and leaves the rest to the default.
#include <gmock/gmock.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "hostdb/host_database.h"
#include "hostdb/host_engine.h"
#include "hostdb/host_field.h"
#include "pcsupport/pcsupport_modules.h"
#include "pcsupport/transfer_function.h"
#include "platform/platform.h"
#include "vxfrpcs/host_services.h"

namespace vxfrpcs::test {
namespace {

constexpr uint16_t kConnection = 9;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class DefaultHostTest : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/vxfrpcs-default-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        pcsupport::HostSystemConfig system{"sqlite", folder + "/host.db", ""};
        hostdb::HostError error =
            hostdb::HostDatabase::Open({system.engine, system.database, system.conninfo}, true, database);
        ASSERT_FALSE(error) << error.text;
        ASSERT_FALSE(database->CreateLibrary("E2E"));
        std::vector<hostdb::HostField> fields;
        ASSERT_FALSE(hostdb::ParseFieldSpecs("NAME:char(10),AMOUNT:packed(7,2)", fields));
        ASSERT_FALSE(database->CreateDataFile("E2E", "CUSTOMERS", fields));
        ASSERT_FALSE(database->InsertRows("E2E/CUSTOMERS", {{"Ann", "12.50"}, {"Bob", "-3.00"}, {"Cy", "0.07"}}));
        std::string reason;
        ASSERT_TRUE(pcsupport::ConfigureHostSystem("", system, &reason)) << reason;
        pcsupport::RegisterPcSupportModules();
        pcsupport::SetPcTextIsAscii(false);
        InstallPlatform(nullptr);
        VxfrDefaultReset();
        ASSERT_EQ(VxfrInstallDefaultHostServices(), 1);
        VxfrDefaultSetNumber(kConnection, 39, 1);
        client = NEWVXFRPCSCLIENT(kConnection);
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override {
        if (client != nullptr) DELETEVXFRPCSCLIENT(client);
        VxfrInstallHostServices(nullptr);
        VxfrDefaultReset();
        pcsupport::ResetHostSystems();
        database.reset();
        std::filesystem::remove_all(folder);
    }

    // A csv receive with its description file, or the send of both back.
    uint16_t Receive(const std::string& hostFile) {
        Set(120, 2);
        Set(131, 1);
        Set(118, 1);
        Text(141, folder + "/customers.fdf");
        Text(147, folder + "/customers.csv");
        Text(148, hostFile);
        return PCSTRANSFERFILE(client, "", 0, 1, 0);
    }
    uint16_t Send(const std::string& hostFile, int32_t createMode) {
        Set(119, 2);
        Set(117, 1);
        Set(150, createMode);
        Text(151, "E2E/CUSTOMERS");
        Text(140, folder + "/customers.fdf");
        Text(147, folder + "/customers.csv");
        Text(148, hostFile);
        return PCSTRANSFERFILE(client, "", 1, 1, 0);
    }
    static void Set(uint16_t setting, int32_t value) { VxfrDefaultSetNumber(kConnection, setting, value); }
    static void Text(uint16_t setting, const std::string& value) {
        VxfrDefaultSetString(kConnection, setting, value.c_str());
    }
    static uint16_t LastMessage(std::string* text = nullptr) {
        char buffer[256];
        uint16_t id = VxfrDefaultLastMessage(kConnection, buffer, sizeof buffer);
        if (text) *text = buffer;
        return id;
    }

    std::string folder;
    std::unique_ptr<hostdb::HostDatabase> database;
    VxfrClient client = nullptr;
};

TEST_F(DefaultHostTest, AReceiveAndItsSendBackRunToTheirEndAndCountTheRecords) {
    ASSERT_EQ(Receive("E2E/CUSTOMERS"), VXFR_TRANSFER_DONE);
    EXPECT_EQ(LastMessage(), 0);
    EXPECT_EQ(VxfrDefaultRecordCount(kConnection), 3u);
    // The library's own text form, every setting at 0: shortest numbers and the end-of-file mark.
    EXPECT_EQ(Contents(folder + "/customers.csv"), "Ann,12.5\r\nBob,-3.\r\nCy,.07\r\n\x1A");

    std::string text;
    ASSERT_EQ(Send("E2E/COPY", 0), VXFR_TRANSFER_DONE) << LastMessage(&text) << " " << text;
    EXPECT_EQ(VxfrDefaultRecordCount(kConnection), 3u);
    std::vector<hostdb::RowValues> original, copy;
    ASSERT_FALSE(database->ReadRows("E2E/CUSTOMERS", original));
    ASSERT_FALSE(database->ReadRows("E2E/COPY", copy));
    EXPECT_EQ(copy, original);
}

// Failures are told apart from a good transfer by the result alone; the default keeps the message.
TEST_F(DefaultHostTest, AFailedTransferReturnsFailedAndKeepsItsMessage) {
    struct Case {
        const char* name;
        std::function<uint16_t(DefaultHostTest&)> run;
    } cases[] = {
        {"unknown host file", [](DefaultHostTest& t) { return t.Receive("E2E/NOSUCH"); }},
        {"PC file not writable", [](DefaultHostTest& t) {
             Text(141, t.folder + "/no/such/folder/x.fdf");
             Set(120, 2);
             Set(131, 1);
             Set(118, 0);
             Text(147, t.folder + "/no/such/folder/x.csv");
             Text(148, "E2E/CUSTOMERS");
             return PCSTRANSFERFILE(t.client, "", 0, 1, 0);
         }},
        {"PC file missing", [](DefaultHostTest& t) {
             std::filesystem::remove(t.folder + "/customers.csv");
             return t.Send("E2E/COPY", 0);
         }},
    };
    ASSERT_EQ(Receive("E2E/CUSTOMERS"), VXFR_TRANSFER_DONE);
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(*this), VXFR_TRANSFER_FAILED) << c.name;
        std::string text;
        EXPECT_NE(LastMessage(&text), 0) << c.name;
    }
}

// A receive that fails or is cancelled leaves the PC file and its description as they were, and
// no temporary beside them.
TEST_F(DefaultHostTest, AReceiveThatDoesNotRunToItsEndLeavesThePcFilesAsTheyWere) {
    ASSERT_EQ(Receive("E2E/CUSTOMERS"), VXFR_TRANSFER_DONE);
    const std::string data = Contents(folder + "/customers.csv");
    const std::string description = Contents(folder + "/customers.fdf");
    static VxfrHostServices cancelling;
    cancelling = *VxfrDefaultHostServices();
    cancelling.context = &client;
    cancelling.ProgressSetDone = [](const VxfrHostServices* self, uint16_t, int32_t) {
        PCSCANCELTRANSFER(*static_cast<VxfrClient*>(self->context));
    };
    struct Case {
        const char* name;
        const char* hostFile;
        const VxfrHostServices* services;
        uint16_t result;
    } cases[] = {
        {"unknown host file", "E2E/NOSUCH", VxfrDefaultHostServices(), VXFR_TRANSFER_FAILED},
        {"cancelled after the first record", "E2E/CUSTOMERS", &cancelling, VXFR_TRANSFER_CANCELLED},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(VxfrInstallHostServices(c.services), 1);
        Set(196, 1);  // counts, so that the progress is told each record
        EXPECT_EQ(Receive(c.hostFile), c.result) << c.name;
        EXPECT_EQ(Contents(folder + "/customers.csv"), data) << c.name;
        EXPECT_EQ(Contents(folder + "/customers.fdf"), description) << c.name;
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::string name = entry.path().filename();
            if (!name.starts_with("host.db")) files.insert(name);  // the host's database and its journal
        }
        EXPECT_EQ(files, (std::set<std::string>{"customers.csv", "customers.fdf"})) << c.name;
    }
}

// A symbolic link is written through to its file and stays a link.
TEST_F(DefaultHostTest, AReceiveWritesThroughASymbolicLink) {
    std::filesystem::create_symlink(folder + "/target.csv", folder + "/customers.csv");
    ASSERT_EQ(Receive("E2E/CUSTOMERS"), VXFR_TRANSFER_DONE);
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/customers.csv"));
    EXPECT_EQ(Contents(folder + "/target.csv"), "Ann,12.5\r\nBob,-3.\r\nCy,.07\r\n\x1A");
}

// A replace asks first: the question callback's no stops the send and leaves the file as it was.
TEST_F(DefaultHostTest, TheQuestionCallbackDecidesAReplace) {
    ASSERT_EQ(Receive("E2E/CUSTOMERS"), VXFR_TRANSFER_DONE);
    ASSERT_EQ(Send("E2E/COPY", 0), VXFR_TRANSFER_DONE);
    ASSERT_FALSE(database->InsertRows("E2E/COPY", {{"Dee", "1.00"}}));
    struct Case {
        uint16_t answer;
        uint16_t result;
        size_t rows;
    } cases[] = {{0, VXFR_TRANSFER_FAILED, 4}, {1, VXFR_TRANSFER_DONE, 3}};
    for (const Case& c : cases) {
        static uint16_t answer;
        static uint16_t asked;
        answer = c.answer;
        asked = 0;
        VxfrDefaultSetQuestionCallback(
            [](void*, uint16_t, uint16_t id, const char*) -> uint16_t {
                asked = id;
                return answer;
            },
            nullptr);
        EXPECT_EQ(Send("E2E/COPY", 2), c.result) << c.answer;
        EXPECT_EQ(asked, 2002);
        std::vector<hostdb::RowValues> rows;
        ASSERT_FALSE(database->ReadRows("E2E/COPY", rows));
        EXPECT_EQ(rows.size(), c.rows) << c.answer;
    }
}

// An application's table: the default's operations but one, which cancels the transfer at its
// first progress status and otherwise forwards to the default.
TEST_F(DefaultHostTest, AnOverriddenOperationCancelsAndTheRestForwardsToTheDefault) {
    static VxfrHostServices table;
    table = *VxfrDefaultHostServices();
    table.context = &client;
    table.ProgressSetStatus = [](const VxfrHostServices* self, uint16_t dialog, uint16_t status) {
        PCSCANCELTRANSFER(*static_cast<VxfrClient*>(self->context));
        VxfrDefaultHostServices()->ProgressSetStatus(VxfrDefaultHostServices(), dialog, status);
    };
    ASSERT_EQ(VxfrInstallHostServices(&table), 1);
    EXPECT_EQ(Receive("E2E/CUSTOMERS"), VXFR_TRANSFER_CANCELLED);
    ASSERT_EQ(VxfrInstallDefaultHostServices(), 1);
    EXPECT_EQ(Receive("E2E/CUSTOMERS"), VXFR_TRANSFER_DONE);
}

TEST(DefaultHostTable, ATableOfAnUnknownSizeOrVersionOrWithAGapIsRefused) {
    struct Case {
        const char* name;
        void (*spoil)(VxfrHostServices&);
    } cases[] = {
        {"version 0", [](VxfrHostServices& t) { t.version = 0; }},
        {"smaller than version 1", [](VxfrHostServices& t) { t.size = sizeof t - 8; }},
        {"first operation missing", [](VxfrHostServices& t) { t.StateOpen = nullptr; }},
        {"last operation missing", [](VxfrHostServices& t) { t.MessageBox = nullptr; }},
    };
    for (const Case& c : cases) {
        VxfrHostServices table = *VxfrDefaultHostServices();
        c.spoil(table);
        EXPECT_EQ(VxfrInstallHostServices(&table), 0) << c.name;
        EXPECT_EQ(NEWVXFRPCSCLIENT(3), nullptr) << c.name;
    }
    VxfrHostServices larger = *VxfrDefaultHostServices();
    larger.version = 2;  // a newer application: the operations this library knows are there
    EXPECT_EQ(VxfrInstallHostServices(&larger), 1);
    EXPECT_EQ(VxfrInstallHostServices(nullptr), 1);
}

}  // namespace
}  // namespace vxfrpcs::test
