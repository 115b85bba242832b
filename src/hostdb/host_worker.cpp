// The conversation's worker threads. They take no signal (a Ctrl-C belongs to the application's
// thread, which asks its cancel check while it waits for them).
#include "hostdb/host_worker.h"

#include <signal.h>

#include <cstring>

#include "hostdb/query_cancel.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr int64_t kLastSourceSequence = 9999;

template <typename Work>
std::thread StartWithoutSignals(Work work) {
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    // The worker sees what its conversation's thread found of a cancel.
    std::thread thread([cancel = ThreadCancelState(), work = std::move(work)]() mutable {
        AdoptCancelState(std::move(cancel));
        work();
    });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

}  // namespace

ReadAhead::ReadAhead(RecordCursor& cursor, std::vector<HostField> columns, const RecordOptions& options,
                     size_t recordLength, QueryGuard* guard)
    : cursor_(cursor), plan_(std::move(columns), options.dateTime), options_(options), guard_(guard),
      queue_(recordLength) {
    worker_ = StartWithoutSignals([this] { Run(); });
}

ReadAhead::~ReadAhead() {
    if (guard_) guard_->Cancel();  // a step in progress ends soon
    queue_.Stop();
    if (worker_.joinable()) worker_.join();
}

void ReadAhead::Run() {
    if (guard_) guard_->EnterRequest(false);
    HostError failure;
    for (;;) {
        const bool mayWait = queue_.BlockFull();
        if (mayWait && guard_) guard_->LeaveRequest();  // waiting for the PC is no work of the query
        uint8_t* record = queue_.Produce();
        if (mayWait && guard_) guard_->EnterRequest(false);
        if (!record) break;
        bool row = false;
        failure = cursor_.Next(row);
        if (failure || !row) {
            queue_.Retract();
            break;
        }
        ++options_.recordNumber;  // for the refusals that name the record
        failure = cursor_.EncodeRecord(plan_, options_, record);
        if (failure) {
            queue_.Retract();
            break;
        }
        if (queue_.Wanted()) queue_.Publish();
    }
    if (guard_) {
        guard_->LeaveRequest();
        if (failure) {
            if (HostError stopped = guard_->Stopped()) failure = stopped;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::move(failure);
    }
    queue_.Finish();
}

const uint8_t* ReadAhead::Next(const std::function<void()>& whileWaiting) { return queue_.Consume(whileWaiting); }

HostError ReadAhead::Failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

WriteBehind::WriteBehind(RecordWriter& writer, std::vector<HostField> fields, const RecordOptions& options,
                         const codec::CodePageTables* pc, bool sourceSequence, int64_t lastSequence,
                         size_t recordLength)
    : writer_(writer), fields_(std::move(fields)), options_(options), pc_(pc), sourceSequence_(sourceSequence),
      lastSequence_(lastSequence), queue_(recordLength + 1) {
    worker_ = StartWithoutSignals([this] { Run(); });
}

WriteBehind::~WriteBehind() {
    queue_.Stop();
    if (worker_.joinable()) worker_.join();
}

void WriteBehind::Run() {
    RecordOptions hostForm = options_;
    RecordOptions pcForm = options_;
    pcForm.pcCharacters = pc_;
    int64_t number = 0;
    HostError failure;
    while (const uint8_t* slot = queue_.Consume()) {
        hostForm.recordNumber = pcForm.recordNumber = ++number;
        const bool pcRecord = slot[0] == 1;
        // The slot is the worker's until its next Consume: converted in place.
        uint8_t* record = const_cast<uint8_t*>(slot) + 1;
        if (pcRecord && !pc_) {
            failure = Refuse(kHostSystemError, "The host's code pages are not available.");
        } else if (pcRecord) {
            failure = PcRecordToHost(record, fields_, pcForm, *pc_);
        }
        int64_t sequence = 0;
        if (!failure && sourceSequence_) {
            sequence = lastSequence_ + number;
            if (sequence > kLastSourceSequence) {
                failure = Refuse(kHostValueDoesNotFit, "A source member holds at most 9999 records.");
            }
        }
        if (!failure) failure = writer_.Write(record, pcRecord ? pcForm : hostForm, sequence);
        if (failure) {
            // Reported later than the record's own request: the text names the record, unless
            // it names one already (a writer that stores records in blocks names the one refused).
            const std::string named = "Record " + std::to_string(number);
            if (failure.text.compare(0, named.size() + 1, named + ",") != 0 && failure.text.rfind("Record ", 0) != 0) {
                failure.text = named + ": " + failure.text;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                failure_ = std::move(failure);
            }
            failed_.store(true, std::memory_order_release);
            queue_.Stop();
            return;
        }
    }
}

HostError WriteBehind::Failure() {
    if (!failed_.load(std::memory_order_acquire)) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

void WriteBehind::Put(const uint8_t* record, uint16_t flag) {
    uint8_t* slot = queue_.Produce();
    if (!slot) return;  // the worker stopped at a refusal, which Failure() gives
    slot[0] = flag == 1 ? 1 : 0;
    std::memcpy(slot + 1, record, queue_.SlotLength() - 1);
}

HostError WriteBehind::Finish() {
    queue_.Finish();
    if (worker_.joinable()) worker_.join();
    return Failure();
}

}  // namespace vxfrpcs::hostdb
