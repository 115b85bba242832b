// The tests' ODBC connection strings.
#include "support/odbc_sources.h"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <cstring>
#include <map>

namespace vxfrpcs::test {
namespace {

// Composes ODBC connection strings in two steps: Driver() checks that the driver library is in
// this folder, then the values are put together, with Braced() quoting those that need it. The
// PostgreSQL settings are first taken apart by libpq, so quoting and escapes in its string are
// understood as libpq itself does. On failure `reason` is set and `connection` is left as it was.
constexpr const char* kDriverFolder = "/usr/lib/x86_64-linux-gnu/odbc/";

// Tests only that the file exists, not that it can be loaded. `path` is filled in either way.
bool Driver(const char* file, const char* package, std::string& path, std::string& reason) {
    path = std::string(kDriverFolder) + file;
    struct stat found {};
    if (stat(path.c_str(), &found) == 0) return true;
    reason = "the ODBC driver " + path + " is missing: install " + package + " (scripts/install-deps.sh)";
    return false;
}

// A value as a connection string takes it: in braces (where any character but a lone '}' may
// stand) only where it needs them, since not every driver reads braces.
std::string Braced(const std::string& value) {
    if (value.find_first_of(";{}= ") == std::string::npos) return value;
    std::string braced = "{";
    for (char c : value) {
        braced += c;
        // A closing brace inside braces is doubled so that it does not end the value: a}b becomes
        // {a}}b}.
        if (c == '}') braced += '}';
    }
    return braced + "}";
}

}  // namespace

bool OdbcPostgresConnection(const std::string& conninfo, std::string& connection, std::string& reason) {
    std::string driver;
    if (!Driver("psqlodbcw.so", "odbc-postgresql", driver, reason)) return false;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        reason = "the test server's connection string cannot be read";
        // libpq allocates the error text, so it must be released with PQfreemem(), which also
        // accepts null.
        PQfreemem(error);
        return false;
    }
    std::map<std::string, std::string> values;
    // The array ends with an entry whose keyword is null. Keywords absent from the string have a
    // null `val`; they are skipped here and come out as empty values below.
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val) values[option->keyword] = option->val;
    }
    // The option array owns its strings, so it can go only after they have been copied into the
    // map.
    PQconninfoFree(options);
    // For example, host=localhost port=5433 dbname=t1 user=u password='a;b' gives
    // Servername=localhost;Port=5433;Database=t1;UID=u;PWD={a;b} after the driver.
    connection = "Driver=" + driver + ";Servername=" + Braced(values["host"]) + ";Port=" + values["port"] +
                 ";Database=" + Braced(values["dbname"]) + ";UID=" + Braced(values["user"]) + ";PWD=" + Braced(values["password"]);
    return true;
}

// Only the driver is checked, not the database file. A path with a space is put in braces.
bool OdbcSqliteConnection(const std::string& file, std::string& connection, std::string& reason) {
    std::string driver;
    if (!Driver("libsqlite3odbc.so", "libsqliteodbc", driver, reason)) return false;
    connection = "Driver=" + driver + ";Database=" + Braced(file);
    return true;
}

}  // namespace vxfrpcs::test
