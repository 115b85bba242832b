// Faults injected into whole transfers through vxfr's own services, in the manner of SQLite's
// do_faultsim_test: a clean run counts the operations, then each one fails in turn and the
// outcome must be an allowed one. Every PC file operation (pc_file_faults.h) of a receive and a
// send, a full disk among them, and every file operation of the host database (sqlite_faults.h)
// during a send and a receive. Allowed: the transfer ends clean with everything moved, or it
// exits 1 with a message that names the failure, and then the old PC file and the member are as
// they were, no temporary file is left, and the database passes its integrity check. The suite's
// sanitizer run adds: no crash, no leak.
#include <gmock/gmock.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/app_test_support.h"
#include "commands.h"
#include "demo_host.h"
#include "faults/pc_file_faults.h"
#include "faults/sqlite_faults.h"
#include "hostdb/host_database.h"

namespace vxfr::test {
namespace {

using vxfrpcs::test::InstallSqliteFaults;
using vxfrpcs::test::SqliteFaults;
using vxfrpcs::test::ThePcFileFaults;

struct Outcome {
    int status = -1;
    std::string messages;  // what vxfr printed on stderr
};

// One line of the fault table printed with each sweep.
void PrintRow(const char* sweep, int number, const std::string& operation, const Outcome& outcome) {
    // The question before a replace is answered on every send: the line after it says more.
    std::string first = outcome.messages.substr(0, outcome.messages.find('\n'));
    if (first.find("[2002]") != std::string::npos) {
        std::string rest = outcome.messages.substr(std::min(outcome.messages.size(), first.size() + 1));
        first = rest.substr(0, rest.find('\n'));
    }
    std::printf("| %s | %d | %s | exit %d | %s |\n", sweep, number, operation.c_str(), outcome.status,
                first.c_str());
}

class TransferFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallSqliteFaults();
        database = folder.File("host.db");
        pristine = folder.File("pristine.db");
        {
            std::unique_ptr<vxfrpcs::hostdb::HostDatabase> host;
            ASSERT_FALSE(vxfrpcs::hostdb::HostDatabase::Create(database, host));
            std::string error;
            ASSERT_TRUE(CreateDemoLibrary(*host, error)) << error;
        }
        Copy(database, pristine);
        Outcome clean = Vxfr({"receive", "DEMO/ITEMS", folder.File("items.csv").c_str(), "--type", "csv",
                              "--fdf", "items.fdf"});
        ASSERT_EQ(clean.status, 0) << clean.messages;
        items = folder.Read("items.csv");
        itemsFdf = folder.Read("items.fdf");
        ASSERT_FALSE(items.empty());
        std::filesystem::remove(folder.File("items.csv"));
        std::filesystem::remove(folder.File("items.fdf"));
        // The send's file: every record twice, so a replaced member differs from the old one.
        folder.Write("send.csv", items + items);
        folder.Write("send.fdf", itemsFdf);
        oldRows = Rows();
    }
    void TearDown() override {
        ThePcFileFaults().Disarm();
        InstallSqliteFaults().Disarm();
    }

    // vxfr in this process, as main() runs it, against the test's host database.
    Outcome Vxfr(std::vector<const char*> args) {
        args.insert(args.begin(), {"vxfr", "--classic", "--yes", "--host-db", database.c_str()});
        Invocation invocation;
        Outcome outcome;
        if (ParseCommandLine(static_cast<int>(args.size()), args.data(), invocation) >= 0) return outcome;
        Settings settings;
        std::string error;
        if (!BuildSettings(invocation, Profile{}, settings, error)) return outcome;
        CapturedStream err, out;
        TerminalOptions options;
        options.assumeYes = true;
        options.err = err.get();
        options.out = out.get();
        {
            Session session(settings, options);
            if (!session.Start(Profile{}, database, error)) {
                outcome.messages = error;
                return outcome;
            }
            outcome.status = RunTransfer(session, invocation);
        }
        outcome.messages = err.Text();
        return outcome;
    }

    std::vector<vxfrpcs::hostdb::RowValues> Rows() {
        std::unique_ptr<vxfrpcs::hostdb::HostDatabase> host;
        std::vector<vxfrpcs::hostdb::RowValues> rows;
        EXPECT_FALSE(vxfrpcs::hostdb::HostDatabase::Open(database, host));
        if (host) {
            EXPECT_FALSE(host->ReadRows("DEMO/ITEMS", rows));
        }
        return rows;
    }

    std::string IntegrityCheck() {
        sqlite3* db = nullptr;
        std::string result = "cannot open";
        if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW) {
                result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return result;
    }

    // Through SQLite's backup, which takes the write-ahead log and the locks into account.
    static void Copy(const std::string& from, const std::string& to) {
        sqlite3* source = nullptr;
        sqlite3* target = nullptr;
        ASSERT_EQ(sqlite3_open(from.c_str(), &source), SQLITE_OK);
        ASSERT_EQ(sqlite3_open(to.c_str(), &target), SQLITE_OK);
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        ASSERT_NE(backup, nullptr) << sqlite3_errmsg(target);
        EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
        EXPECT_EQ(sqlite3_backup_finish(backup), SQLITE_OK);
        sqlite3_close(target);
        sqlite3_close(source);
    }
    void RestoreDatabase() { Copy(pristine, database); }

    // The PC files of a receive as they were before it: an old data file, no description.
    void OldPcFiles() {
        folder.Write("items.csv", "the old file\r\n");
        std::filesystem::remove(folder.File("items.fdf"));
    }
    Outcome Receive() {
        return Vxfr({"receive", "DEMO/ITEMS", folder.File("items.csv").c_str(), "--type", "csv", "--fdf",
                     "items.fdf"});
    }
    Outcome Send() {
        return Vxfr({"send", folder.File("send.csv").c_str(), "DEMO/ITEMS", "--fdf", "send.fdf"});
    }

    // The receive ended one of the allowed ways; `says` is what its message must hold on failure.
    void ExpectReceiveOutcome(const Outcome& outcome, const std::string& says) {
        std::string listing = folder.Listing();
        if (outcome.status == 0) {
            EXPECT_EQ(folder.Read("items.csv"), items);
            EXPECT_EQ(folder.Read("items.fdf"), itemsFdf);
            EXPECT_EQ(listing.find(".vxfr-"), std::string::npos) << listing;
        } else {
            EXPECT_EQ(outcome.status, 1);
            EXPECT_THAT(outcome.messages, ::testing::HasSubstr(says));
            EXPECT_EQ(folder.Read("items.csv"), "the old file\r\n");
            // The description goes in place before its data: only the data file's own rename
            // can fail after it.
            if (outcome.messages.find("cannot put '" + folder.File("items.csv")) == std::string::npos) {
                EXPECT_FALSE(std::filesystem::exists(folder.File("items.fdf")));
            } else {
                EXPECT_EQ(folder.Read("items.fdf"), itemsFdf);
            }
            EXPECT_EQ(listing.find(".vxfr-"), std::string::npos) << listing;  // no temporary left
        }
    }
    void ExpectSendOutcome(const Outcome& outcome, const std::vector<std::string>& says) {
        std::vector<vxfrpcs::hostdb::RowValues> rows = Rows();
        if (outcome.status == 0) {
            ASSERT_EQ(rows.size(), 2 * oldRows.size());
            EXPECT_EQ(std::vector(rows.begin(), rows.begin() + oldRows.size()), oldRows);
        } else {
            EXPECT_EQ(outcome.status, 1);
            std::vector<::testing::Matcher<std::string>> allowed;
            for (const std::string& text : says) allowed.push_back(::testing::HasSubstr(text));
            EXPECT_THAT(outcome.messages, ::testing::AnyOfArray(allowed));
            EXPECT_EQ(rows, oldRows);
        }
        EXPECT_EQ(IntegrityCheck(), "ok");
    }

    ScratchFolder folder;
    std::string database, pristine;
    std::string items, itemsFdf;
    std::vector<vxfrpcs::hostdb::RowValues> oldRows;
};

// What the failing call's error reads as in vxfr's message.
std::string SystemError(const std::string& operation) {
    if (operation == "rename") return std::strerror(EXDEV);
    if (operation == "read" || operation == "seek") return std::strerror(EIO);
    if (operation == "open (fopen)") return std::strerror(EACCES);
    if (operation == "open (fdopen)") return std::strerror(ENOMEM);
    return std::strerror(ENOSPC);
}

TEST_F(TransferFaultsTest, EveryPcFileOperationOfAReceiveFailingInTurn) {
    OldPcFiles();
    ThePcFileFaults().Arm(0);
    ASSERT_EQ(Receive().status, 0);
    ThePcFileFaults().Disarm();
    const std::vector<std::string> operations = ThePcFileFaults().operations;
    // Both files are opened, written, closed and renamed into place.
    EXPECT_THAT(operations, ::testing::IsSupersetOf({"open (mkstemp)", "write", "close", "rename"}));
    for (size_t n = 1; n <= operations.size(); ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + operations[n - 1]);
        OldPcFiles();
        ThePcFileFaults().Arm(static_cast<int>(n));
        Outcome outcome = Receive();
        ThePcFileFaults().Disarm();
        PrintRow("receive, PC files", static_cast<int>(n), operations[n - 1], outcome);
        ExpectReceiveOutcome(outcome, SystemError(operations[n - 1]));
    }
}

TEST_F(TransferFaultsTest, EveryPcFileOperationOfASendFailingInTurn) {
    ThePcFileFaults().Arm(0);
    ASSERT_EQ(Send().status, 0);
    ThePcFileFaults().Disarm();
    const std::vector<std::string> operations = ThePcFileFaults().operations;
    EXPECT_THAT(operations, ::testing::IsSupersetOf({"open (fopen)", "read", "close"}));
    for (size_t n = 1; n <= operations.size(); ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + operations[n - 1]);
        RestoreDatabase();
        ThePcFileFaults().Arm(static_cast<int>(n));
        Outcome outcome = Send();
        ThePcFileFaults().Disarm();
        PrintRow("send, PC files", static_cast<int>(n), operations[n - 1], outcome);
        // The data file's own failure, or the description file's (4411).
        ExpectSendOutcome(outcome, {"cannot read '" + folder.File("send.csv"), "send.fdf cannot be read or is empty (check the name given to --fdf: a relative one is taken from the PC file's folder) [4411]"});
    }
}

TEST_F(TransferFaultsTest, EveryHostDatabaseOperationOfASendFailingInTurn) {
    SqliteFaults& faults = InstallSqliteFaults();
    RestoreDatabase();
    faults.Arm(0);
    ASSERT_EQ(Send().status, 0);
    faults.Disarm();
    const std::vector<std::string> operations = faults.operations;
    EXPECT_THAT(operations, ::testing::IsSupersetOf({"open", "read", "write", "sync"}));
    for (size_t n = 1; n <= operations.size(); ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + operations[n - 1]);
        RestoreDatabase();
        faults.Arm(static_cast<int>(n));
        Outcome outcome = Send();
        faults.Disarm();
        PrintRow("send, host database", static_cast<int>(n), operations[n - 1], outcome);
        ExpectSendOutcome(outcome, {"(the host database failed)"});
    }
}

TEST_F(TransferFaultsTest, EveryHostDatabaseOperationOfAReceiveFailingInTurn) {
    SqliteFaults& faults = InstallSqliteFaults();
    OldPcFiles();
    faults.Arm(0);
    ASSERT_EQ(Receive().status, 0);
    faults.Disarm();
    const std::vector<std::string> operations = faults.operations;
    for (size_t n = 1; n <= operations.size(); ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + ": " + operations[n - 1]);
        OldPcFiles();
        faults.Arm(static_cast<int>(n));
        Outcome outcome = Receive();
        faults.Disarm();
        PrintRow("receive, host database", static_cast<int>(n), operations[n - 1], outcome);
        ExpectReceiveOutcome(outcome, "vxfr: ");
    }
}

}  // namespace
}  // namespace vxfr::test
