// The query guard of an SQLite connection: a progress handler that stops a select past its time
// or at a cancel, a busy handler that bounds the wait for a locked host file, and printf and
// format held to the memory limit.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "hostdb/host_error.h"
#include "hostdb/query_limits.h"

namespace vxfrpcs::hostdb {

// Lives with an SQLite connection (the engine's); the conversation starts it with each select
// and times each request of it. A query it stopped fails in SQLite with SQLITE_INTERRUPT;
// Stopped() then says why.
class SqliteQueryGuard final : public QueryGuard {
public:
    SqliteQueryGuard() = default;
    SqliteQueryGuard(const SqliteQueryGuard&) = delete;
    SqliteQueryGuard& operator=(const SqliteQueryGuard&) = delete;
    ~SqliteQueryGuard() override;

    // Fails only when the formatter connection cannot be made.
    HostError Attach(sqlite3* db);
    void SetLimits(const QueryLimits& limits) override;
    void StartQuery() override;
    void EnterRequest(bool ownThread = true) override;
    void LeaveRequest() override;
    void Cancel() override { cancel_.store(true, std::memory_order_relaxed); }
    // The refusal for a query that the guard stopped or that passed the memory limit (SQLite's
    // "string or blob too big"), else no error.
    HostError Stopped() const override;

private:
    static int OnProgress(void* guard);
    static int OnBusy(void* guard, int attempts);
    void EndWait();
    bool OnOwnThread() const { return std::this_thread::get_id() == owner_; }
    static void BoundedPrintf(sqlite3_context* context, int count, sqlite3_value** values);
    using Clock = std::chrono::steady_clock;
    sqlite3* db_ = nullptr;
    // printf and format run here, SQLite's own under the same length limit: there a result past
    // the limit comes back as NULL, which the connection's replacements turn into an error.
    sqlite3* formatter_ = nullptr;
    std::vector<sqlite3_stmt*> printfs_;  // "SELECT printf(?, ...)" by argument count
    QueryLimits limits_;
    Clock::time_point entered_{};
    Clock::time_point lastCheck_{};
    double spent_ = 0;  // seconds of the select's earlier requests
    bool inRequest_ = false;
    std::thread::id owner_{};  // the application's thread
    std::atomic<bool> cancel_{false};
    Clock::time_point waitStarted_{};
    bool waiting_ = false;
    enum class Reason { None, Cancelled, Time, LockWait, WaitCancelled } reason_ = Reason::None;
};

}  // namespace vxfrpcs::hostdb
