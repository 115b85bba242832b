// Memory for the library's work blocks, from the C heap; FileLoad's blocks come from the same
// heap, so MemFree releases both. Freed blocks are kept a while, so that the block a record
// conversion asks for again and again is not taken from and given back to the heap each time.
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "terminal_host.h"

namespace vxfr {

FreeBlocks::~FreeBlocks() {
    for (Entry& entry : entries) std::free(entry.block);
}

void* FreeBlocks::Take(size_t size) {
    for (Entry& entry : entries) {
        // Twice the size at most, so that a small request does not hold a large block.
        if (entry.block && entry.size >= size && entry.size <= 2 * size + 64) {
            void* block = entry.block;
            entry = {};
            return block;
        }
    }
    return nullptr;
}

void FreeBlocks::Give(void* block) {
    if (!block) return;
    for (Entry& entry : entries) {
        if (!entry.block) {
            entry = {block, malloc_usable_size(block)};
            return;
        }
    }
    std::free(block);
}

void* TerminalHost::MemAlloc(uint16_t size, uint16_t flag) {
    // A block of size 0 is still a block the caller may free.
    size_t bytes = size == 0 ? 1 : size;
    void* block = freeBlocks_.Take(bytes);
    if (!block) return flag == 1 ? std::calloc(bytes, 1) : std::malloc(bytes);
    // Flag 1 asks for zeros; only the bytes asked for need them.
    if (flag == 1) std::memset(block, 0, bytes);
    return block;
}

void TerminalHost::MemFree(void* block) { freeBlocks_.Give(block); }

}  // namespace vxfr
