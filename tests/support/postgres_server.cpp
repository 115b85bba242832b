// Finding or starting the tests' PostgreSQL server, and one scratch database per test.
#include "support/postgres_server.h"

#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>

namespace vxfrpcs::test {
namespace {

// Provides one PostgreSQL server to the whole process and runs SQL on it over short-lived libpq
// connections. PostgresServer() reads the connection string from the folder named in the
// environment or starts a server through this script, at most once. ScratchDatabase::Create()
// makes a database on that server and keeps two strings: the server's, for creating and dropping,
// and the database's, for Run(). Failures come back as false with a reason, while those at
// clean-up go to stderr because no caller is left to take them.
std::string ClusterScript() { return std::string(VXFRPCS_TEST_SOURCE_DIR) + "/postgres/pg_cluster.sh"; }

std::string& OwnFolder() {
    static std::string folder;
    return folder;
}

// An empty folder name means that this process started no server.
void StopOwnServer() {
    if (!OwnFolder().empty()) {
        std::string command = ClusterScript() + " stop " + OwnFolder() + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the test server in %s did not stop\n", OwnFolder().c_str());
    }
}

bool ReadConninfo(const std::string& folder, std::string& conninfo, std::string& reason) {
    std::ifstream in(folder + "/conninfo");
    if (!std::getline(in, conninfo) || conninfo.empty()) {
        reason = "the PostgreSQL test server in " + folder + " is not running (its start failed: see the test postgres_server_start)";
        return false;
    }
    return true;
}

// Opens a connection for each call, so session settings and open transactions do not carry over to
// the next. Both commands and queries that return rows count as success.
bool Execute(const std::string& conninfo, const std::string& sql, std::string& reason) {
    PGconn* connection = PQconnectdb(conninfo.c_str());
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(connection, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
    }
    // The message belongs to the connection, so it is copied before PQfinish(), which is needed
    // even when connecting failed.
    if (!ok) reason = PQerrorMessage(connection);
    PQfinish(connection);
    return ok;
}

}  // namespace

// The lock is held during the start, so a second thread waits for the server instead of starting
// another or reading its folder too early.
bool PostgresServer(std::string& conninfo, std::string& reason) {
    static std::mutex mutex;
    static bool started = false;
    static std::string startFailure;
    std::lock_guard<std::mutex> lock(mutex);
    // An empty variable counts as unset. With a folder given, nothing is started and so nothing is
    // stopped at exit.
    if (const char* folder = getenv("VXFRPCS_PG_DIR"); folder && *folder) return ReadConninfo(folder, conninfo, reason);
    if (!started) {
        // Set before the attempt: a failed start is not tried again, and later callers get the
        // remembered reason.
        started = true;
        // mkdtemp() writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/vxfrpcs-pg-XXXXXX";
        if (!mkdtemp(pattern)) {
            startFailure = "no temporary folder for the PostgreSQL test server";
        } else {
            OwnFolder() = pattern;
            std::string log = OwnFolder() + ".log";
            std::string command = ClusterScript() + " start " + OwnFolder() + " >" + log + " 2>&1";
            if (std::system(command.c_str()) != 0) {
                std::ifstream in(log);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                startFailure = "the PostgreSQL test server did not start: " + text;
            }
            // By now the log's text has been copied into `startFailure` if the start failed.
            unlink(log.c_str());
            // Registered after OwnFolder() has built its static string, so at exit the handler
            // runs before that string is destroyed. It is registered after a failed start too, to
            // stop whatever part came up.
            std::atexit(StopOwnServer);
        }
    }
    if (!startFailure.empty()) {
        reason = startFailure;
        return false;
    }
    return ReadConninfo(OwnFolder(), conninfo, reason);
}

ScratchDatabase::~ScratchDatabase() {
    if (name_.empty()) return;
    std::string reason;
    // Runs over the server's connection string, since PostgreSQL does not drop the database a
    // session is connected to. FORCE ends sessions that are still open there and would otherwise
    // block the drop.
    if (!Execute(server_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", reason)) {
        std::fprintf(stderr, "scratch database %s was not dropped: %s\n", name_.c_str(), reason.c_str());
    }
}

bool ScratchDatabase::Create(std::string& reason) {
    if (!PostgresServer(server_, reason)) return false;
    static int counter = 0;
    // The process number separates programs that share a server, and the counter separates
    // databases within one program: the second one of process 4711 is t4711_2. The leading letter
    // lets the name stand unquoted in SQL.
    name_ = "t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    if (!Execute(server_, "CREATE DATABASE " + name_, reason)) {
        // An empty name tells the destructor that there is nothing to drop.
        name_.clear();
        return false;
    }
    // Appending a keyword this way needs the server's string in the keyword=value form, not as a
    // URI.
    conninfo_ = server_ + " dbname=" + name_;  // the last dbname wins
    return true;
}

// Meaningful only after Create() has returned true, which is what sets `conninfo_`.
bool ScratchDatabase::Run(const std::string& sql, std::string& reason) const { return Execute(conninfo_, sql, reason); }

}  // namespace vxfrpcs::test
