// The PostgreSQL vxfr fixture: profile, roles, processes.
#include "postgres_vxfr.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/odbc_sources.h"

namespace vxfr::e2e {

// Sets up a scratch database and a profile naming the host systems on it, then runs vxfr processes
// against them, either to completion or in the background. The list of systems is shared state:
// adding a role or an ODBC system appends to it and rewrites the profile, so processes started
// later see the new system. SQL helpers open a connection per call, while the two management
// handles open on first use and stay open until TearDown. A derived SetUp calls this one first,
// because the rest needs the scratch database.
void PostgresVxfrTest::SetUp() {
    std::string reason;
    ASSERT_TRUE(scratch.Create(reason)) << reason;
    systems_.push_back({"PG", "postgresql", scratch.conninfo()});
    WriteProfile();
}

// The management handles close first. Roles belong to the whole server, not to one database, so
// each is dropped by name; a failed drop is reported and the loop goes on.
void PostgresVxfrTest::TearDown() {
    host_.reset();
    odbcHost_.reset();
    for (const std::string& role : roles_) {
        std::string reason;
        if (!Sql("DROP ROLE " + role, reason)) ADD_FAILURE() << role << ": " << reason;
    }
}

// Rewrites the whole file from systems_, so lines a test appended are lost when a system is added
// later. Lines appended afterwards fall under the last system's table, as TOML reads them.
void PostgresVxfrTest::WriteProfile() {
    std::string profile;
    for (const System& system : systems_) {
        profile += "[systems." + system.name + "]\nengine = \"" + system.engine + "\"\n" +
                   (system.engine == "odbc" ? "connection" : "conninfo") + " = \"" + system.connection + "\"\n";
    }
    folder.Write("profile.toml", profile);
}

RunResult PostgresVxfrTest::Run(std::vector<std::string> args, const std::string& system,
                                const std::string& interruptAfter) {
    args.insert(args.begin(), {"--profile", folder.File("profile.toml"), "--system", system});
    return RunVxfr(args, folder.path(), interruptAfter);
}

// The output files take their names from `name`, so processes running at the same time need
// different ones.
Started PostgresVxfrTest::Start(std::vector<std::string> args, const std::string& name, const std::string& system) {
    args.insert(args.begin(), {"--profile", folder.File("profile.toml"), "--system", system});
    Started started{-1, folder.File(name + ".out"), folder.File(name + ".err")};
    std::string binary = VxfrBinary();
    std::vector<char*> argv{binary.data()};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    started.pid = ::fork();
    if (started.pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit ends the forked copy without running the test program's exit handlers or flushing
        // its buffers a second time; Wait then reports 127.
        if (in < 0 || out < 0 || err < 0 || ::chdir(folder.path().c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("HOME", folder.path().c_str(), 1);
        ::unsetenv("VXFR_PROFILE");
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    return started;
}

RunResult PostgresVxfrTest::Wait(const Started& started) {
    RunResult result;
    int status = 0;
    // A failed fork left pid at -1, which waitpid would take as any child, so it is not waited
    // for. A process ended by SIGKILL (9) gives 137.
    if (started.pid > 0 && ::waitpid(started.pid, &status, 0) == started.pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    result.out = read(started.out);
    result.err = read(started.err);
    return result;
}

namespace {

// Runs `sql` on a connection; the first value of the last result, or false with the reason.
bool Execute(const std::string& conninfo, const std::string& sql, std::string* value, std::string& reason) {
    PGconn* connection = PQconnectdb(conninfo.c_str());
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(connection, sql.c_str());
        // Statements sent together run as one transaction unless they contain their own BEGIN or
        // COMMIT, so a failing one undoes those before it.
        ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        // No rows and a NULL both give an empty string. The value is copied before PQclear frees
        // the result.
        if (ok && value) *value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
        PQclear(result);
    }
    // The message belongs to the connection, so it is copied before PQfinish.
    if (!ok) reason = PQerrorMessage(connection);
    PQfinish(connection);
    return ok;
}

}  // namespace

bool PostgresVxfrTest::Sql(const std::string& sql, std::string& reason, const std::string& conninfo) {
    return Execute(conninfo.empty() ? scratch.conninfo() : conninfo, sql, nullptr, reason);
}

std::string PostgresVxfrTest::Value(const std::string& sql, const std::string& conninfo) {
    std::string value, reason;
    if (!Execute(conninfo.empty() ? scratch.conninfo() : conninfo, sql, &value, reason)) ADD_FAILURE() << sql << ": " << reason;
    return value;
}

std::string PostgresVxfrTest::AddRole(const std::string& system) {
    static int counter = 0;
    // The process id and counter keep names apart between test processes sharing a server: process
    // 4711 makes r4711_1, then r4711_2.
    const std::string role = "r" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    const std::string password = "pw-" + role;
    std::string reason;
    EXPECT_TRUE(Sql("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'", reason)) << reason;
    roles_.push_back(role);
    // libpq takes the last value of a repeated keyword, so this user and password win over earlier
    // ones.
    const std::string conninfo = scratch.conninfo() + " user=" + role + " password=" + password;
    systems_.push_back({system, "postgresql", conninfo});
    WriteProfile();
    return conninfo;
}

std::string PostgresVxfrTest::AddOdbcSystem(const std::string& system) {
    std::string reason;
    EXPECT_TRUE(vxfrpcs::test::OdbcPostgresConnection(scratch.conninfo(), odbcConnection_, reason)) << reason;
    systems_.push_back({system, "odbc", odbcConnection_});
    WriteProfile();
    return odbcConnection_;
}

// Needs AddOdbcSystem first, which fills the connection string. Once open, the handle is kept even
// if that string changes.
vxfrpcs::hostdb::HostDatabase& PostgresVxfrTest::OdbcHost() {
    if (!odbcHost_) {
        vxfrpcs::hostdb::HostError error = vxfrpcs::hostdb::HostDatabase::Open({"odbc", "", odbcConnection_}, true, odbcHost_);
        EXPECT_FALSE(error) << error.text;
    }
    return *odbcHost_;
}

vxfrpcs::hostdb::HostDatabase& PostgresVxfrTest::Host() {
    if (!host_) {
        vxfrpcs::hostdb::HostError error =
            vxfrpcs::hostdb::HostDatabase::Open({"postgresql", "", scratch.conninfo()}, true, host_);
        EXPECT_FALSE(error) << error.text;
    }
    return *host_;
}

}  // namespace vxfr::e2e
