// The record queue: blocks of up to 64 KiB (and at most 256 records), eight of them.
#include "hostdb/record_queue.h"

#include <algorithm>
#include <chrono>

namespace vxfrpcs::hostdb {
namespace {

constexpr size_t kBlockBytes = 64 * 1024;
constexpr size_t kMostSlotsPerBlock = 256;
constexpr size_t kBlocks = 8;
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
        wanted_.store(false, std::memory_order_relaxed);
        changed_.notify_all();
    }
    fill_ = -1;
    fillCount_ = 0;
}

uint8_t* RecordQueue::Produce() {
    if (BlockFull()) Publish();
    if (fill_ < 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || !free_.empty(); });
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
    changed_.notify_all();
}

const uint8_t* RecordQueue::Consume(const std::function<void()>& whileWaiting) {
    if (read_ >= 0 && readNext_ < blocks_[static_cast<size_t>(read_)].count) {
        return blocks_[static_cast<size_t>(read_)].bytes.data() + slotLength_ * readNext_++;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (read_ >= 0) {
        free_.push_back(static_cast<size_t>(read_));
        read_ = -1;
        changed_.notify_all();
    }
    while (ready_.empty() && !finished_ && !stopped_) {
        const bool asked = wanted_.load(std::memory_order_relaxed);
        if (changed_.wait_for(lock, asked ? kWaitingCall : kAskForPartBlocks) != std::cv_status::timeout) continue;
        if (!asked) {
            wanted_.store(true, std::memory_order_relaxed);
        } else if (whileWaiting) {
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    wanted_.store(false, std::memory_order_relaxed);
    if (stopped_ || ready_.empty()) return nullptr;
    read_ = static_cast<long>(ready_.front());
    ready_.pop_front();
    readNext_ = 1;
    return blocks_[static_cast<size_t>(read_)].bytes.data();
}

void RecordQueue::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

bool RecordQueue::Stopped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

}  // namespace vxfrpcs::hostdb
