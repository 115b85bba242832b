// The tests' ODBC data sources, through Debian's drivers named by path in the connection string
// (nothing in /etc): PostgreSQL's driver against the suite's throwaway server, and SQLite's
// driver over a database file of the test's own. A missing driver fails the test with the
// package to install.
#pragma once

#include <string>

namespace vxfrpcs::test {

// The ODBC connection string of the PostgreSQL database of a libpq connection string.
bool OdbcPostgresConnection(const std::string& conninfo, std::string& connection, std::string& reason);
// The ODBC connection string of an SQLite database file (made where it does not exist).
bool OdbcSqliteConnection(const std::string& file, std::string& connection, std::string& reason);

}  // namespace vxfrpcs::test
