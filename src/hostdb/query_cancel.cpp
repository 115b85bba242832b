// The one cancel check of the process. The check is the application's and runs on its thread
// only; the host's worker thread sees what the application's thread last found.
#include "hostdb/query_cancel.h"

#include <atomic>
#include <thread>

namespace vxfrpcs::hostdb {
namespace {

struct CancelState {
    std::function<bool()> check;
    std::atomic<std::thread::id> owner;
    std::atomic<bool> cancelled{false};
};

CancelState& State() {
    static CancelState state;
    return state;
}

}  // namespace

void SetCancelCheck(std::function<bool()> check) {
    CancelState& state = State();
    state.check = std::move(check);
    state.owner = std::this_thread::get_id();
    state.cancelled = false;
}

bool CancelRequested() {
    CancelState& state = State();
    if (std::this_thread::get_id() == state.owner.load() && !state.cancelled && state.check && state.check()) {
        state.cancelled = true;
    }
    return state.cancelled;
}

}  // namespace vxfrpcs::hostdb
