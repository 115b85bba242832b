// The ODBC connection: handles, diagnostics and parameterized statements.
#include "hostdb/odbc/odbc_connection.h"

#include <cctype>
#include <string_view>

#include "hostdb/query_cancel.h"

namespace vxfrpcs::hostdb::odbc {

// Wraps ODBC handles so that the rest of the program can connect, run statements with bound values
// and get failures back as host refusals. Open builds a Connection that owns the environment and
// connection handles, and each Statement owns one statement handle. Run goes through Try, which
// binds, executes and hands over to FetchText when rows are wanted. A failed call is read by
// ReadDiagnostic, and Failure turns its SQLSTATE into a refusal. The diagnostic has to be read
// before the next call on the same handle, because that call replaces it.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Reads only the first diagnostic record and trims its message in steps whose order matters:
// leading tags first, so that "ERROR:" is at the front when tested. For example "[a][b]ERROR: no
// table;\nmore" becomes "no table".
Diagnostic ReadDiagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length))) {
        return {"HY000", "the data source gave no reason"};
    }
    // The reason alone: without the "[manager][driver]" tags, the server's "ERROR:" and the
    // lines a driver adds after it.
    std::string text(reinterpret_cast<char*>(message));
    while (!text.empty() && text[0] == '[' && text.find(']') != std::string::npos) text.erase(0, text.find(']') + 1);
    // "ERROR:" is six characters long, so the search for the first non-blank starts at index 6.
    if (text.rfind("ERROR:", 0) == 0) text.erase(0, text.find_first_not_of(' ', 6));
    text = text.substr(0, text.find('\n'));
    // SQLite's driver ends with its result code, " (1)".
    if (size_t code = text.rfind(" ("); code != std::string::npos && text.back() == ')' &&
        text.find_first_not_of("0123456789", code + 2) == text.size() - 1) {
        // The digits must run right up to the closing bracket: "no such table: t (1)" loses its
        // ending, while "bad value (abc)" stays whole.
        text.erase(code);
    }
    while (!text.empty() && (text.back() == ';' || text.back() == ' ' || text.back() == '.')) text.pop_back();
    return {reinterpret_cast<char*>(state), text};
}

// Appends to `rows` without clearing it, so rows read before a failure stay there when it returns
// false.
bool FetchText(SQLHSTMT handle, std::vector<TextRow>& rows, Diagnostic& diagnostic) {
    auto failed = [&] {
        diagnostic = ReadDiagnostic(SQL_HANDLE_STMT, handle);
        return false;
    };
    SQLSMALLINT columns = 0;
    SQLNumResultCols(handle, &columns);
    SQLRETURN fetched;
    while ((fetched = SQLFetch(handle)) != SQL_NO_DATA) {
        if (!Succeeded(fetched)) return failed();
        TextRow row;
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            std::string value;
            char chunk[512];
            SQLLEN length = 0;
            bool null = false;
            SQLRETURN got;
            // A long value comes in pieces, each call continuing where the last one stopped. A
            // value of 1200 bytes arrives as 511, 511 and 178, with reported lengths 1200, 689 and
            // 178.
            while ((got = SQLGetData(handle, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, chunk, sizeof chunk, &length)) != SQL_NO_DATA) {
                if (!Succeeded(got)) return failed();
                // Null is reported through the length and leaves the buffer unset, so it must be
                // tested before anything is appended. An empty string has length 0 and stays a
                // value.
                if (length == SQL_NULL_DATA) {
                    null = true;
                    break;
                }
                // The length counts what was left before this call, not what was copied. From 512
                // up the chunk is full and its last byte is the terminator, hence 511 bytes of
                // data; a length of exactly 511 still fits.
                const bool partial = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof chunk);
                value.append(chunk, partial ? sizeof chunk - 1 : static_cast<size_t>(length));
                // SQL_SUCCESS means nothing was cut off; SQL_SUCCESS_WITH_INFO goes round again
                // for the rest.
                if (got == SQL_SUCCESS) break;
            }
            row.push_back(null ? std::nullopt : std::optional<std::string>(value));
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// 57014 covers both a cancel and a time limit, so CancelRequested decides which of the two it was.
bool Cancelled(const Diagnostic& diagnostic) {
    return diagnostic.state == "HY008" || (diagnostic.state == "57014" && CancelRequested());
}

bool TimedOut(const Diagnostic& diagnostic) {
    return diagnostic.state == "HYT00" || (diagnostic.state == "57014" && !CancelRequested());
}

HostError Failure(const Diagnostic& diagnostic, const std::string& what) {
    if (Cancelled(diagnostic)) return Refuse(kHostSystemError, "The transfer was cancelled.");
    if (TimedOut(diagnostic)) return Refuse(kHostQueryStopped, "The query took longer than its time limit and was stopped.");
    if (diagnostic.state == "42501") return Refuse(kHostNotAuthorized, "Not authorized (" + what + "): " + diagnostic.message + ".");
    if (diagnostic.state == "55P03") {
        return Refuse(kHostQueryStopped, "The host file is in use by another session (" + what +
                                             "): it stayed locked longer than the host system's lock-wait limit.");
    }
    return Refuse(kHostSystemError, "The host database failed (" + what + "): " + diagnostic.message + " [" + diagnostic.state + "].");
}

// Closes any open cursor, then frees the handle. A Statement must be destroyed before its
// Connection, since disconnecting also frees the statements on it.
Statement::~Statement() {
    SQLFreeStmt(handle_, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

namespace {

// psqlodbc reads a whole result into memory before the first fetch unless told to step a server
// cursor: blocks of rows then stream, in as many bytes as one block takes.
constexpr const char* kPsqlodbcStreaming = "UseDeclareFetch=1;Fetch=10000";

// Compares only the start of the driver's file name, so "psqlodbcw.so" matches too. If the name
// cannot be read, the connection is kept as it is.
bool IsPsqlodbc(SQLHDBC dbc) {
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name, &length))) return false;
    return std::string_view(reinterpret_cast<char*>(name)).rfind("psqlodbc", 0) == 0;
}

bool NamesDeclareFetch(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text.find("USEDECLAREFETCH") != std::string::npos;  // the user's own choice stands
}

// Takes the text by value because the ODBC call wants a writable buffer. The completed connection
// string written to `out` is dropped.
SQLRETURN DriverConnect(SQLHDBC dbc, std::string text) {
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    return SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out, sizeof out, &outLength,
                            SQL_DRIVER_NOPROMPT);
}

}  // namespace

HostError Connection::Open(const std::string& connection, std::unique_ptr<Connection>& opened) {
    opened.reset();
    SQLHENV env = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        return Refuse(kHostSystemError, "The ODBC driver manager cannot be started.");
    }
    // The version must be set before a connection handle can be allocated from this environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return Refuse(kHostSystemError, "The ODBC driver manager cannot make a connection.");
    }
    // From here `made` owns both handles, so every return below frees them through the destructor.
    std::unique_ptr<Connection> made(new Connection(env, dbc));
    SQLRETURN rc = DriverConnect(dbc, connection);
    // The driver is known only once connected (a DSN names it elsewhere): psqlodbc is reached
    // again with its streaming settings.
    if (Succeeded(rc) && !NamesDeclareFetch(connection) && IsPsqlodbc(dbc)) {
        // A connected handle cannot be connected again, so the first session ends before the
        // second starts.
        SQLDisconnect(dbc);
        // Avoids a doubled separator: "DSN=a" gets a ";" before the settings, "DSN=a;" does not.
        const bool ended = connection.empty() || connection.back() == ';';
        rc = DriverConnect(dbc, connection + (ended ? "" : ";") + kPsqlodbcStreaming);
    }
    if (!Succeeded(rc)) {
        // Read before the handle is freed, because the diagnostic goes with it.
        const Diagnostic diagnostic = ReadDiagnostic(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        // Tells the destructor that the connection handle is gone, leaving it only the environment
        // to free.
        made->dbc_ = SQL_NULL_HDBC;
        return Refuse(kHostSystemError, "Cannot connect to the ODBC data source (" + MaskedConnection(connection) +
                                            "): " + diagnostic.message + " [" + diagnostic.state + "].");
    }
    opened = std::move(made);
    return {};
}

// The order is fixed: ODBC refuses to disconnect while a transaction is open, and the environment
// can be freed only after its connection.
Connection::~Connection() {
    if (dbc_ != SQL_NULL_HDBC) {
        Rollback();
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

// Returns an empty string when the driver cannot answer.
std::string Connection::Info(SQLUSMALLINT type) const {
    SQLCHAR value[256] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetInfo(dbc_, type, value, sizeof value, &length))) return {};
    return reinterpret_cast<char*>(value);
}

HostError Connection::NewStatement(std::unique_ptr<Statement>& statement) {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &handle))) {
        return Failure(ReadDiagnostic(SQL_HANDLE_DBC, dbc_), "statement");
    }
    statement = std::make_unique<Statement>(handle);
    return {};
}

HostError Connection::SetAutocommit(bool on) {
    const SQLRETURN rc = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    return Succeeded(rc) ? HostError{} : Failure(ReadDiagnostic(SQL_HANDLE_DBC, dbc_), "transaction");
}

void Connection::SetReadOnly(bool readOnly) {
    SQLSetConnectAttr(dbc_, SQL_ATTR_ACCESS_MODE,
                      reinterpret_cast<SQLPOINTER>(readOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE), 0);
}

HostError Connection::Begin() {
    // The flag is set only once autocommit is really off, so a failed Begin leaves nothing to roll
    // back.
    if (HostError error = SetAutocommit(false)) return error;
    inTransaction_ = true;
    return {};
}

// The flag is cleared first, so whatever the outcome, a later Rollback or the destructor does
// nothing.
HostError Connection::Commit() {
    inTransaction_ = false;
    if (!Succeeded(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT))) {
        // Taken before the rollback, which would replace the diagnostic of the failed commit.
        HostError error = Failure(ReadDiagnostic(SQL_HANDLE_DBC, dbc_), "commit");
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SetAutocommit(true);
        return error;
    }
    return SetAutocommit(true);
}

// Harmless without a transaction. The rollback must come before autocommit is switched on, because
// ODBC commits an open transaction at that switch.
void Connection::Rollback() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SetAutocommit(true);
}

bool Connection::Try(const std::string& sql, const std::vector<Parameter>& parameters, std::vector<TextRow>* rows,
                     Diagnostic& diagnostic) {
    std::unique_ptr<Statement> statement;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &handle))) {
        diagnostic = ReadDiagnostic(SQL_HANDLE_DBC, dbc_);
        return false;
    }
    // Frees the handle on every return below; `failed` reads its diagnostic before that happens.
    statement = std::make_unique<Statement>(handle);
    auto failed = [&] {
        diagnostic = ReadDiagnostic(SQL_HANDLE_STMT, handle);
        return false;
    };
    // Sized once and never grown: the driver keeps the addresses of these elements until the
    // statement executes. The same holds for the values in `parameters`, which are bound in place.
    std::vector<SQLLEN> indicators(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc = SQL_SUCCESS;
        if (const auto* text = std::get_if<std::string>(&parameters[i])) {
            indicators[i] = static_cast<SQLLEN>(text->size());
            // The column size is at least 1, since a size of 0 can be refused for an empty text.
            // The indicator carries the true length, so the text's end is not found by a
            // terminator.
            rc = SQLBindParameter(handle, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<size_t>(1, text->size()), 0,
                                  const_cast<char*>(text->data()), indicators[i], &indicators[i]);
        } else if (const auto* whole = std::get_if<int64_t>(&parameters[i])) {
            indicators[i] = 0;
            // 19 is the digit count of the largest 64-bit whole number, 9223372036854775807.
            rc = SQLBindParameter(handle, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0,
                                  const_cast<int64_t*>(whole), 0, &indicators[i]);
        } else {
            // A parameter without a value is sent as null through the indicator alone, with no
            // buffer.
            indicators[i] = SQL_NULL_DATA;
            rc = SQLBindParameter(handle, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &indicators[i]);
        }
        if (!Succeeded(rc)) return failed();
    }
    std::string text = sql;
    const SQLRETURN executed = SQLExecDirect(handle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    if (executed == SQL_NO_DATA) return true;  // a change that touched no row
    if (!Succeeded(executed)) return failed();
    // With no `rows` the result is not fetched, and success depends on the execution alone.
    return !rows || FetchText(handle, *rows, diagnostic);
}

HostError Connection::Run(const std::string& sql, const std::vector<Parameter>& parameters, std::vector<TextRow>* rows,
                          const std::string& what) {
    Diagnostic diagnostic;
    return Try(sql, parameters, rows, diagnostic) ? HostError{} : Failure(diagnostic, what);
}

}  // namespace vxfrpcs::hostdb::odbc
