// The record queue: blocks of up to 64 KiB (and at most 256 records), eight of them.
#include "hostdb/record_queue.h"

#include <algorithm>
#include <chrono>

namespace vxfrpcs::hostdb {
namespace {

constexpr size_t kBlockBytes = 64 * 1024;
constexpr size_t kMostSlotsPerBlock = 256;
constexpr size_t kBlocks = 8;
// A waiting side is woken when this many blocks are there for it (or at the end): each wake-up
// then serves several blocks, while the other side still has blocks to go on with.
constexpr size_t kWakeBlocks = kBlocks - 2;
constexpr auto kWaitingCall = std::chrono::milliseconds(100);
// A consumer that waited this long asks for part blocks: a slow query still shows its first
// records at once, while a fast one hands over whole blocks.
constexpr auto kAskForPartBlocks = std::chrono::milliseconds(5);

}  // namespace

RecordQueue::RecordQueue(size_t slotLength)
    : slotLength_(std::max<size_t>(slotLength, 1)),
      slotsPerBlock_(std::clamp<size_t>(kBlockBytes / slotLength_, 1, kMostSlotsPerBlock)),
      blocks_(kBlocks) {
    for (size_t i = 0; i < blocks_.size(); ++i) {
        blocks_[i].bytes.resize(slotsPerBlock_ * slotLength_);
        free_.push_back(blocks_.size() - 1 - i);
    }
}

void RecordQueue::PublishLocked() {
    if (fill_ < 0) return;
    if (fillCount_ == 0) {
        free_.push_back(static_cast<size_t>(fill_));
    } else {
        blocks_[static_cast<size_t>(fill_)].count = fillCount_;
        ready_.push_back(static_cast<size_t>(fill_));
        const bool asked = wanted_.exchange(false, std::memory_order_relaxed);
        if (consumerWaits_ && (asked || ready_.size() >= kWakeBlocks)) readable_.notify_one();
    }
    fill_ = -1;
    fillCount_ = 0;
}

uint8_t* RecordQueue::Produce() {
    if (BlockFull()) Publish();
    if (fill_ < 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (free_.empty()) {
            producerWaits_ = true;
            writable_.wait(lock, [this] { return stopped_ || free_.size() >= kWakeBlocks; });
            producerWaits_ = false;
        }
        if (stopped_) return nullptr;
        fill_ = static_cast<long>(free_.back());
        free_.pop_back();
        fillCount_ = 0;
    }
    return blocks_[static_cast<size_t>(fill_)].bytes.data() + slotLength_ * fillCount_++;
}

void RecordQueue::Retract() {
    if (fill_ >= 0 && fillCount_ > 0) --fillCount_;
}

void RecordQueue::Publish() {
    std::lock_guard<std::mutex> lock(mutex_);
    PublishLocked();
}

void RecordQueue::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    PublishLocked();
    finished_ = true;
    readable_.notify_all();
}

const uint8_t* RecordQueue::Consume(const std::function<void()>& whileWaiting) {
    if (read_ >= 0 && readNext_ < blocks_[static_cast<size_t>(read_)].count) {
        return blocks_[static_cast<size_t>(read_)].bytes.data() + slotLength_ * readNext_++;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (read_ >= 0) {
        free_.push_back(static_cast<size_t>(read_));
        read_ = -1;
        if (producerWaits_ && free_.size() >= kWakeBlocks) writable_.notify_one();
    }
    if (ready_.empty()) WaitForBlocks(lock, whileWaiting);
    wanted_.store(false, std::memory_order_relaxed);
    if (stopped_ || ready_.empty()) return nullptr;
    read_ = static_cast<long>(ready_.front());
    ready_.pop_front();
    readNext_ = 1;
    return blocks_[static_cast<size_t>(read_)].bytes.data();
}

void RecordQueue::WaitForBlocks(std::unique_lock<std::mutex>& lock, const std::function<void()>& whileWaiting) {
    // Several whole blocks at once, unless none comes soon: then any part block.
    bool asked = false;
    consumerWaits_ = true;
    while (ready_.size() < (asked ? 1 : kWakeBlocks) && !finished_ && !stopped_) {
        asked = wanted_.load(std::memory_order_relaxed) || asked;
        if (readable_.wait_for(lock, asked ? kWaitingCall : kAskForPartBlocks) != std::cv_status::timeout) continue;
        if (!asked) {
            asked = true;
            wanted_.store(true, std::memory_order_relaxed);
        } else if (whileWaiting) {
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    consumerWaits_ = false;
}

void RecordQueue::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    readable_.notify_all();
    writable_.notify_all();
}

bool RecordQueue::Stopped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

}  // namespace vxfrpcs::hostdb
