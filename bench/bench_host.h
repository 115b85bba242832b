// The host application of the micro benchmarks: the library's default services with memory from
// the C heap with a few freed blocks kept for reuse (as vxfr's MemAlloc does), setting 130 from
// one field and no report shown — no recording, so that a benchmark measures the conversions,
// not the double.
#pragma once

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "vxfrpcs/host_services.h"

namespace vxfrpcs::bench {

class BenchHost final : public HostServicesForwarder {
public:
    int32_t decimalSeparator = 6;  // setting 130: 2 is the comma

    int32_t StateGetNumber(Handle, uint16_t setting) override {
        return setting == 130 ? decimalSeparator : 0;
    }
    // A benchmark's refusals are counted by the benchmark; nothing is shown.
    uint16_t StateReportError(Handle, uint16_t) override { return 0; }

    BenchHost() = default;
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;
    ~BenchHost() override {
        for (Kept& kept : kept_) std::free(kept.block);
    }

    void* MemAlloc(uint16_t size, uint16_t flag) override {
        size_t bytes = size == 0 ? 1 : size;
        for (Kept& kept : kept_) {
            if (kept.block && kept.size >= bytes && kept.size <= 2 * bytes + 64) {
                void* block = kept.block;
                kept = {};
                if (flag == 1) std::memset(block, 0, bytes);
                return block;
            }
        }
        return flag == 1 ? std::calloc(bytes, 1) : std::malloc(bytes);
    }
    void MemFree(void* block) override {
        if (!block) return;
        for (Kept& kept : kept_) {
            if (!kept.block) {
                kept = {block, malloc_usable_size(block)};
                return;
            }
        }
        std::free(block);
    }
    void* MemRealloc(void* block, uint16_t newSize) override {
        return std::realloc(block, newSize == 0 ? 1 : newSize);
    }

    bool IsWindow(Handle) override { return true; }

private:
    struct Kept {
        void* block = nullptr;
        size_t size = 0;
    };
    Kept kept_[4];
};

}  // namespace vxfrpcs::bench
