// The end-to-end fixture: a fresh host database for each test, the real modules registered, one
// client through NEWVXFRPCSCLIENT, and the settings of a transfer placed in the recording host.
#include "host_transfer_fixture.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "hostdb/host_engine.h"
#include "pcsupport/pcsupport_modules.h"
#include "pcsupport/transfer_function.h"
#include "platform/platform.h"
#include "support/odbc_sources.h"

namespace vxfrpcs::test {

// Gives each test a complete host: a temporary folder, a database on the engine the parameter
// names, the same connection configured for the modules, and a client that uses both. Receive and
// Send write a transfer's settings into the recording host by number, then run it, so a test reads
// the outcome from host afterwards. Rows and CreateFile go straight to database instead, which
// keeps the check separate from the client being tested. The printed form of a case, such as
// sqlite_mode1, identifies it in test output.
std::ostream& operator<<(std::ostream& out, const HostCase& c) { return out << c.engine << "_mode" << c.linkMode; }

::testing::internal::ParamGenerator<HostCase> EveryEngine() {
    // Four engines, each in link modes 1 and 4. Mode 3 is left out because it answers without the
    // database.
    return ::testing::Values(HostCase{"sqlite", 1}, HostCase{"sqlite", 4}, HostCase{"postgresql", 1},
                             HostCase{"postgresql", 4}, HostCase{"odbc_postgresql", 1}, HostCase{"odbc_postgresql", 4},
                             HostCase{"odbc_sqlite", 1}, HostCase{"odbc_sqlite", 4});
}

void HostTransferTest::SetUp() {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/vxfrpcs-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    const std::string engine = GetParam().engine;
    // The rfind call is a prefix test: odbc_postgresql and odbc_sqlite both become engine odbc,
    // and the other names pass unchanged. The connection string starts empty and is filled in
    // below for the engines that need one.
    pcsupport::HostSystemConfig system{engine.rfind("odbc", 0) == 0 ? "odbc" : engine, folder + "/host.db", ""};
    std::string reason;
    if (postgres()) {
        ASSERT_TRUE(scratch.Create(reason)) << reason;
        system.conninfo = scratch.conninfo();
    }
    if (engine == "odbc_postgresql") {
        ASSERT_TRUE(OdbcPostgresConnection(scratch.conninfo(), system.conninfo, reason)) << reason;
    }
    if (engine == "odbc_sqlite") {
        ASSERT_TRUE(OdbcSqliteConnection(folder + "/source.sqlite", system.conninfo, reason)) << reason;
    }
    if (odbc()) connection = system.conninfo;
    hostdb::HostError error = hostdb::HostDatabase::Open({system.engine, system.database, system.conninfo}, true, database);
    ASSERT_FALSE(error) << error.text;
    // Takes the same system that database was opened with, so rows placed directly by a test are
    // the rows the client sees.
    ASSERT_TRUE(pcsupport::ConfigureHostSystem("", system, &reason)) << reason;
    pcsupport::RegisterPcSupportModules();
    pcsupport::SetPcTextIsAscii(false);
    InstallPlatform(nullptr);
    InstallHostServices(&host);
    host.Set(39, linkMode());
    host.Set(197, 0);
    client = NEWVXFRPCSCLIENT(kConnection);
    ASSERT_NE(client, nullptr);
}

// Runs even when an assertion stopped SetUp early, hence the null check. The client goes while the
// host services are still installed, and the database is closed before the folder holding its
// files is removed.
void HostTransferTest::TearDown() {
    if (client != nullptr) DELETEVXFRPCSCLIENT(client);
    InstallHostServices(nullptr);
    pcsupport::ResetHostSystems();
    database.reset();
    std::filesystem::remove_all(folder);
}

namespace {

// Holds the settings common to both directions. All of them are written each time, even empty
// ones, because host keeps its values between transfers and an old condition would otherwise apply
// to the next one. Clearing the calls last leaves only those of the transfer itself.
void Place(RecordingHost& host, const TransferSettings& s) {
    host.Set(147, s.pcFile);
    host.Set(148, s.hostFile);
    host.Set(124, s.timeFormat);
    host.Set(125, s.dateFormat);
    host.Set(126, s.timeSeparator);
    host.Set(127, s.dateSeparator);
    host.Set(134, s.columns);
    host.Set(135, s.where);
    host.Set(137, s.orderBy);
    host.Set(196, s.count ? 1 : 0);
    host.ClearCalls();
}

}  // namespace

// The third argument of PCSTRANSFERFILE is the direction, 0 here and 1 in Send. Each direction has
// its own numbers for the file type and the description file, and an empty description name also
// switches its flag off.
void HostTransferTest::Receive(const TransferSettings& s) {
    host.Set(120, s.pcFileType);
    host.Set(131, 1);
    host.Set(118, s.description.empty() ? 0 : 1);
    host.Set(141, s.description);
    Place(host, s);
    PCSTRANSFERFILE(client, "", 0, s.showProgress ? 1 : 0, RecordingHost::kFrame);
}

void HostTransferTest::Send(const TransferSettings& s) {
    host.Set(119, s.pcFileType);
    host.Set(121, s.hostFileType);
    host.Set(203, s.append ? 1 : 0);
    host.Set(117, s.description.empty() ? 0 : 1);
    host.Set(140, s.description);
    host.Set(150, s.createMode);
    host.Set(151, s.referenceFile);
    host.Set(132, s.fileText);
    host.Set(133, s.memberText);
    Place(host, s);
    PCSTRANSFERFILE(client, "", 1, s.showProgress ? 1 : 0, RecordingHost::kFrame);
}

std::vector<std::string> HostTransferTest::Listing(const std::string& pattern, uint16_t kind) {
    host.ClearCalls();
    std::vector<std::string> names;
    HostFileNameRecord record{};
    record.kind = kind;
    for (uint16_t result = PCSGETFIRSTHOSTFILENAME(client, pattern.c_str(), &record); result == 0;
         result = PCSGETNEXTHOSTFILENAME(client, &record)) {
        // The name is copied out at once because the next call reuses the same record.
        names.emplace_back(record.name);
        if (names.size() > 1000) break;  // a listing that never ends fails below
    }
    // The sample host leaves the record as it was at the end.
    if (linkMode() != 3) {
        EXPECT_EQ(+record.returnCode, 0x1FFF) << pattern;  // a copy: the field is unaligned
    }
    return names;
}

// Uses EXPECT because the fatal ASSERT macros work only in functions returning void; after a
// failure the caller still gets whatever rows holds.
std::vector<hostdb::RowValues> HostTransferTest::Rows(const std::string& reference) {
    std::vector<hostdb::RowValues> rows;
    hostdb::HostError error = database->ReadRows(reference, rows);
    EXPECT_FALSE(error) << reference << ": " << error.text;
    return rows;
}

void HostTransferTest::CreateFile(const std::string& reference, const std::string& specs,
                                  const std::vector<hostdb::RowValues>& rows) {
    // The reference must contain a slash: SALES/ORDERS splits into library SALES and file ORDERS.
    const size_t slash = reference.find('/');
    const std::string library = reference.substr(0, slash);
    std::vector<std::string> libraries;
    ASSERT_FALSE(database->ListLibraries(libraries));
    // Lets several files share a library: the second file in SALES finds it present and skips the
    // creation.
    if (std::find(libraries.begin(), libraries.end(), library) == libraries.end()) {
        ASSERT_FALSE(database->CreateLibrary(library));
    }
    std::vector<hostdb::HostField> fields;
    hostdb::HostError error = hostdb::ParseFieldSpecs(specs, fields);
    ASSERT_FALSE(error) << error.text;
    error = database->CreateDataFile(library, reference.substr(slash + 1), fields);
    ASSERT_FALSE(error) << error.text;
    // An empty list of rows is allowed and leaves a file with fields but no records.
    error = database->InsertRows(reference, rows);
    ASSERT_FALSE(error) << error.text;
}

}  // namespace vxfrpcs::test
