// One conversation of the transfer function with a host system: it executes the requests in
// their order (request text, field descriptions, data, end, record) against the host database
// and answers each with a return code and, on failure, a host message text. A select streams
// through one cursor of the engine, read ahead by a worker thread; a replace collects its
// records in one transaction that only an accepted end request commits, inserted behind the
// record requests by a worker thread, so a refused record is reported at a later record request
// or at the end request.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codec/host_charset.h"
#include "hostdb/host_database.h"
#include "hostdb/host_engine.h"
#include "hostdb/host_error.h"
#include "hostdb/host_worker.h"
#include "hostdb/query_limits.h"
#include "hostdb/record_codec.h"
#include "hostdb/request_text.h"
#include "codec/code_pages.h"

namespace vxfrpcs::hostdb {

struct ConversationCodePages {
    // The request texts, the host's messages and the records in PC form (conversion flag 1):
    // PC code page <-> host CCSID <-> stored text. The host system's CCSID, or 37 when it is a
    // mixed one, which has no single-byte tables.
    const codec::CodePageTables* pc = nullptr;
    const codec::HostCharset* host = nullptr;
    uint16_t systemCcsid = 37;  // of the files without their own
    // The texts the user typed (request texts) and the host's messages: UTF-8, or the bytes of
    // these tables' PC page (null: `pc`'s).
    bool requestTextIsUtf8 = false;
    const codec::CodePageTables* requestText = nullptr;
};

struct ConversationReply {
    uint16_t code = kHostOk;
    const char* data = nullptr;  // field description, or host message text
    uint16_t length = 0;         // of `data`, or of the record placed in the buffer
};

class HostConversation {
public:
    HostConversation() = default;
    ~HostConversation();
    HostConversation(const HostConversation&) = delete;
    HostConversation& operator=(const HostConversation&) = delete;

    // Connects to the host system a request names; a different system ends what the
    // conversation had open with the old one (uncommitted records are discarded).
    HostError UseSystem(const EngineConfig& config);
    bool HasDatabase() const { return engine_ != nullptr; }
    // The bounds of this system's queries, for the connection in use and the ones after it.
    void SetQueryLimits(const QueryLimits& limits);

    ConversationReply Handle(uint16_t requestCode, uint8_t* buffer, uint16_t bufferSize,
                             uint16_t dataLength, uint16_t flag, const ConversationCodePages& pages);
    // Ends every open operation; a replace not yet committed is rolled back.
    void Close();

    // Answers a refusal that arises outside Handle (an unknown system, say).
    ConversationReply Fail(const HostError& error);

    // The CCSID of the records of the select or replace in progress (the first file's own, or
    // the host system's); 0 when none is.
    uint16_t RecordCcsid() const { return recordCcsid_; }

private:
    enum class Active { None, Listing, Select, Replace, Ended };
    struct ListingState {
        std::vector<CatalogEntry> entries;  // names of files or members, or of fields
        size_t next = 0;
        bool columns = false;
        bool members = false;
        std::string libraryPattern, filePattern, memberPattern;
    };
    struct ReplaceState {
        FileInfo file;
        int64_t memberId = 0;
        std::vector<HostField> fields;  // the fields each record carries, in record order
        uint16_t recordLength = 0;
        bool sourceSequence = false;    // the host numbers SRCSEQ and dates SRCDAT
        int64_t sequence = 0;           // the SRCSEQ before the first record
        std::unique_ptr<RecordWriter> writer;
        std::unique_ptr<WriteBehind> behind;  // inserts the records; goes before the writer
        bool accepted = false;          // field descriptions were asked for after the statement
        bool failed = false;
        bool inTransaction = false;
    };
    // What the replace learned of its target on the way, for the warning that records go.
    struct ReplaceFacts {
        bool fileExisted = true;
        bool memberExisted = true;
        int64_t records = 0;  // in the member before it was cleared
        std::string memberName;
    };

    ConversationReply Text(const uint8_t* buffer, uint16_t length, uint16_t bufferSize,
                           const ConversationCodePages& pages);
    ConversationReply Descriptions();
    ConversationReply Data(uint8_t* buffer, uint16_t bufferSize, const ConversationCodePages& pages);
    ConversationReply End(uint16_t flag);
    ConversationReply Record(uint8_t* buffer, uint16_t dataLength, uint16_t flag);

    HostError StartExtract(const std::string& text);
    HostError StartSelect(const std::string& text, uint16_t bufferSize);
    ConversationReply StartReplace(const std::string& text, uint16_t bufferSize);
    // The steps of a replace, inside its transaction.
    HostError ResolveReplaceTarget(const ReplaceRequest& request, ReplaceState& state, ReplaceFacts& facts);
    HostError CreateReplaceFile(const ReplaceRequest& request);
    HostError ChooseReplaceFields(const ReplaceRequest& request, ReplaceState& state, uint16_t bufferSize);
    HostError PrepareReplaceMember(const ReplaceRequest& request, ReplaceState& state, ReplaceFacts& facts);
    static bool Carries(const ReplaceState& state, const char* fieldName);
    void EndActive();
    // After a request: a select or an accepted replace gets its worker.
    void StartWorker(const ConversationCodePages& pages);
    bool Working() const { return readAhead_ || replace_.behind; }
    void ResetOptions();
    RecordOptions Options(const ConversationCodePages& pages) const;
    // Takes the CCSID of a select's or replace's records: the file's own, else the system's.
    HostError UseRecordCcsid(uint16_t fileCcsid);

    QueryGuard* Guard() const { return engine_ ? engine_->Guard() : nullptr; }

    std::unique_ptr<HostEngine> engine_;
    EngineConfig config_;
    QueryLimits limits_;
    TransferOptions options_;
    Active active_ = Active::None;
    ListingState listing_;
    std::unique_ptr<RecordCursor> select_;
    std::unique_ptr<ReadAhead> readAhead_;  // steps select_; goes before it
    std::map<std::string, FileInfo> selectFiles_;  // by record table
    std::vector<HostField> columns_;
    std::vector<std::array<uint8_t, 40>> descriptions_;
    size_t nextDescription_ = 0;
    ReplaceState replace_;
    ConversationCodePages pages_;  // of the request in hand
    uint16_t recordCcsid_ = 0;
    const codec::HostCharset* recordCharset_ = nullptr;
    const codec::CodePageTables* recordPc_ = nullptr;  // null for a mixed CCSID
    std::string message_;
};

}  // namespace vxfrpcs::hostdb
