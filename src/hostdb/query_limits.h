// The bounds of a host system's queries: a time limit, a limit on the memory one result value
// may take, and a cancel that the host checks while the engine works, so a query that would run
// or grow without end stops with a host message.
#pragma once

#include <cstdint>

#include "hostdb/host_error.h"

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

// Bounds an engine's selects where the host, not the engine's server, keeps the limits: the
// conversation starts it with each select and times each request of it. A query it stopped fails
// in the engine; Stopped() then says why.
class QueryGuard {
public:
    virtual ~QueryGuard() = default;

    virtual void SetLimits(const QueryLimits& limits) = 0;
    virtual void StartQuery() = 0;  // a new select: its time starts at zero
    // A request of the conversation begins on the application's thread, or (`ownThread` false)
    // the thread that reads ahead starts working. Only the thread of the last request calls the
    // application (its cancel check, the waiting notice); a worker heeds Cancel() alone.
    virtual void EnterRequest(bool ownThread = true) = 0;
    virtual void LeaveRequest() = 0;  // ... and ends (or the thread waits)
    // From any thread: the query stops at its next check as cancelled.
    virtual void Cancel() = 0;
    // The refusal for a query that the guard stopped or that passed the memory limit, else no
    // error.
    virtual HostError Stopped() const = 0;
};

}  // namespace vxfrpcs::hostdb
