// An owner of one block from the host services' MemAlloc: the block goes back through MemFree
// when its owner goes, on whichever path a function leaves by.
#pragma once

#include <cstdint>
#include <utility>

#include "core/host.h"

namespace vxfrpcs {

class HostMemory {
public:
    HostMemory() = default;
    // A new block of `size` bytes (flag 1: zeroed); null when the host has no memory.
    HostMemory(uint16_t size, uint16_t flag) : block_(static_cast<char*>(Host().MemAlloc(size, flag))) {}
    // Takes over a block the host services allocated elsewhere (a whole file's contents).
    static HostMemory Adopt(void* block) {
        HostMemory owner;
        owner.block_ = static_cast<char*>(block);
        return owner;
    }
    ~HostMemory() { Free(); }

    HostMemory(HostMemory&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    HostMemory& operator=(HostMemory&& other) noexcept {
        if (this != &other) {
            Free();
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    HostMemory(const HostMemory&) = delete;
    HostMemory& operator=(const HostMemory&) = delete;

    char* get() const { return block_; }
    explicit operator bool() const { return block_ != nullptr; }

    // Gives the block `size` bytes through MemRealloc; false keeps the block as it was.
    bool Resize(uint16_t size) {
        void* grown = Host().MemRealloc(block_, size);
        if (grown == nullptr) return false;
        block_ = static_cast<char*>(grown);
        return true;
    }

private:
    void Free() {
        if (block_ != nullptr) Host().MemFree(block_);
        block_ = nullptr;
    }

    char* block_ = nullptr;
};

}  // namespace vxfrpcs
