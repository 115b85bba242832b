// The module instance handle of the library, set by the library's start work and given to the
// platform wherever an instance is asked for (procedure instances, the string table).
#pragma once

#include "platform/platform.h"

namespace vxfrpcs {

void SetLibraryInstance(Handle instance);
Handle LibraryInstance();

}  // namespace vxfrpcs
