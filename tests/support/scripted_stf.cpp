// The scripted transfer function.
#include "support/scripted_stf.h"

#include <cstring>

#include "support/recording_host.h"

namespace vxfrpcs::test {

namespace {
// The transfer function is a plain function pointer with no object of its own, so it finds its
// script here. One must be installed before the first request.
ScriptedStf* installed = nullptr;
}

// Quote adds a mark at each end even for no bytes, so two characters can be cut. Quotes and
// backslashes keep their escaping backslash.
std::string Printable(const std::string& bytes) {
    std::string quoted = Quote(bytes.data(), bytes.size());
    return quoted.substr(1, quoted.size() - 2);
}

std::string StfRequestLog::Describe() const {
    std::string text = std::to_string(code);
    if (!data.empty()) text += " " + Printable(data);
    text += " | " + systemClause + " | " + std::to_string(flag);
    return text;
}

std::vector<std::string> ScriptedStf::Requests() const {
    std::vector<std::string> out;
    for (const StfRequestLog& entry : log) out.push_back(entry.Describe());
    return out;
}

// The pointer is not owned; the script must outlive its requests.
void ScriptedStf::Install(ScriptedStf* script) { installed = script; }

uint16_t ScriptedTransferFunction(Window, StfCallbackProc, uint32_t* conversation,
                                  uint16_t requestCode, char* buffer, uint16_t bufferSize,
                                  uint16_t dataLength, const char* systemClause, uint16_t flag,
                                  char** returnedData, uint16_t* returnedLength,
                                  uint16_t* secondCount) {
    ScriptedStf& stf = *installed;
    // The data is copied before the reply overwrites the buffer. With dataLength 300 and
    // bufferSize 256, 256 bytes are kept but 300 is logged.
    StfRequestLog entry{requestCode,
                        buffer ? std::string(buffer, std::min(dataLength, bufferSize)) : "",
                        dataLength, systemClause ? systemClause : "<none>", flag};
    stf.log.push_back(entry);
    // Runs before the reply is chosen, so the callback can still add one to the script.
    if (stf.onRequest) stf.onRequest(entry);
    StfScriptReply reply = stf.whenEmpty;
    if (!stf.script.empty()) {
        reply = stf.script.front();
        stf.script.pop_front();
    }
    if (buffer && !reply.bufferData.empty()) {
        std::memcpy(buffer, reply.bufferData.data(), std::min<size_t>(reply.bufferData.size(), bufferSize));
    }
    // Adding at the end of a deque leaves its other strings in place, so pointers given out by
    // earlier replies stay valid.
    stf.returnedKeep_.push_back(reply.returned);
    *returnedData = reply.returned.empty() ? nullptr : stf.returnedKeep_.back().data();
    *returnedLength = reply.returnedLength.value_or(static_cast<uint16_t>(
        reply.returned.empty() ? reply.bufferData.size() : reply.returned.size()));
    *secondCount = 0;
    // Without a scripted value the caller's handle is left as it was.
    if (reply.conversation) *conversation = *reply.conversation;
    return reply.returnCode;
}

// The pointer is the same for every script; Install decides which one answers.
TransferFunctionProc ScriptedStf::Proc() { return &ScriptedTransferFunction; }

}  // namespace vxfrpcs::test
