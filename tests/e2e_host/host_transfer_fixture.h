// Whole transfers through the library's entry points against a host system in a temporary
// SQLite database, with nothing stood in on the request path: the native platform, our real
// PC Support modules and the transfer function. The recording host plays the host application.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostdb/host_database.h"
#include "support/postgres_server.h"
#include "support/recording_host.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs::test {

// The transfer settings of one receive or send; what is not named keeps the value 0 or empty.
struct TransferSettings {
    std::string pcFile;
    std::string hostFile;
    int32_t pcFileType = 2;
    std::string description;  // a description file written (receive) or read (send)
    bool showProgress = true;
    // Receive only.
    std::string columns;
    std::string where;
    std::string orderBy;
    bool count = false;
    // Send only.
    int32_t createMode = 1;  // 0 file and member, 1 member, 2 replace (asks first)
    int32_t hostFileType = 0;  // 1: a source file
    bool append = false;       // the records follow the member's own
    std::string referenceFile;
    std::string fileText;
    std::string memberText;
    // Date and time codes of settings 124 to 127 (0: the host's default).
    int32_t timeFormat = 0;
    int32_t dateFormat = 0;
    int32_t timeSeparator = 0;
    int32_t dateSeparator = 0;
};

// The settings of a transfer between a PC file and a host file in PC file type `type`.
inline TransferSettings Transfer(std::string pcFile, std::string hostFile, int32_t type = 2,
                                 std::string description = {}) {
    TransferSettings settings;
    settings.pcFile = std::move(pcFile);
    settings.hostFile = std::move(hostFile);
    settings.pcFileType = type;
    settings.description = std::move(description);
    return settings;
}

// The library's message for a host refusal: 4408 with the code, its text and the host's text.
inline std::string HostRefusal(const char* code, const char* codeText, const std::string& hostText) {
    return std::string("MessageByIdCodeText(7, 256, 4408, 48, 1, ") + code + ", \"" + codeText + "\", " +
           Quote(hostText.c_str()) + ")";
}

// The engine of the host system and the link mode of the client.
struct HostCase {
    const char* engine;
    int32_t linkMode;
};
std::ostream& operator<<(std::ostream& out, const HostCase& c);
// Every engine (SQLite, PostgreSQL, and ODBC to each), through the router (link mode 1) and a
// conversation kept open (4).
::testing::internal::ParamGenerator<HostCase> EveryEngine();

class HostTransferTest : public ::testing::TestWithParam<HostCase> {
protected:
    static constexpr Handle kConnection = 7;

    void SetUp() override;
    void TearDown() override;

    // Runs PCSTRANSFERFILE with the settings; the calls of the host start afresh.
    void Receive(const TransferSettings& settings);
    void Send(const TransferSettings& settings);
    // The names a listing gives, through PCSGETFIRSTHOSTFILENAME / NEXT; kind 2 lists fields.
    std::vector<std::string> Listing(const std::string& pattern, uint16_t kind = 0);

    std::vector<hostdb::RowValues> Rows(const std::string& reference);
    void CreateFile(const std::string& reference, const std::string& fields,
                    const std::vector<hostdb::RowValues>& rows);

    int32_t linkMode() const { return GetParam().linkMode; }
    // The PostgreSQL server holds the host system, natively or through its ODBC driver.
    bool postgres() const { return std::string(GetParam().engine).find("postgresql") != std::string::npos; }
    bool odbc() const { return std::string(GetParam().engine).rfind("odbc", 0) == 0; }

    std::string folder;
    std::string connection;  // the ODBC cases' connection string
    ScratchDatabase scratch;  // the PostgreSQL cases' database
    std::unique_ptr<hostdb::HostDatabase> database;
    RecordingHost host;
    VxfrClient client = nullptr;
};

}  // namespace vxfrpcs::test
