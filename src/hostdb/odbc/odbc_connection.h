// A connection to an ODBC data source through unixODBC: its handles, the diagnostics of a failed
// call as a host refusal, and statements whose values travel as bound parameters only. The
// connection string is never shown with its password (MaskedConnection).
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hostdb/host_error.h"
#include "hostdb/odbc/connection_text.h"

namespace vxfrpcs::hostdb::odbc {

// The SQLSTATE and message of the last failure on a handle.
struct Diagnostic {
    std::string state;
    std::string message;
};
Diagnostic ReadDiagnostic(SQLSMALLINT type, SQLHANDLE handle);
// A statement stopped by the user's cancel (HY008, or the server's 57014 that a driver passes
// on), or by its time limit (HYT00, or 57014 without a cancel).
bool Cancelled(const Diagnostic& diagnostic);
bool TimedOut(const Diagnostic& diagnostic);
// The refusal of a failed call (`what`: the host's work it did); 42501/42000 access -> not
// authorized, HYT00 -> stopped by the time limit, HY008 -> cancelled.
HostError Failure(const Diagnostic& diagnostic, const std::string& what);

// A parameter value: text, a whole number, or none.
using Parameter = std::variant<std::monostate, std::string, int64_t>;
// A fetched row of a catalog query: each column as text, or none.
using TextRow = std::vector<std::optional<std::string>>;

class Statement {
public:
    explicit Statement(SQLHSTMT handle) : handle_(handle) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT handle() const { return handle_; }
    // A failure of the last call on this statement.
    HostError Failed(const std::string& what) const { return Failure(ReadDiagnostic(SQL_HANDLE_STMT, handle_), what); }

private:
    SQLHSTMT handle_;
};

class Connection {
public:
    // Connects without a prompt; a failure names the source, never the password.
    static HostError Open(const std::string& connection, std::unique_ptr<Connection>& opened);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SQLHDBC handle() const { return dbc_; }
    std::string Info(SQLUSMALLINT type) const;  // SQLGetInfo of a text
    HostError NewStatement(std::unique_ptr<Statement>& statement);

    // Autocommit off: the next statements form one transaction until Commit or Rollback.
    HostError Begin();
    HostError Commit();
    void Rollback();
    bool inTransaction() const { return inTransaction_; }
    // The access mode of the next transactions: read-only for a select where the source has no
    // read-only transaction statement (drivers that do not know the mode ignore it).
    void SetReadOnly(bool readOnly);

    // Runs a statement with parameters; `rows` (may be null) receives what it returns as text.
    HostError Run(const std::string& sql, const std::vector<Parameter>& parameters, std::vector<TextRow>* rows,
                  const std::string& what);
    // The same, failing with the diagnostic itself so that the caller can tell causes apart.
    bool Try(const std::string& sql, const std::vector<Parameter>& parameters, std::vector<TextRow>* rows,
             Diagnostic& diagnostic);

private:
    Connection(SQLHENV env, SQLHDBC dbc) : env_(env), dbc_(dbc) {}
    HostError SetAutocommit(bool on);
    SQLHENV env_;
    SQLHDBC dbc_;
    bool inTransaction_ = false;
};

bool Succeeded(SQLRETURN rc);
// Every remaining row of an executed statement, each column as text.
bool FetchText(SQLHSTMT statement, std::vector<TextRow>& rows, Diagnostic& diagnostic);

}  // namespace vxfrpcs::hostdb::odbc
