// The scripted answers of the test host: handles, settings through the default services,
// reports, questions, texts, yields, the progress dialog, the text display, counted memory and
// windows.
#include "support/scripted_host.h"

#include <cstdlib>
#include <cstring>

namespace vxfrpcs::test {

ScriptedHost::ScriptedHost() { VxfrDefaultReset(); }

ScriptedHost::~ScriptedHost() {
    for (void* block : liveBlocks) HostServicesForwarder::MemFree(block);
    VxfrDefaultReset();
}

void ScriptedHost::Set(uint16_t setting, int32_t value) {
    VxfrDefaultSetNumber(kState, setting, value);
}

void ScriptedHost::Set(uint16_t setting, const std::string& value) {
    stringSettings_.insert(setting);
    VxfrDefaultSetString(kState, setting, value.c_str());
}

void ScriptedHost::ClearStrings() {
    for (uint16_t setting : stringSettings_) VxfrDefaultSetString(kState, setting, "");
}

Handle ScriptedHost::StateOpen(uint16_t, Handle) { return kState; }
Handle ScriptedHost::StateGetWindow(Handle) { return kFrame; }

uint16_t ScriptedHost::StateReportError(Handle, uint16_t) {
    if (reportAnswers.empty()) return reportAnswer;
    uint16_t answer = reportAnswers.front();
    reportAnswers.pop_front();
    return answer;
}

uint16_t ScriptedHost::StringLoad(uint16_t textId, char* buffer, uint16_t size) {
    auto found = texts.find(textId);
    std::string text = found == texts.end() ? "text " + std::to_string(textId) : found->second;
    if (buffer == nullptr || size == 0) return 0;
    size_t length = std::min<size_t>(text.size(), size - 1u);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<uint16_t>(length);
}

// The message is the default services' to keep; the answer is the script's.
uint16_t ScriptedHost::MessageByIdText(Handle connection, Handle owner, uint16_t messageId,
                                       uint16_t style, uint16_t one, const char* text) {
    HostServicesForwarder::MessageByIdText(connection, owner, messageId, style, one, text);
    if (questionAnswers.empty()) return 0;
    uint16_t answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

Handle ScriptedHost::CmdQueueOpen(uint16_t, Handle) { return kQueue; }

void ScriptedHost::CmdQueuePump(Handle queue, uint16_t one) {
    HostServicesForwarder::CmdQueuePump(queue, one);
    Yield();
}

Handle ScriptedHost::ProgressCreate(Handle, uint16_t, uint16_t, uint16_t) {
    return progressCreateFails ? 0 : kDialog;
}

void ScriptedHost::ProgressSetStatus(Handle dialog, uint16_t status) {
    HostServicesForwarder::ProgressSetStatus(dialog, status);
    if (dialog != 0 && status == 16) Yield();
}

// The default services have no screen: this display keeps what it is given.
Handle ScriptedHost::TextDisplayCreate(const TextDisplayCreateRecord* record) {
    displayRecords.push_back(*record);
    Handle handle = nextHandle++;
    displays[handle];
    return handle;
}

void ScriptedHost::TextDisplayAppend(Handle display, const char* text, int32_t length) {
    displays[display].append(text, static_cast<size_t>(std::max(length, 0)));
}

// A block without zero filling is filled with a pattern, so that a reader of it fails visibly.
void* ScriptedHost::MemAlloc(uint16_t size, uint16_t flag) {
    if (faults && !faults->Allow()) return nullptr;
    void* block = HostServicesForwarder::MemAlloc(size, flag);
    if (block && flag != 1) std::memset(block, 0xA5, size);
    if (block) liveBlocks.insert(block);
    return block;
}

void ScriptedHost::MemFree(void* block) {
    if (!block) return;
    liveBlocks.erase(block);
    HostServicesForwarder::MemFree(block);
}

void* ScriptedHost::MemRealloc(void* block, uint16_t newSize) {
    if (faults && !faults->Allow()) return nullptr;
    void* grown = HostServicesForwarder::MemRealloc(block, newSize);
    if (!grown) return nullptr;
    liveBlocks.erase(block);
    liveBlocks.insert(grown);
    return grown;
}

bool ScriptedHost::IsWindow(Handle window) { return windows.count(window) != 0; }
Handle ScriptedHost::GetLastActivePopup(Handle) { return kPopup; }

}  // namespace vxfrpcs::test
