// The query guard: SQLite calls it every few thousand virtual machine steps.
#include "hostdb/query_limits.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <string>

namespace vxfrpcs::hostdb {
namespace {

constexpr int kStepsBetweenChecks = 10000;
constexpr double kCancelCheckSeconds = 0.1;

// std::to_string writes six places: 3600 comes as "3600.000000" and leaves as "3600", 0.5 as
// "0.5". The point stops the loop before the zeros of the whole part.
std::string Seconds(double seconds) {
    std::string text = std::to_string(seconds);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// `db_` is set first because SetLimits passes the limit on only when it has a database. SQLite
// keeps `this`, so the guard must stay at its address while the handler is registered.
void QueryGuard::Attach(sqlite3* db) {
    db_ = db;
    SetLimits(limits_);
    sqlite3_progress_handler(db, kStepsBetweenChecks, &QueryGuard::OnProgress, this);
}

void QueryGuard::SetLimits(const QueryLimits& limits) {
    limits_ = limits;
    // sqlite3_limit takes an int and reads a negative value as a question, hence the clamp.
    int length = static_cast<int>(std::clamp<int64_t>(limits.memoryBytes, 1, INT_MAX));
    if (db_) sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, length);
}

void QueryGuard::StartQuery() { spent_ = 0; }

void QueryGuard::EnterRequest() {
    entered_ = lastCheck_ = Clock::now();
    inRequest_ = true;
    reason_ = Reason::None;
}

void QueryGuard::LeaveRequest() {
    // Only time inside requests counts; a second call without EnterRequest adds nothing.
    if (inRequest_) spent_ += std::chrono::duration<double>(Clock::now() - entered_).count();
    inRequest_ = false;
}

int QueryGuard::OnProgress(void* data) {
    QueryGuard& guard = *static_cast<QueryGuard*>(data);
    if (!guard.inRequest_) return 0;
    Clock::time_point now = Clock::now();
    double working = guard.spent_ + std::chrono::duration<double>(now - guard.entered_).count();
    // With 3599 seconds spent earlier and 2 in this request, 3601 passes a limit of 3600. The
    // nonzero return makes SQLite interrupt the statement.
    if (working > guard.limits_.timeSeconds) {
        guard.reason_ = Reason::Time;
        return 1;
    }
    if (guard.limits_.cancelled && std::chrono::duration<double>(now - guard.lastCheck_).count() >= kCancelCheckSeconds) {
        guard.lastCheck_ = now;
        if (guard.limits_.cancelled()) {
            guard.reason_ = Reason::Cancelled;
            return 1;
        }
    }
    return 0;
}

HostError QueryGuard::Stopped() const {
    switch (reason_) {
        case Reason::Cancelled: return Refuse(kHostQueryStopped, "The query was cancelled.");
        case Reason::Time:
            return Refuse(kHostQueryStopped, "The query ran longer than the host system's limit of " +
                                                 Seconds(limits_.timeSeconds) + " seconds.");
        case Reason::None: break;
    }
    // The low byte is the primary code, whatever extended code is set. It belongs to the
    // connection's latest call, so ask before making another.
    if (db_ && (sqlite3_errcode(db_) & 0xFF) == SQLITE_TOOBIG) {
        return Refuse(kHostQueryStopped, "The query needs more than the host system's limit of " +
                                             std::to_string(limits_.memoryBytes >> 20) + " MB for one value.");
    }
    return {};
}

}  // namespace vxfrpcs::hostdb
