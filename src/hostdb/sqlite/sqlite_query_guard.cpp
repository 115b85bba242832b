// The query guard of an SQLite connection: SQLite calls it every few thousand virtual machine
// steps and while it waits for a lock.
#include "hostdb/sqlite/sqlite_query_guard.h"

#include <algorithm>
#include <climits>
#include <string>

#include "hostdb/sqlite/lock_holder.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr int kStepsBetweenChecks = 10000;
constexpr double kCancelCheckSeconds = 0.1;
// What SQLite may take in the process beyond a query's limit: its page caches and statements.
constexpr int64_t kSqliteWorkingRoom = int64_t{16} << 20;

std::string Seconds(double seconds) {
    std::string text = std::to_string(seconds);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

SqliteQueryGuard::~SqliteQueryGuard() {
    for (sqlite3_stmt* statement : printfs_) sqlite3_finalize(statement);
    sqlite3_close(formatter_);
}

HostError SqliteQueryGuard::Attach(sqlite3* db) {
    db_ = db;
    if (sqlite3_open_v2(":memory:", &formatter_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        return Refuse(kHostSystemError, "The host cannot prepare its query guard: out of memory.");
    }
    for (const char* name : {"printf", "format"}) {
        if (sqlite3_create_function_v2(db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, this,
                                       &SqliteQueryGuard::BoundedPrintf, nullptr, nullptr, nullptr) != SQLITE_OK) {
            return Refuse(kHostSystemError, "The host cannot prepare its query guard: out of memory.");
        }
    }
    SetLimits(limits_);
    sqlite3_progress_handler(db, kStepsBetweenChecks, &SqliteQueryGuard::OnProgress, this);
    sqlite3_busy_handler(db, &SqliteQueryGuard::OnBusy, this);
    return {};
}

// printf(FORMAT, ...) and format(...) are SQLite's own, run on the formatter connection.
void SqliteQueryGuard::BoundedPrintf(sqlite3_context* context, int count, sqlite3_value** values) {
    SqliteQueryGuard& guard = *static_cast<SqliteQueryGuard*>(sqlite3_user_data(context));
    const size_t slot = static_cast<size_t>(count);
    if (guard.printfs_.size() <= slot) guard.printfs_.resize(slot + 1, nullptr);
    sqlite3_stmt*& statement = guard.printfs_[slot];
    if (!statement) {
        std::string sql = "SELECT printf(";
        for (int i = 0; i < count; ++i) sql += i ? ", ?" : "?";
        sql += ")";
        if (sqlite3_prepare_v3(guard.formatter_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK) {
            sqlite3_result_error(context, sqlite3_errmsg(guard.formatter_), -1);
            return;
        }
    }
    for (int i = 0; i < count; ++i) sqlite3_bind_value(statement, i + 1, values[i]);
    if (sqlite3_step(statement) != SQLITE_ROW) {
        if ((sqlite3_errcode(guard.formatter_) & 0xFF) == SQLITE_NOMEM) sqlite3_result_error_nomem(context);
        else sqlite3_result_error(context, sqlite3_errmsg(guard.formatter_), -1);
    } else if (sqlite3_column_type(statement, 0) == SQLITE_NULL && count > 0 &&
               sqlite3_value_type(values[0]) != SQLITE_NULL) {
        sqlite3_result_error_toobig(context);  // SQLite's printf gave up at the length limit
    } else {
        sqlite3_result_value(context, sqlite3_column_value(statement, 0));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void SqliteQueryGuard::SetLimits(const QueryLimits& limits) {
    limits_ = limits;
    int length = static_cast<int>(std::clamp<int64_t>(limits.memoryBytes, 1, INT_MAX));
    if (db_) sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, length);
    if (formatter_) sqlite3_limit(formatter_, SQLITE_LIMIT_LENGTH, length);
    // One value may take the limit, but a query copies values (printf's result into the
    // statement, a concatenation's operands into its result): all of SQLite's memory in the
    // process is held to the limit too, so no copy passes it. The bound is the process's; the
    // host system in use sets it.
    sqlite3_hard_heap_limit64(limits.memoryBytes + kSqliteWorkingRoom);
}

void SqliteQueryGuard::StartQuery() {
    spent_ = 0;
    cancel_.store(false, std::memory_order_relaxed);
}

void SqliteQueryGuard::EnterRequest(bool ownThread) {
    entered_ = lastCheck_ = Clock::now();
    inRequest_ = true;
    if (ownThread) {
        owner_ = std::this_thread::get_id();
        cancel_.store(false, std::memory_order_relaxed);  // no worker runs now
    }
    reason_ = Reason::None;
}

void SqliteQueryGuard::LeaveRequest() {
    EndWait();
    if (inRequest_) spent_ += std::chrono::duration<double>(Clock::now() - entered_).count();
    inRequest_ = false;
}

void SqliteQueryGuard::EndWait() {
    if (!waiting_) return;
    waiting_ = false;
    if (limits_.waiting && OnOwnThread()) limits_.waiting(false);
}

// SQLite asks again and again while another connection holds the lock it needs: wait a little
// each time, tell the application once, and give up past the limit or at a cancel.
int SqliteQueryGuard::OnBusy(void* data, int attempts) {
    SqliteQueryGuard& guard = *static_cast<SqliteQueryGuard*>(data);
    Clock::time_point now = Clock::now();
    const bool own = guard.OnOwnThread();
    if (attempts == 0) {
        guard.waitStarted_ = now;
        if (!guard.waiting_ && guard.limits_.waiting && own) guard.limits_.waiting(true);
        guard.waiting_ = true;
    }
    if (std::chrono::duration<double>(now - guard.waitStarted_).count() >= guard.limits_.lockWaitSeconds) {
        guard.reason_ = Reason::LockWait;
        return 0;
    }
    if (guard.cancel_.load(std::memory_order_relaxed) || (own && guard.limits_.cancelled && guard.limits_.cancelled())) {
        guard.reason_ = Reason::WaitCancelled;
        return 0;
    }
    sqlite3_sleep(attempts < 10 ? 5 : 50);
    return 1;
}

int SqliteQueryGuard::OnProgress(void* data) {
    SqliteQueryGuard& guard = *static_cast<SqliteQueryGuard*>(data);
    guard.EndWait();  // the lock was had: work goes on
    if (!guard.inRequest_) return 0;
    Clock::time_point now = Clock::now();
    double working = guard.spent_ + std::chrono::duration<double>(now - guard.entered_).count();
    if (working > guard.limits_.timeSeconds) {
        guard.reason_ = Reason::Time;
        return 1;
    }
    if (guard.cancel_.load(std::memory_order_relaxed)) {
        guard.reason_ = Reason::Cancelled;
        return 1;
    }
    if (guard.OnOwnThread() && guard.limits_.cancelled && std::chrono::duration<double>(now - guard.lastCheck_).count() >= kCancelCheckSeconds) {
        guard.lastCheck_ = now;
        if (guard.limits_.cancelled()) {
            guard.reason_ = Reason::Cancelled;
            return 1;
        }
    }
    return 0;
}

HostError SqliteQueryGuard::Stopped() const {
    switch (reason_) {
        case Reason::Cancelled: return Refuse(kHostQueryStopped, "The query was cancelled.");
        case Reason::Time:
            return Refuse(kHostQueryStopped, "The query ran longer than the host system's limit of " +
                                                 Seconds(limits_.timeSeconds) + " seconds.");
        case Reason::LockWait: {
            // SQLite locks the whole database: the file that holds it is named, not the one asked for.
            const std::string holder = LockHolder(db_);
            const std::string limit = "the host system's limit of " + Seconds(limits_.lockWaitSeconds) + " seconds.";
            const std::string holds = holder.empty() ? std::string() : ", which holds " + holder;
            return Refuse(kHostQueryStopped, "The host file is in use by another transfer" + holds +
                                                 ": it stayed locked longer than " + limit);
        }
        case Reason::WaitCancelled: return Refuse(kHostQueryStopped, "The wait for the host file was cancelled.");
        case Reason::None: break;
    }
    if (db_ && (sqlite3_errcode(db_) & 0xFF) == SQLITE_TOOBIG) {
        return Refuse(kHostQueryStopped, "The query needs more than the host system's limit of " +
                                             std::to_string(limits_.memoryBytes >> 20) + " MB for one value.");
    }
    if (db_ && (sqlite3_errcode(db_) & 0xFF) == SQLITE_NOMEM) {
        return Refuse(kHostQueryStopped, "The query needs more memory than the host system's limit of " +
                                             std::to_string(limits_.memoryBytes >> 20) + " MB.");
    }
    return {};
}

}  // namespace vxfrpcs::hostdb
