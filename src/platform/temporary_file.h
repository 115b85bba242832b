// A new file beside a named one, for writing a file whole before it replaces the named one.
#pragma once

#include <cstdio>
#include <string>

namespace vxfrpcs {

// Opens for writing a new file in the folder of `name`, with the permissions a new file of
// fopen would have; null (errno set) when it cannot be made. `tempPath` receives its name.
FILE* OpenTemporaryBeside(const std::string& name, std::string& tempPath);

}  // namespace vxfrpcs
