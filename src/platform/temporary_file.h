// A new file beside a named one, for writing a file whole before it replaces the named one, and
// whether the named one may be replaced so.
#pragma once

#include <cstdio>
#include <string>

namespace vxfrpcs {

// Opens for writing a new file in the folder of `name`, with the permissions a new file of
// fopen would have; null (errno set) when it cannot be made. `tempPath` receives its name.
FILE* OpenTemporaryBeside(const std::string& name, std::string& tempPath);
// Whether a file made whole beside `name` may be renamed onto it: nothing is there yet, or a
// regular file. A symbolic link, a FIFO or a device is written in place instead.
bool IsReplaceable(const std::string& name);

}  // namespace vxfrpcs
