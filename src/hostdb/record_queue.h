// A bounded queue of fixed-length records between a conversation and the thread that works
// beside it. Records travel in blocks, so the two threads meet once a block, not once a record;
// a side that finds nothing sleeps until most of the blocks are there for it, so a fast side is
// woken once every few blocks, not once a block. A few blocks bound the memory whatever the number of
// records.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace vxfrpcs::hostdb {

class RecordQueue {
public:
    explicit RecordQueue(size_t slotLength);
    RecordQueue(const RecordQueue&) = delete;
    RecordQueue& operator=(const RecordQueue&) = delete;

    size_t SlotLength() const { return slotLength_; }

    // Producer. The slot to fill next; waits while every block is full; null once stopped.
    uint8_t* Produce();
    // The slot last produced is not used after all.
    void Retract();
    // True when the block in filling is full, so the next Produce may wait.
    bool BlockFull() const { return fill_ >= 0 && fillCount_ == slotsPerBlock_; }
    // Hands over the slots filled so far.
    void Publish();
    // No more slots: the consumer reads to the last one filled, then sees the end.
    void Finish();
    // The consumer waits for a slot: a producer that could hand over a part block should.
    bool Wanted() const { return wanted_.load(std::memory_order_relaxed); }

    // Consumer. The next filled slot, or null at the end or once stopped. While it waits it
    // calls `whileWaiting` (when given) about every tenth of a second, on this thread.
    const uint8_t* Consume(const std::function<void()>& whileWaiting = {});

    // Either side: nothing more moves; a side that waits wakes.
    void Stop();
    bool Stopped() const;

private:
    struct Block {
        std::vector<uint8_t> bytes;
        size_t count = 0;
    };
    void PublishLocked();
    // The consumer, holding `lock`, found no block ready.
    void WaitForBlocks(std::unique_lock<std::mutex>& lock, const std::function<void()>& whileWaiting);

    const size_t slotLength_;
    const size_t slotsPerBlock_;
    std::vector<Block> blocks_;
    mutable std::mutex mutex_;
    std::condition_variable readable_;  // the consumer sleeps on it, the producer wakes it
    std::condition_variable writable_;  // the other way round
    std::deque<size_t> ready_;  // filled blocks, in order
    std::vector<size_t> free_;
    bool finished_ = false;
    bool stopped_ = false;
    bool consumerWaits_ = false;
    bool producerWaits_ = false;
    // The producer's block and the consumer's, each touched by its own side only and each on a
    // cache line of its own: a count bumped every record on one side must not evict the other
    // side's from its core.
    static constexpr size_t kCacheLine = 64;
    alignas(kCacheLine) std::atomic<bool> wanted_{false};
    alignas(kCacheLine) long fill_ = -1;
    size_t fillCount_ = 0;
    alignas(kCacheLine) long read_ = -1;
    size_t readNext_ = 0;  // the class's alignment keeps what follows it off this line
};

}  // namespace vxfrpcs::hostdb
