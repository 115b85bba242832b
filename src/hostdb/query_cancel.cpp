// The cancel check of each application thread, so that two conversations on two threads are
// cancelled each by its own. A check runs on the thread that set it only; a worker thread of a
// conversation takes its creator's state and sees what that thread last found.
#include "hostdb/query_cancel.h"

#include <atomic>
#include <memory>
#include <thread>

namespace vxfrpcs::hostdb {

struct CancelState {
    std::function<bool()> check;
    std::thread::id owner;
    std::atomic<bool> cancelled{false};
};

namespace {
thread_local std::shared_ptr<CancelState> threadState;
}

void SetCancelCheck(std::function<bool()> check) {
    auto state = std::make_shared<CancelState>();
    state->check = std::move(check);
    state->owner = std::this_thread::get_id();
    threadState = std::move(state);
}

bool CancelRequested() {
    CancelState* state = threadState.get();
    if (state == nullptr) return false;
    if (std::this_thread::get_id() == state->owner && !state->cancelled && state->check && state->check()) {
        state->cancelled = true;
    }
    return state->cancelled;
}

std::shared_ptr<CancelState> ThreadCancelState() { return threadState; }

void AdoptCancelState(std::shared_ptr<CancelState> state) { threadState = std::move(state); }

}  // namespace vxfrpcs::hostdb
