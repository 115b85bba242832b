// vxfr against the embedded host where outside input meets it: names that would carry clauses
// into a request, queries that would not end, signals, awkward PC file targets and a host
// database that cannot be written.
#include <gmock/gmock.h>

#include <csignal>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <memory>

#include "app/app_test_support.h"
#include "hostdb/host_database.h"
#include "demo_host_fixture.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class VxfrHardeningTest : public DemoHostTest {};

// A name that is not a host name would carry clauses of its own into the request: a usage
// error before anything is sent, and nothing is created.
TEST_F(VxfrHardeningTest, NamesThatAreNotHostNamesAreUsageErrors) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--yes", "send", "c.csv", "DEMO/NEWF CRTFILE(YES) REFFILE(DEMO/CUSTOMERS) CRTMBR(YES)", "--fdf", "c.fdf",
          "--create", "none"},
         "DEMO/NEWF CRTFILE(YES)"},
        {{"--yes", "send", "c.csv", "DEMO/NEWG", "--fdf", "c.fdf", "--create", "file", "--reffile",
          "DEMO/CUSTOMERS) FILETEXT('x'"},
         "DEMO/CUSTOMERS) FILETEXT('x'"},
        {{"receive", "DEMO/CUSTOMERS c, DEMO/ITEMS", "x.csv"}, "DEMO/CUSTOMERS c, DEMO/ITEMS"},
        {{"receive", "DEMO/CUSTOMERS", "x.csv", "--set", "40=PRODUCTION9"}, "PRODUCTION9"},
        {{"list", "--set", "40=AS1) X"}, "AS1) X"},
        {{"--link-mode", "sample", "list", "LIB/" + std::string(31, 'F')}, "FFFFF"},
    };
    for (const Case& c : cases) {
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.says << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.says));
        EXPECT_THAT(run.err, HasSubstr("not a host"));
    }
    RunResult files = Run({"list", "DEMO/"});
    EXPECT_EQ(files.out, "DEMO/CUSTOMERS\nDEMO/EVENTS\nDEMO/INBOX\nDEMO/ITEMS\n");
    EXPECT_EQ(folder.Listing(), "c.csv c.fdf host.db ");
}

// A where clause whose subquery takes seconds before the first record: the receive has its
// temporary file open while it waits.
constexpr const char* kSlowWhere =
    "1 = (select count(*) from (with recursive c(n) as (select 1 union all select n+1 from (c) "
    "where n < 20000000) select n from (c)) where n = 1)";

TEST_F(VxfrHardeningTest, EveryEndingSignalLeavesTheOldPcFileAndNoTemporary) {
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(signal);
        folder.Write("old.csv", "precious\n");
        RunResult run = RunVxfr({"--host-db", folder.File("host.db"), "--progress", "receive", "DEMO/CUSTOMERS",
                                 "old.csv", "--where", kSlowWhere},
                                folder.path(), "transferring", 1, signal, 300);
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_EQ(folder.Read("old.csv"), "precious\n");
        EXPECT_THAT(folder.Listing(), Not(HasSubstr(".vxfr-")));
    }
}

TEST_F(VxfrHardeningTest, ASendEndedByASignalLeavesTheMemberAsItWas) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    std::string lines = folder.Read("c.csv");
    lines = lines.substr(0, lines.find('\x1A'));
    std::string big;
    while (big.size() < 40'000'000) big += lines;
    folder.Write("big.csv", big);
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        RunResult run = RunVxfr({"--host-db", folder.File("host.db"), "--yes", "--progress", "send", "big.csv",
                                 "DEMO/CUSTOMERS", "--fdf", "c.fdf"},
                                folder.path(), "transferring", 1, signal, 200);
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "after.csv"}).status, 0);
        EXPECT_EQ(folder.Read("after.csv"), folder.Read("c.csv"));
    }
}

// A send killed outright, at points from its start to its end: the member holds all its old
// records or all the new ones, and the database is sound.
TEST_F(VxfrHardeningTest, ASendKilledAtAnyPointLeavesTheMemberAllOldOrAllNew) {
    using vxfrpcs::hostdb::HostDatabase;
    using vxfrpcs::hostdb::RowValues;
    auto rows = [&] {
        std::unique_ptr<HostDatabase> database;
        EXPECT_FALSE(HostDatabase::Open(folder.File("host.db"), database));
        std::vector<RowValues> read;
        if (database) {
            EXPECT_FALSE(database->ReadRows("DEMO/CUSTOMERS", read));
        }
        return read;
    };
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    const std::vector<RowValues> old = rows();
    std::string lines = folder.Read("c.csv");
    lines = lines.substr(0, lines.find('\x1A'));
    std::string big;
    while (big.size() < 8'000'000) big += lines;
    folder.Write("big.csv", big);
    const size_t copies = big.size() / lines.size();
    // Where the kill lands: the status shown, then a delay in milliseconds.
    struct Point {
        const char* after;
        int delayMs;
    } points[] = {{"starting", 0}, {"sending the request", 0}, {"transferring", 0}, {"transferring", 100},
                  {"transferring", 300}, {"transferring", 600}, {"transferring", 900}, {"finished", 0}};
    for (const Point& point : points) {
        SCOPED_TRACE(std::string(point.after) + " + " + std::to_string(point.delayMs) + " ms");
        RunResult run = RunVxfr({"--host-db", folder.File("host.db"), "--yes", "--progress", "send", "big.csv",
                                 "DEMO/CUSTOMERS", "--fdf", "c.fdf"},
                                folder.path(), point.after, 1, SIGKILL, point.delayMs);
        EXPECT_TRUE(run.status == 128 + SIGKILL || run.status == 0) << run.err;
        std::vector<RowValues> now = rows();
        if (now.size() != old.size()) {
            ASSERT_EQ(now.size(), old.size() * copies) << "neither all old nor all new";
            for (size_t i = 0; i < now.size(); ++i) ASSERT_EQ(now[i], old[i % old.size()]) << "record " << i;
        } else {
            EXPECT_EQ(now, old);
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(folder.File("host.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::string verdict;
        sqlite3_exec(db, "PRAGMA integrity_check", [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        }, &verdict, nullptr);
        sqlite3_close(db);
        EXPECT_EQ(verdict, "ok");
        // Back to the old records for the next point.
        if (now.size() != old.size()) {
            ASSERT_EQ(Run({"--yes", "send", "c.csv", "DEMO/CUSTOMERS", "--fdf", "c.fdf"}).status, 0);
        }
    }
}

// A host database that cannot be written, on read-only media (no folder to put its lock and log
// files in) or as a read-only file: reads work, a write says that the database is read-only.
TEST_F(VxfrHardeningTest, AReadOnlyHostDatabaseReadsAndRefusesWrites) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    ASSERT_EQ(::mkdir(folder.File("out").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder.File("out").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder.File("host.db").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.File("c.csv").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.File("c.fdf").c_str(), 0444), 0);
    for (mode_t folderMode : {0555, 0777}) {
        SCOPED_TRACE(folderMode == 0555 ? "read-only media" : "read-only file");
        ASSERT_EQ(::chmod(folder.path().c_str(), folderMode), 0);
        auto run = [&](std::vector<std::string> args) {
            args.insert(args.begin(), {"--host-db", folder.File("host.db")});
            return RunVxfr(args, folder.path(), {}, 1, SIGINT, 0, "nobody");
        };
        RunResult listed = run({"list", "DEMO/"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(listed.out, "DEMO/CUSTOMERS\nDEMO/EVENTS\nDEMO/INBOX\nDEMO/ITEMS\n");
        RunResult received = run({"receive", "DEMO/CUSTOMERS", "out/c.csv"});
        EXPECT_EQ(received.status, 0) << received.err;
        EXPECT_EQ(folder.Read("out/c.csv"), folder.Read("c.csv"));
        RunResult sent = run({"--yes", "send", "c.csv", "DEMO/CUSTOMERS", "--fdf", "c.fdf"});
        EXPECT_EQ(sent.status, 1);
        EXPECT_THAT(sent.err, HasSubstr("The host database is read-only: nothing can be written to it."));
    }
    ASSERT_EQ(::chmod(folder.path().c_str(), 0700), 0);
}

// A send into a host file that another transfer holds: the progress line says that it waits, and
// past the profile's limit it stops with the host's message, the member as it was.
TEST_F(VxfrHardeningTest, ASendWaitsForALockedHostFileThenFailsClearly) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "c.csv", "--fdf", "c.fdf"}).status, 0);
    folder.Write("profile.toml", "lock-wait-limit = 1\n");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder.File("host.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    RunResult run = Run({"--profile", folder.File("profile.toml"), "--progress", "--yes", "send", "c.csv",
                         "DEMO/CUSTOMERS", "--fdf", "c.fdf"});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("c.csv -> DEMO/CUSTOMERS  waiting for the host file"));
    EXPECT_THAT(run.err, HasSubstr("The host file is in use by another transfer: it stayed locked longer than the "
                                   "host system's limit of 1 seconds."));
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "after.csv"}).status, 0);
    EXPECT_EQ(folder.Read("after.csv"), folder.Read("c.csv"));
}

// A query that would not end: the first Ctrl-C stops it (without a second one), and a
// profile's time limit refuses it with a host message.
TEST_F(VxfrHardeningTest, EndlessQueriesStopAtTheFirstCtrlCOrTheTimeLimit) {
    const std::string endless =
        "1 = (select count(*) from (with recursive c(n) as (select 1 union all select n+1 from (c) "
        "where n < 4000000000) select n from (c)) where n = 1)";
    folder.Write("old.csv", "precious\n");
    RunResult cancelled = RunVxfr({"--host-db", folder.File("host.db"), "--progress", "receive", "DEMO/CUSTOMERS",
                                   "old.csv", "--where", endless},
                                  folder.path(), "transferring", 1, SIGINT, 200);
    EXPECT_EQ(cancelled.status, 130) << cancelled.err;
    EXPECT_THAT(cancelled.err, HasSubstr("The query was cancelled."));
    EXPECT_THAT(cancelled.err, Not(HasSubstr("aborted")));
    EXPECT_EQ(folder.Read("old.csv"), "precious\n");

    folder.Write("profile.toml", "query-time-limit = 1\n");
    RunResult limited = Run({"--profile", folder.File("profile.toml"), "receive", "DEMO/CUSTOMERS", "old.csv",
                             "--where", endless});
    EXPECT_EQ(limited.status, 1) << limited.err;
    EXPECT_THAT(limited.err, HasSubstr("The query ran longer than the host system's limit of 1 seconds."));
    EXPECT_EQ(folder.Read("old.csv"), "precious\n");
}

// Only a regular file that may be written is replaced by a renamed temporary; what is not a
// regular file is written in place, a symbolic link is written through, keeping the link.
TEST_F(VxfrHardeningTest, TheReceiveTargetIsWrittenAsTheShellWouldWriteIt) {
    ASSERT_EQ(Run({"receive", "DEMO/CUSTOMERS", "expected.csv"}).status, 0);
    const std::string expected = folder.Read("expected.csv");

    folder.Write("target.csv", "old\n");
    ASSERT_EQ(::symlink("target.csv", folder.File("link.csv").c_str()), 0);
    RunResult linked = Run({"receive", "DEMO/CUSTOMERS", "link.csv"});
    EXPECT_EQ(linked.status, 0) << linked.err;
    struct stat info {};
    ASSERT_EQ(::lstat(folder.File("link.csv").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(folder.Read("target.csv"), expected);

    folder.Write("readonly.csv", "old\n");
    ASSERT_EQ(::chmod(folder.File("readonly.csv").c_str(), 0444), 0);
    RunResult refused = Run({"receive", "DEMO/CUSTOMERS", "readonly.csv"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("cannot write"));
    EXPECT_EQ(folder.Read("readonly.csv"), "old\n");
    ASSERT_EQ(::stat(folder.File("readonly.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);

    // The reader is there before vxfr opens the FIFO; what vxfr writes waits in the pipe.
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
    int reader = ::open(folder.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RunResult fifo = Run({"receive", "DEMO/CUSTOMERS", "fifo"});
    std::string fromFifo;
    char chunk[4096];
    for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) > 0;) fromFifo.append(chunk, static_cast<size_t>(n));
    ::close(reader);
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_EQ(fromFifo, expected);
    ASSERT_EQ(::lstat(folder.File("fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A character device, reached through a link so that a fault replaces the link, not it.
    ASSERT_EQ(::symlink("/dev/null", folder.File("null").c_str()), 0);
    RunResult device = Run({"receive", "DEMO/CUSTOMERS", "null"});
    EXPECT_EQ(device.status, 0) << device.err;
    ASSERT_EQ(::lstat(folder.File("null").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_THAT(folder.Listing(), Not(HasSubstr(".vxfr-")));
}

// A receive that replaces a PC file (and its description file) by a renamed temporary gives the
// new file the old one's permission bits: a private 600 file must not become readable by others.
TEST_F(VxfrHardeningTest, AReplacedPcFileKeepsItsPermissionBits) {
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0755}, mode_t{0200}}) {
        SCOPED_TRACE(mode);
        folder.Write("kept.csv", "old\n");
        folder.Write("kept.fdf", "old\n");
        ASSERT_EQ(::chmod(folder.File("kept.csv").c_str(), mode), 0);
        ASSERT_EQ(::chmod(folder.File("kept.fdf").c_str(), mode), 0);
        RunResult run = Run({"receive", "DEMO/CUSTOMERS", "kept.csv", "--fdf", "kept.fdf"});
        EXPECT_EQ(run.status, 0) << run.err;
        for (const char* name : {"kept.csv", "kept.fdf"}) {
            struct stat info {};
            ASSERT_EQ(::stat(folder.File(name).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, mode) << name;
            EXPECT_GT(info.st_size, 4) << name;  // replaced, not left as it was
        }
    }
}

}  // namespace
}  // namespace vxfr::e2e
