// A scripted transfer function: each request is answered by the next reply of the script and
// logged with its request code, data bytes, data length, system clause and flag.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs::test {

struct StfRequestLog {
    uint16_t code;
    std::string data;  // the first dataLength bytes of the buffer
    uint16_t dataLength;
    std::string systemClause;  // "<none>" for a null clause
    uint16_t flag;
    // "code data-as-text | clause | flag", for comparing whole sequences.
    std::string Describe() const;
};

struct StfScriptReply {
    uint16_t returnCode = 0;
    std::string bufferData;  // copied into the transfer buffer
    std::string returned;    // reached through the returned-data pointer (descriptions, messages)
    std::optional<uint16_t> returnedLength;  // default: returned.size(), else bufferData.size()
    std::optional<uint32_t> conversation;    // written to the conversation handle
};

class ScriptedStf {
public:
    std::deque<StfScriptReply> script;
    // When the script runs out: this reply.
    StfScriptReply whenEmpty{};
    std::vector<StfRequestLog> log;
    std::function<void(const StfRequestLog&)> onRequest;

    ScriptedStf& Then(StfScriptReply reply) {
        script.push_back(std::move(reply));
        return *this;
    }
    ScriptedStf& ThenCode(uint16_t code) { return Then({code, {}, {}, {}, {}}); }
    std::vector<std::string> Requests() const;

    // The transfer function to bind; it answers from the installed script.
    static TransferFunctionProc Proc();
    static void Install(ScriptedStf* script);

private:
    friend uint16_t ScriptedTransferFunction(Window, StfCallbackProc, uint32_t*, uint16_t, char*,
                                             uint16_t, uint16_t, const char*, uint16_t, char**,
                                             uint16_t*, uint16_t*);
    std::deque<std::string> returnedKeep_;  // keeps returned data alive
};

// Readable form of a data string: printable bytes as they are, others as \xNN.
std::string Printable(const std::string& bytes);

}  // namespace vxfrpcs::test
