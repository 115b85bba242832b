// EHNTFW.DLL: the transfer function EHNTF_STF, which carries the library's requests to a host
// system kept in a database, and the configuration of the host systems that a SYSTEM clause
// names. One conversation per conversation handle; each holds its own database connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs::pcsupport {

inline constexpr const char* kTransferModule = "EHNTFW.DLL";

struct HostSystemConfig {
    std::string engine = "sqlite";  // "sqlite", "postgresql" or "odbc"
    std::string database;           // sqlite: path of the host system's database file
    std::string conninfo;           // postgresql: libpq connection string (empty: PG* environment);
                                    // odbc: the ODBC connection string
    std::string dialect = {};       // odbc: generic, postgresql, sqlite or ibmi (empty: from the source)
    uint16_t textLength = 0;        // odbc: the length of text columns without one (0: left out)
    uint16_t ccsid = 0;             // of its files without their own; 0: the configured CCSID (37)
    // sqlite: the bounds of a select (PostgreSQL's own statement_timeout bounds its selects)
    double queryTimeLimit = 3600;   // seconds a select may work, its requests together
    int64_t queryMemoryLimit = int64_t{512} << 20;  // bytes of the largest value a query builds
    double lockWaitLimit = 600;     // sqlite: seconds a request waits for a host file another holds
};

// Told when a request starts waiting for a host file that another transfer holds (true), and
// when it goes on (false). Each thread has its own: a conversation takes the notice of the
// thread that sends its request text.
void SetWaitNotice(void (*waiting)(bool));

// Names a host system for the SYSTEM clause (the name is compared in upper case, at most 8
// characters, as the clause carries it). An empty name configures the default system, which
// requests without a clause use. False (with a reason) for an unknown engine or a bad name.
bool ConfigureHostSystem(std::string_view name, const HostSystemConfig& config,
                         std::string* error = nullptr);
// Forgets every configured system and ends every conversation, waiting for their worker threads
// (tests, and an application's shutdown: a worker must not outlive the objects it reads).
void ResetHostSystems();

// The PC code page of request texts and of PC-form records (flag 1): ASCII (the configured
// "ASCII" code page) or ANSI (the default), as setting 197 chooses for the library.
void SetPcTextIsAscii(bool ascii);
// The encoding of the texts the user types (request texts) and of the host's messages, as our
// PC Support's extended translations number it (pc_encodings.h): UTF-8 or a PC code page. 0, the
// default, takes them in the PC code page above, as the library always did.
void SetRequestTextEncoding(uint16_t encoding);

// EHNTF_STF, with the signature of vxfrpcs/pcsupport.h.
uint16_t TransferFunction(Window window, StfCallbackProc callback, uint32_t* conversation,
                          uint16_t requestCode, char* buffer, uint16_t bufferSize,
                          uint16_t dataLength, const char* systemClause, uint16_t flag,
                          char** returnedData, uint16_t* returnedLength, uint16_t* secondCount);

// The module's procedure lookup, and its registration under "EHNTFW.DLL".
ProcAddress LookupTransferProcedure(const char* procName);
void RegisterTransferModule();

// Conversations open now (tests).
size_t OpenConversationCount();

}  // namespace vxfrpcs::pcsupport
