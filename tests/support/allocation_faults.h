// One count of allocations shared by the recording host and the platform double, so that a test
// can count the allocations of a clean run and then refuse each one in turn.
#pragma once

namespace vxfrpcs::test {

struct AllocationFaults {
    int count = 0;   // allocations asked for so far
    int failAt = 0;  // refuse the allocation with this number (from 1); 0 = refuse none
    // Counts one allocation; false when it must be refused.
    bool Allow() { return ++count != failAt; }
};

}  // namespace vxfrpcs::test
