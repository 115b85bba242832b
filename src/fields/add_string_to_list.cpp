// ADDSTRINGTOLIST: appends a text to a block of zero-terminated texts closed by an empty text,
// growing the block in host memory in steps of 1024 bytes.
#include <cstdint>
#include <cstring>

#include "core/host.h"
#include "fields/text_utilities.h"

namespace {

constexpr uint32_t kGrowthStep = 1024;
// The largest capacity a 16-bit block size holds in whole steps.
constexpr uint32_t kMaxCapacity = 0xFFFF / kGrowthStep * kGrowthStep;

}  // namespace

extern "C" VXFRPCS_EXPORT char* ADDSTRINGTOLIST(char* list, uint16_t* capacity, uint16_t* used,
                                                const char* text) {
    using vxfrpcs::Host;
    if (!capacity || !used) return nullptr;
    size_t length = text ? std::strlen(text) : 0;
    if (length == 0) return list;
    // The text, its terminator and the closing zero.
    uint64_t needed = uint64_t{*used} + length + 2;
    if (needed > kMaxCapacity) return nullptr;  // the counters could not describe the list
    if (needed > *capacity || !list) {
        // As many steps as the text needs at once; the counters change only when the block did.
        uint32_t grown = *capacity;
        while (grown < needed) grown += kGrowthStep;
        auto size = static_cast<uint16_t>(grown);
        void* block = list ? Host().MemRealloc(list, size) : Host().MemAlloc(size, 0);
        if (!block) return nullptr;
        list = static_cast<char*>(block);
        *capacity = size;
    }
    std::memcpy(list + *used, text, length + 1);
    *used = static_cast<uint16_t>(*used + length + 1);
    list[*used] = '\0';
    return list;
}
