// The user's cancel while the database works on a statement: the application names a check that
// says whether the transfer was cancelled; an engine asks it while it waits for the database
// (PostgreSQL: about every 100 ms) and then stops the statement on the server.
#pragma once

#include <functional>

namespace vxfrpcs::hostdb {

// Replaces the check, on the thread that may run it (the application's); an empty one never
// cancels.
void SetCancelCheck(std::function<bool()> check);
// On the application's thread it asks the check; on any other thread it tells what the
// application's thread found. Once cancelled, it stays so until the next SetCancelCheck.
bool CancelRequested();

}  // namespace vxfrpcs::hostdb
