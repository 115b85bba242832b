// The one module instance handle of the process.
#include "core/library_instance.h"

namespace vxfrpcs {

namespace {
Handle libraryInstance = 0;
}

void SetLibraryInstance(Handle instance) { libraryInstance = instance; }

Handle LibraryInstance() { return libraryInstance; }

}  // namespace vxfrpcs
