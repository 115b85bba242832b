// EHNTF_STF: finds the conversation of the handle, the host system of the SYSTEM clause, and
// hands the request to the host conversation; its answer becomes the return code, the returned
// pointer and the returned length.
#include "pcsupport/transfer_function.h"

#include <cctype>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include "hostdb/engine_table.h"
#include "hostdb/host_conversation.h"
#include "pcsupport/pc_encodings.h"
#include "hostdb/query_cancel.h"
#include "pcsupport/pcsupport_config.h"

namespace vxfrpcs::pcsupport {
namespace {

constexpr size_t kSystemNameLength = 8;
constexpr const char* kSystemKeyword = "SYSTEM(";

// One conversation with what travels with it. Its lock serialises its own requests, so that two
// conversations run at once on two threads; conversations outlive threads.
struct Conversation {
    std::mutex lock;
    hostdb::HostConversation host;
    uint16_t systemCcsid = 0;    // of the host system of its last request text: its files' default
    uint16_t recordCcsid = 0;    // of its records, once a request text chose them
    bool recordCcsidKnown = false;
    // The code pages of its last request that carried no record: the records of a transfer keep
    // the pages it began with, so that no record waits for the tables' locks.
    hostdb::ConversationCodePages pages;
    bool pagesKnown = false;
};

// The wait notice of each application thread: a conversation takes that of the thread that sends
// its request text.
thread_local void (*threadWaitNotice)(bool) = nullptr;

struct TransferFunctionState {
    std::mutex mutex;  // the tables below; never held while a conversation's request runs
    std::map<std::string, HostSystemConfig> systems;  // by upper-case name; "" is the default
    std::map<uint32_t, std::shared_ptr<Conversation>> conversations;
    uint32_t lastHandle = 0;
    bool pcTextIsAscii = false;
    uint16_t requestTextEncoding = 0;
    // The host charset of the CCSID last asked for: looked up once, not on every record (a
    // charset lives for the process).
    int charsetCcsid = -1;
    const codec::HostCharset* charset = nullptr;
};

TransferFunctionState& State() {
    static TransferFunctionState state;
    return state;
}

std::string SystemKey(std::string_view name) {
    std::string key;
    for (char c : name) key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

// "SYSTEM(NAME    )" -> "NAME"; false when the clause is not of that form.
bool SystemName(const char* clause, std::string& name) {
    name.clear();
    if (!clause) return true;
    const size_t keyword = std::strlen(kSystemKeyword);
    if (std::strncmp(clause, kSystemKeyword, keyword) != 0) return false;
    const char* close = std::strchr(clause + keyword, ')');
    if (!close || static_cast<size_t>(close - clause) > keyword + kSystemNameLength) return false;
    name = SystemKey(std::string_view(clause + keyword, static_cast<size_t>(close - clause) - keyword));
    return true;
}

hostdb::ConversationCodePages CodePages(TransferFunctionState& state, uint16_t systemCcsid) {
    hostdb::ConversationCodePages pages;
    const PcSupportConfig& config = CurrentPcSupportConfig();
    const int system = systemCcsid != 0 ? systemCcsid : config.ccsid;
    pages.systemCcsid = static_cast<uint16_t>(system);
    const int ccsid = codec::IsSupportedCcsid(system) ? system : config.ccsid;
    const uint16_t page = state.pcTextIsAscii ? config.asciiCodePage : config.ansiCodePage;
    pages.pc = codec::TablesFor(ccsid, page);
    if (ccsid != state.charsetCcsid || !state.charset) {
        state.charset = codec::HostCharset::For(ccsid);
        state.charsetCcsid = ccsid;
    }
    pages.host = state.charset;
    pages.requestTextIsUtf8 = state.requestTextEncoding == kEncodingUtf8;
    if (state.requestTextEncoding != 0 && !pages.requestTextIsUtf8) {
        pages.requestText = codec::TablesFor(ccsid, state.requestTextEncoding);
    }
    return pages;
}

uint16_t Answer(const hostdb::ConversationReply& reply, char** returnedData, uint16_t* returnedLength) {
    if (returnedData) *returnedData = const_cast<char*>(reply.data);
    if (returnedLength) *returnedLength = reply.length;
    return reply.code;
}

// The conversation this thread asked for last, found again without the tables' lock while it
// lives (a record request follows the one before on the same thread); an ended conversation is
// gone from the table, and so from here once its last request returns.
struct LastConversation {
    uint32_t handle = 0;
    std::weak_ptr<Conversation> conversation;
};
thread_local LastConversation lastConversation;

// The conversation of a handle, made when the handle is 0 (the handle is set then); null when
// the request ends the conversation, which is forgotten.
std::shared_ptr<Conversation> FindConversation(uint32_t& handle, uint16_t requestCode) {
    TransferFunctionState& state = State();
    LastConversation& last = lastConversation;
    if (handle != 0 && handle == last.handle && requestCode != kRequestEndConversation) {
        if (std::shared_ptr<Conversation> found = last.conversation.lock()) return found;
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    if (requestCode == kRequestEndConversation) {
        state.conversations.erase(handle);
        handle = 0;
        return nullptr;
    }
    if (handle == 0) {
        do {
            ++state.lastHandle;
        } while (state.lastHandle == 0 || state.conversations.count(state.lastHandle));
        handle = state.lastHandle;
    }
    std::shared_ptr<Conversation>& slot = state.conversations[handle];
    if (!slot) slot = std::make_shared<Conversation>();
    last = {handle, slot};
    return slot;
}

// Points the conversation at the host system of the clause, with that system's limits.
hostdb::HostError ChooseSystem(Conversation& conversation, const char* systemClause) {
    std::string name;
    if (!SystemName(systemClause, name)) {
        return {hostdb::kHostUnknownSystem, "The SYSTEM clause is not of the form SYSTEM(name)."};
    }
    HostSystemConfig config;
    hostdb::QueryLimits limits;
    {
        TransferFunctionState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto system = state.systems.find(name);
        if (system == state.systems.end()) {
            return {hostdb::kHostUnknownSystem, name.empty() ? "No default host system is configured."
                                                             : "Host system " + name + " is not configured."};
        }
        config = system->second;
    }
    limits.waiting = threadWaitNotice;
    limits.timeSeconds = config.queryTimeLimit;
    limits.memoryBytes = config.queryMemoryLimit;
    limits.lockWaitSeconds = config.lockWaitLimit;
    limits.cancelled = hostdb::CancelRequested;
    conversation.host.SetQueryLimits(limits);
    if (hostdb::HostError error = conversation.host.UseSystem({config.engine, config.database, config.conninfo, config.dialect, config.textLength})) {
        return error;
    }
    conversation.systemCcsid = config.ccsid;
    return {};
}

// The code pages of a request of a conversation on a host system of `systemCcsid`.
bool ConversationPages(uint16_t systemCcsid, hostdb::ConversationCodePages& pages) {
    TransferFunctionState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    pages = CodePages(state, systemCcsid);
    return pages.pc && pages.host && (state.requestTextEncoding == 0 || pages.requestTextIsUtf8 || pages.requestText);
}

}  // namespace

bool ConfigureHostSystem(std::string_view name, const HostSystemConfig& config, std::string* error) {
    auto refuse = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    std::string key = SystemKey(name);
    if (key.size() > kSystemNameLength) return refuse("A host system name has at most 8 characters.");
    for (char c : key) {
        if (c == '(' || c == ')' || c == ' ') return refuse("A host system name holds no blanks or parentheses.");
    }
    const hostdb::EngineKind* engine = hostdb::FindEngine(config.engine);
    if (!engine) {
        return refuse("Host system engine \"" + config.engine + "\" is not available; use " + hostdb::EngineChoices() + ".");
    }
    if (engine->placeRequired && hostdb::PlaceOf(*engine, config.database, config.conninfo).empty()) {
        return refuse(engine->placeRequired);
    }
    if (!(config.queryTimeLimit > 0) || config.queryMemoryLimit <= 0 || !(config.lockWaitLimit > 0))
        return refuse("A host system's query limits must be above zero.");
    if (config.ccsid != 0 && !codec::HostCharset::For(config.ccsid)) {
        return refuse("CCSID " + std::to_string(config.ccsid) + " is not known to the host.");
    }
    TransferFunctionState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.systems[key] = config;
    return true;
}

void ResetHostSystems() {
    TransferFunctionState& state = State();
    std::map<uint32_t, std::shared_ptr<Conversation>> ended;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.systems.clear();
        ended.swap(state.conversations);
        SetRecordCcsid(0);
    }
    // Ending a conversation waits for its worker thread, which must not wait for this lock.
    ended.clear();
}

void SetWaitNotice(void (*waiting)(bool)) { threadWaitNotice = waiting; }

void SetPcTextIsAscii(bool ascii) {
    TransferFunctionState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.pcTextIsAscii = ascii;
}

void SetRequestTextEncoding(uint16_t encoding) {
    TransferFunctionState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.requestTextEncoding = encoding;
}

size_t OpenConversationCount() {
    TransferFunctionState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.conversations.size();
}

uint16_t TransferFunction(Window, StfCallbackProc, uint32_t* conversation, uint16_t requestCode,
                          char* buffer, uint16_t bufferSize, uint16_t dataLength,
                          const char* systemClause, uint16_t flag, char** returnedData,
                          uint16_t* returnedLength, uint16_t* secondCount) {
    if (returnedData) *returnedData = nullptr;
    if (returnedLength) *returnedLength = 0;
    if (secondCount) *secondCount = 0;
    if (!conversation) return hostdb::kHostInvalidRequest;
    std::shared_ptr<Conversation> slot = FindConversation(*conversation, requestCode);
    if (!slot) {
        SetRecordCcsid(0);
        return hostdb::kHostOk;
    }
    std::lock_guard<std::mutex> hold(slot->lock);
    hostdb::HostConversation& host = slot->host;
    // A request text chooses its host system (no clause: the default system), as does any other
    // request that names one; the rest go to the system chosen last.
    if (systemClause || requestCode == kRequestText) {
        if (hostdb::HostError error = ChooseSystem(*slot, systemClause)) {
            return Answer(host.Fail(error), returnedData, returnedLength);
        }
    }
    const bool carriesRecord = (requestCode == kRequestRecord || requestCode == kRequestData) && !systemClause;
    if (!carriesRecord || !slot->pagesKnown) {
        slot->pagesKnown = ConversationPages(slot->systemCcsid, slot->pages);
        if (!slot->pagesKnown) {
            return Answer(host.Fail({hostdb::kHostSystemError, "The host's code pages are not available."}),
                          returnedData, returnedLength);
        }
    }
    const hostdb::ConversationCodePages& pages = slot->pages;
    // Nothing may be thrown back through the transfer function, a C procedure: a request that
    // fails that way is the host system's failure, with its reason.
    hostdb::ConversationReply reply;
    try {
        reply = host.Handle(requestCode, reinterpret_cast<uint8_t*>(buffer), bufferSize, dataLength, flag, pages);
    } catch (const std::exception& failure) {
        return Answer(host.Fail({hostdb::kHostSystemError, std::string("The host system failed: ") + failure.what() + "."}),
                      returnedData, returnedLength);
    }
    // Our PC Support's translations on this thread take the records' CCSID from the conversation.
    if (requestCode == kRequestText) {
        slot->recordCcsid = host.RecordCcsid() != 0 ? host.RecordCcsid() : slot->systemCcsid;
        slot->recordCcsidKnown = true;
    }
    if (slot->recordCcsidKnown) SetRecordCcsid(slot->recordCcsid);
    if (requestCode == kRequestData && reply.code == hostdb::kHostOk) reply.data = buffer;
    return Answer(reply, returnedData, returnedLength);
}

ProcAddress LookupTransferProcedure(const char* procName) {
    if (procName && std::strcmp(procName, procname::kTransferFunction) == 0) {
        TransferFunctionProc procedure = TransferFunction;
        return reinterpret_cast<ProcAddress>(procedure);
    }
    return nullptr;
}

void RegisterTransferModule() { RegisterModule(kTransferModule, LookupTransferProcedure); }

}  // namespace vxfrpcs::pcsupport
