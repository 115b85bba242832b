// The owner of host memory: its block goes back through MemFree once, whichever way the owner
// goes, and a grow the host refuses leaves the block it had.
#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "core/host_memory.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

class HostMemoryTest : public LibraryTest {};

TEST_F(HostMemoryTest, BlockGoesBackOnceWhenItsOwnerGoes) {
    {
        HostMemory first(16, 1);
        ASSERT_TRUE(first);
        EXPECT_THAT(host.liveBlocks, SizeIs(1));
        HostMemory moved(std::move(first));
        EXPECT_FALSE(first);
        HostMemory assigned(8, 0);
        assigned = std::move(moved);  // the block it held goes back now
        EXPECT_THAT(host.liveBlocks, SizeIs(1));
    }
    EXPECT_THAT(host.liveBlocks, IsEmpty());
}

TEST_F(HostMemoryTest, AdoptedBlockGoesBack) {
    {
        const HostMemory adopted = HostMemory::Adopt(Host().MemAlloc(4, 1));
        EXPECT_THAT(host.liveBlocks, SizeIs(1));
    }
    EXPECT_THAT(host.liveBlocks, IsEmpty());
}

TEST_F(HostMemoryTest, RefusedAllocationOwnsNothingAndRefusedGrowKeepsTheBlock) {
    faults.count = 0;
    faults.failAt = 1;
    EXPECT_FALSE(HostMemory(16, 1));
    faults.failAt = 0;
    {
        HostMemory block(4, 1);
        std::memcpy(block.get(), "ABCD", 4);
        faults.count = 0;
        faults.failAt = 1;
        EXPECT_FALSE(block.Resize(64));
        faults.failAt = 0;
        ASSERT_TRUE(block);
        EXPECT_EQ(std::string(block.get(), 4), "ABCD");
        EXPECT_TRUE(block.Resize(64));
        EXPECT_EQ(std::string(block.get(), 4), "ABCD");
    }
    EXPECT_THAT(host.liveBlocks, IsEmpty());
}

}  // namespace
}  // namespace vxfrpcs::test
