// Memory for the library's work blocks, from the C heap; FileLoad's blocks come from the same
// heap, so MemFree releases both.
#include <cstdlib>
#include <cstring>

#include "terminal_host.h"

namespace vxfr {

void* TerminalHost::MemAlloc(uint16_t size, uint16_t flag) {
    // A block of size 0 is still a block the caller may free.
    size_t bytes = size == 0 ? 1 : size;
    return flag == 1 ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void TerminalHost::MemFree(void* block) { std::free(block); }

void* TerminalHost::MemRealloc(void* block, uint16_t newSize) {
    return std::realloc(block, newSize == 0 ? 1 : newSize);
}

}  // namespace vxfr
