// The DEMO library of `vxfr host demo`: a few files that hold every field type, with rows to
// receive, and an empty file to send into.
#pragma once

#include <string>

#include "hostdb/host_database.h"

namespace vxfr {

// False with a reason, also when DEMO exists already.
bool CreateDemoLibrary(vxfrpcs::hostdb::HostDatabase& database, std::string& error);

}  // namespace vxfr
