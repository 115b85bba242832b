// The user's cancel while the database works on a statement: the application names a check that
// says whether the transfer was cancelled; an engine asks it while it waits for the database
// (PostgreSQL: about every 100 ms) and then stops the statement on the server. Each application
// thread has a check of its own, so each conversation is cancelled by the thread that runs it.
#pragma once

#include <functional>
#include <memory>

namespace vxfrpcs::hostdb {

// Replaces the check of the calling thread, the one that may run it; an empty one never cancels.
void SetCancelCheck(std::function<bool()> check);
// On the thread that set the check it asks the check; on a worker that adopted that thread's
// state it tells what that thread found; on any other thread, false. Once cancelled, it stays so
// until the next SetCancelCheck of that thread.
bool CancelRequested();

// What a worker thread takes from the thread that starts it.
struct CancelState;
std::shared_ptr<CancelState> ThreadCancelState();
void AdoptCancelState(std::shared_ptr<CancelState> state);

}  // namespace vxfrpcs::hostdb
