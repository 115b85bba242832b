// The bounds of a host system's queries: a time limit, a limit on the memory one result value
// may take, and a cancel that the host checks while SQLite works (a progress handler), so a
// query that would run or grow without end stops with a host message.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "hostdb/host_error.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace vxfrpcs::hostdb {

struct QueryLimits {
    // Defaults that a normal receive never meets.
    double timeSeconds = 3600;                 // working time of one select, all its requests
    int64_t memoryBytes = int64_t{512} << 20;  // the largest text or blob a query may build
    // Seconds a request waits for the host file that another transfer has locked.
    double lockWaitSeconds = 600;
    // Asked every tenth of a second while a query works or a request waits; true stops it
    // (the user cancelled).
    bool (*cancelled)() = nullptr;
    // Told when a request starts waiting for a locked host file (true) and when it goes on.
    void (*waiting)(bool) = nullptr;
};

// Lives with an SQLite connection (the engine's); the conversation starts it with each select
// and times each request of it. A query it stopped fails in SQLite with SQLITE_INTERRUPT;
// Stopped() then says why.
class QueryGuard {
public:
    QueryGuard() = default;
    QueryGuard(const QueryGuard&) = delete;
    QueryGuard& operator=(const QueryGuard&) = delete;
    ~QueryGuard();

    // Fails only when the formatter connection cannot be made.
    HostError Attach(sqlite3* db);
    void SetLimits(const QueryLimits& limits);
    void StartQuery();              // a new select: its time starts at zero
    // A request of the conversation begins on the application's thread, or (`ownThread` false)
    // the thread that reads ahead starts working. Only the thread of the last request calls the
    // application (its cancel check, the waiting notice); a worker heeds Cancel() alone.
    void EnterRequest(bool ownThread = true);
    void LeaveRequest();            // ... and ends (or the thread waits)
    // From any thread: the query stops at its next check as cancelled.
    void Cancel() { cancel_.store(true, std::memory_order_relaxed); }
    // The refusal for a query that the guard stopped or that passed the memory limit (SQLite's
    // "string or blob too big"), else no error.
    HostError Stopped() const;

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
