// The default services' settings, watches and messages per connection, and the C functions by
// which an application fills and reads them.
#include "client/default_host_state.h"

#include <algorithm>
#include <cstring>

#include "client/client_registry.h"
#include "core/transfer_client.h"

namespace vxfrpcs::defaulthost {

// Keeps one process-wide state behind the default host services and lets an application fill and
// read it through C functions. Settings and the last message lie under their connection, whose
// entry comes into being on first use because the map's operator[] creates it. The functions that
// read or change the state hold its lock, which is not recursive, so watches and callbacks are
// called from copies after it is released. The record count comes from the registered client
// instead.
State& TheState() {
    static State state;
    return state;
}

void SetNumber(uint16_t connection, uint16_t setting, int32_t value) {
    State& state = TheState();
    std::vector<Watch> called;
    int32_t previous = 0;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        Connection& entry = state.connections[connection];
        auto found = entry.numbers.find(setting);
        previous = found == entry.numbers.end() ? 0 : found->second;
        // A first set counts as a change even when the value is 0, and its watches then get 0 as
        // the previous value too. Setting 5 over 5 calls none.
        bool changed = found == entry.numbers.end() || previous != value;
        entry.numbers[setting] = value;
        if (!changed) return;
        // Copied under the lock, so a watch that itself sets a number neither blocks on the lock
        // nor disturbs this loop.
        for (const Watch& watch : entry.watches)
            if (watch.setting == setting) called.push_back(watch);
    }
    for (const Watch& watch : called) watch.proc(connection, setting, value, previous);
}

void ShowMessage(uint16_t connection, uint16_t messageId, uint16_t style, const std::string& text) {
    State& state = TheState();
    VxfrMessageCallback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        Connection& entry = state.connections[connection];
        entry.lastMessageId = messageId;
        entry.lastMessageText = text;
        callback = state.onMessage;
        user = state.messageUser;
    }
    // The message is already stored here, so a callback that asks for the last message gets this
    // one.
    if (callback) callback(user, connection, messageId, style, text.c_str());
}

bool AskQuestion(uint16_t connection, uint16_t messageId, const std::string& text) {
    State& state = TheState();
    VxfrQuestionCallback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        callback = state.onQuestion;
        user = state.questionUser;
    }
    return callback != nullptr && callback(user, connection, messageId, text.c_str()) != 0;
}

}  // namespace vxfrpcs::defaulthost

using namespace vxfrpcs::defaulthost;

extern "C" void VxfrDefaultSetNumber(uint16_t connection, uint16_t setting, int32_t value) {
    SetNumber(connection, setting, value);
}

extern "C" void VxfrDefaultSetString(uint16_t connection, uint16_t setting, const char* text) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    // Null is stored as an empty text, since a std::string cannot be assigned from null. Unlike
    // SetNumber, this calls no watches.
    TheState().connections[connection].texts[setting] = text ? text : "";
}

extern "C" void VxfrDefaultSetMessageCallback(VxfrMessageCallback callback, void* user) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    // Both halves change under one lock, so ShowMessage cannot pair a new callback with the old
    // user pointer.
    TheState().onMessage = callback;
    TheState().messageUser = user;
}

extern "C" void VxfrDefaultSetQuestionCallback(VxfrQuestionCallback callback, void* user) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    TheState().onQuestion = callback;
    TheState().questionUser = user;
}

extern "C" uint16_t VxfrDefaultLastMessage(uint16_t connection, char* text, uint16_t size) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    Connection& entry = TheState().connections[connection];
    if (text && size > 0) {
        // One byte is left for the terminator: "Hello" with size 4 gives "Hel". Size 0 must not
        // get here, as size - 1u would wrap around.
        size_t n = std::min<size_t>(entry.lastMessageText.size(), size - 1u);
        std::memcpy(text, entry.lastMessageText.data(), n);
        text[n] = '\0';
    }
    return entry.lastMessageId;
}

extern "C" uint32_t VxfrDefaultRecordCount(uint16_t connection) {
    const vxfrpcs::TransferClient* client = vxfrpcs::FindClient(connection);
    return client ? client->movedRecords : 0;
}

extern "C" void VxfrDefaultReset(void) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    // Watches go with their connections, so they have to be added again after a reset.
    TheState().connections.clear();
    TheState().onMessage = nullptr;
    TheState().onQuestion = nullptr;
    TheState().messageUser = TheState().questionUser = nullptr;
}
