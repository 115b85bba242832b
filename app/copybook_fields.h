// The host fields of `vxfr host create --copybook`: the copybook's record laid out, named, and
// its mapping file read (the user's names) or written (the names made here).
#pragma once

#include <vector>

#include "command_line.h"
#include "hostdb/host_field.h"

namespace vxfr {

// The exit status: 0 with the fields, otherwise after one message on stderr.
int CopybookHostFields(const Invocation& invocation, std::vector<vxfrpcs::hostdb::HostField>& fields);

}  // namespace vxfr
