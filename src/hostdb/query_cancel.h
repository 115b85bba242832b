// The user's cancel while the database works on a statement: the application names a check that
// says whether the transfer was cancelled; an engine asks it while it waits for the database
// (PostgreSQL: about every 100 ms) and then stops the statement on the server.
#pragma once

#include <functional>

namespace vxfrpcs::hostdb {

// Replaces the check; an empty one never cancels.
void SetCancelCheck(std::function<bool()> check);
bool CancelRequested();

}  // namespace vxfrpcs::hostdb
