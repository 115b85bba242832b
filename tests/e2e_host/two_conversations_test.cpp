// Two clients of one process, each on a thread of its own with the default host services: a
// receive from a CCSID 273 file and a send into a CCSID 930 file run at the same time, and each
// gives exactly what it gives alone. Run under ThreadSanitizer by `make tsan`.
#include <gmock/gmock.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "hostdb/host_database.h"
#include "hostdb/host_engine.h"
#include "hostdb/host_field.h"
#include "pcsupport/pcsupport_modules.h"
#include "pcsupport/transfer_function.h"
#include "platform/platform.h"
#include "vxfrpcs/host_services.h"

namespace vxfrpcs::test {
namespace {

// Settings, clients and record counts all go by connection number, so the two conversations need
// different numbers to keep their files and counts apart.
constexpr uint16_t kReceiver = 1;
constexpr uint16_t kSender = 2;
// The German records and the Japanese CSV lines both number this many, and the record counts after
// each round are checked against it.
constexpr int kRows = 400;

// Reads in binary so that CR LF line ends and UTF-8 bytes compare exactly. A file that cannot be
// opened gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class TwoConversationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X characters, so the pattern must be
        // a writable array.
        char pattern[] = "/tmp/vxfrpcs-two-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The test's own database handle and the host system used by the transfers name the same
        // SQLite file, so records made or read through one are those of the other.
        pcsupport::HostSystemConfig system{"sqlite", folder + "/host.db", ""};
        hostdb::HostError error = hostdb::HostDatabase::Open({system.engine, system.database, ""}, true, database);
        ASSERT_FALSE(error) << error.text;
        ASSERT_FALSE(database->CreateLibrary("E2E"));
        MakeFile("GERMAN", 273, "Jürgen Groß ");
        // With an empty prefix the file is made without records; the send fills it.
        MakeFile("JAPANESE", 930, "");
        std::ofstream lines(folder + "/japanese.csv", std::ios::binary);
        for (int row = 0; row < kRows; ++row) lines << "\"日本語ｶﾅ" << row << "\"," << row << "\r\n";
        // Closing flushes the last lines to disk before a send reads them.
        lines.close();
        std::string reason;
        ASSERT_TRUE(pcsupport::ConfigureHostSystem("", system, &reason)) << reason;
        pcsupport::RegisterPcSupportModules();
        pcsupport::SetPcTextIsAscii(false);
        InstallPlatform(nullptr);
        VxfrDefaultReset();
        ASSERT_EQ(VxfrInstallDefaultHostServices(), 1);
        for (uint16_t connection : {kReceiver, kSender}) {
            VxfrDefaultSetNumber(connection, 39, 1);
            VxfrDefaultSetString(connection, 213, "utf-8");
            VxfrDefaultSetNumber(connection, 201, 0);
        }
        VxfrDefaultSetNumber(kReceiver, 120, 2);
        VxfrDefaultSetNumber(kReceiver, 131, 1);
        // String 147 is the PC file and 148 the host file in both directions: the receive writes
        // 147 from 148, the send reads 147 into 148.
        VxfrDefaultSetString(kReceiver, 147, (folder + "/german.csv").c_str());
        VxfrDefaultSetString(kReceiver, 148, "E2E/GERMAN");
        VxfrDefaultSetNumber(kSender, 119, 2);
        VxfrDefaultSetNumber(kSender, 150, 1);
        VxfrDefaultSetNumber(kSender, 211, 1);
        VxfrDefaultSetString(kSender, 147, (folder + "/japanese.csv").c_str());
        VxfrDefaultSetString(kSender, 148, "E2E/JAPANESE");
        receiver = NEWVXFRPCSCLIENT(kReceiver);
        sender = NEWVXFRPCSCLIENT(kSender);
        ASSERT_NE(receiver, nullptr);
        ASSERT_NE(sender, nullptr);
    }
    void TearDown() override {
        // A client is still null when SetUp stopped before making it.
        for (VxfrClient client : {receiver, sender})
            if (client != nullptr) DELETEVXFRPCSCLIENT(client);
        VxfrInstallHostServices(nullptr);
        VxfrDefaultReset();
        pcsupport::ResetHostSystems();
        // The database file lies in the folder, so its handle is let go before the folder is
        // removed.
        database.reset();
        std::filesystem::remove_all(folder);
    }

    // NAME:char(20) graphic-free text of the file's CCSID and N:zoned(5); `prefix` rows, or none.
    void MakeFile(const std::string& file, uint16_t ccsid, const std::string& prefix) {
        std::vector<hostdb::HostField> fields;
        ASSERT_FALSE(hostdb::ParseFieldSpecs("NAME:char(20),N:zoned(5)", fields));
        hostdb::CreateFileOptions options;
        options.ccsid = ccsid;
        hostdb::HostError error = database->CreateDataFile("E2E", file, fields, options);
        ASSERT_FALSE(error) << error.text;
        if (prefix.empty()) return;
        std::vector<hostdb::RowValues> rows;
        // Row 7 is "Jürgen Groß 7" with number 7. The 12-character prefix and at most three digits
        // fit char(20).
        for (int row = 0; row < kRows; ++row) rows.push_back({prefix + std::to_string(row), std::to_string(row)});
        ASSERT_FALSE(database->InsertRows("E2E/" + file, rows));
    }

    // The third argument sets the direction, 0 for the receive and 1 for the send.
    uint16_t ReceiveGerman() { return PCSTRANSFERFILE(receiver, "", 0, 1, 0); }
    uint16_t SendJapanese() { return PCSTRANSFERFILE(sender, "", 1, 1, 0); }
    // Reads the records straight from the database, so the check of the send does not depend on
    // the receive path.
    std::vector<hostdb::RowValues> Japanese() {
        std::vector<hostdb::RowValues> rows;
        EXPECT_FALSE(database->ReadRows("E2E/JAPANESE", rows));
        return rows;
    }

    std::string folder;
    std::unique_ptr<hostdb::HostDatabase> database;
    VxfrClient receiver = nullptr;
    VxfrClient sender = nullptr;
};

TEST_F(TwoConversationsTest, AReceiveAndASendOfDifferentCcsidsAtOnceGiveWhatEachGivesAlone) {
    // Alone first: what each must give.
    ASSERT_EQ(ReceiveGerman(), VXFR_TRANSFER_DONE);
    const std::string german = Contents(folder + "/german.csv");
    // The zero of row 0 comes out as an empty field, so its line ends at the comma, while the line
    // of row 1 ends in 1.
    ASSERT_TRUE(german.starts_with("Jürgen Groß 0,\r\nJürgen Groß 1,1\r\n")) << german.substr(0, 80);
    ASSERT_EQ(SendJapanese(), VXFR_TRANSFER_DONE);
    const std::vector<hostdb::RowValues> japanese = Japanese();
    ASSERT_EQ(japanese.size(), static_cast<size_t>(kRows));
    EXPECT_EQ(japanese[7], (hostdb::RowValues{"日本語ｶﾅ7", "7"}));

    for (int round = 0; round < 3; ++round) {
        // With the old file gone, a match below can only come from what this round's receive
        // wrote.
        std::filesystem::remove(folder + "/german.csv");
        // Each thread writes only its own result, and both are read after the joins, so they need
        // no lock.
        uint16_t received = 0;
        uint16_t sent = 0;
        std::thread receiving([&] { received = ReceiveGerman(); });
        std::thread sending([&] { sent = SendJapanese(); });
        receiving.join();
        sending.join();
        EXPECT_EQ(received, VXFR_TRANSFER_DONE) << round;
        EXPECT_EQ(sent, VXFR_TRANSFER_DONE) << round;
        EXPECT_TRUE(Contents(folder + "/german.csv") == german) << round;
        // Each send runs over the records of the one before, so equal rows also mean that it did
        // not add to them.
        EXPECT_TRUE(Japanese() == japanese) << round;
        EXPECT_EQ(VxfrDefaultRecordCount(kReceiver), static_cast<uint32_t>(kRows));
        EXPECT_EQ(VxfrDefaultRecordCount(kSender), static_cast<uint32_t>(kRows));
    }
}

}  // namespace
}  // namespace vxfrpcs::test
