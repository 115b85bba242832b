// Each application thread has a cancel check of its own: a cancel on one thread stops none of
// the statements of another, and a worker started by a thread sees what that thread found.
#include <gtest/gtest.h>

#include <thread>

#include "hostdb/query_cancel.h"

namespace vxfrpcs::hostdb {
namespace {

// What CancelRequested says on a thread that set `check`, and on a worker that thread starts.
std::pair<bool, bool> OnThread(std::function<bool()> check, bool setsCheck) {
    bool own = false;
    bool worker = false;
    std::thread thread([&] {
        if (setsCheck) SetCancelCheck(std::move(check));
        own = CancelRequested();
        std::thread started([&, cancel = ThreadCancelState()] {
            AdoptCancelState(cancel);
            worker = CancelRequested();
        });
        started.join();
    });
    thread.join();
    return {own, worker};
}

TEST(QueryCancelTest, EachThreadIsCancelledByItsOwnCheck) {
    SetCancelCheck([] { return true; });  // this thread's: no other thread sees it
    struct Case {
        const char* name;
        bool setsCheck;
        bool answer;
        bool cancelled;
    } cases[] = {
        {"a check that says yes", true, true, true},
        {"a check that says no", true, false, false},
        {"no check of its own", false, false, false},
    };
    for (const Case& c : cases) {
        auto [own, worker] = OnThread([answer = c.answer] { return answer; }, c.setsCheck);
        EXPECT_EQ(own, c.cancelled) << c.name;
        EXPECT_EQ(worker, c.cancelled) << c.name;
    }
    EXPECT_TRUE(CancelRequested());
    SetCancelCheck(nullptr);
    EXPECT_FALSE(CancelRequested());
}

}  // namespace
}  // namespace vxfrpcs::hostdb
