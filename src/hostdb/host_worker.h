// The host working beside the PC: a thread of the conversation that steps a select's cursor and
// encodes its records ahead of the data requests, or that decodes and inserts a replace's
// records behind the record requests. Either keeps the order of the records and hands them over
// through a bounded queue; the engine is used by the worker alone while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "hostdb/host_engine.h"
#include "hostdb/query_limits.h"
#include "hostdb/record_queue.h"

namespace vxfrpcs::hostdb {

class ReadAhead {
public:
    // `guard` (may be null) bounds the cursor's work; the worker counts its working time there.
    ReadAhead(RecordCursor& cursor, std::vector<HostField> columns, const RecordOptions& options,
              size_t recordLength, QueryGuard* guard);
    ~ReadAhead();  // stops the worker where it is
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    size_t RecordLength() const { return queue_.SlotLength(); }
    // The next record, or null at the end of the rows or after a failure (then Failure() says
    // which). `whileWaiting` runs on the caller's thread while the worker has nothing yet.
    const uint8_t* Next(const std::function<void()>& whileWaiting);
    // The refusal that ended the rows, once Next gave null.
    HostError Failure();

private:
    void Run();

    RecordCursor& cursor_;
    RecordPlan plan_;  // reckoned once for every record of the select
    RecordOptions options_;
    QueryGuard* guard_;
    RecordQueue queue_;
    std::mutex mutex_;
    HostError failure_;
    std::thread worker_;
};

class WriteBehind {
public:
    // Records of `recordLength` bytes for `writer`; PC-form records (flag 1) are converted with
    // `pc`. `sourceSequence`: the host numbers the records' SRCSEQ, after `lastSequence`.
    WriteBehind(RecordWriter& writer, std::vector<HostField> fields, const RecordOptions& options,
                const codec::CodePageTables* pc, bool sourceSequence, int64_t lastSequence,
                size_t recordLength);
    ~WriteBehind();  // stops the worker; records not yet written are dropped
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // A refusal of a record taken earlier (no error while all went in).
    HostError Failure();
    // Takes one record of the record length with its conversion flag.
    void Put(const uint8_t* record, uint16_t flag);
    // Waits until every record taken is written; the first refusal, if any.
    HostError Finish();

private:
    void Run();

    RecordWriter& writer_;
    std::vector<HostField> fields_;
    RecordOptions options_;
    const codec::CodePageTables* pc_;
    bool sourceSequence_;
    int64_t lastSequence_;
    RecordQueue queue_;
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    HostError failure_;
    std::thread worker_;
};

}  // namespace vxfrpcs::hostdb
