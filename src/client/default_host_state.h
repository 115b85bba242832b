// What the library's default host services keep for each connection: settings, watches, the
// last message, and the application's callbacks. One lock guards it, so that clients on several
// threads may share the default services.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vxfrpcs/host_services_c.h"

namespace vxfrpcs::defaulthost {

struct Watch {
    uint16_t setting;
    VxfrStateChangeProc proc;
};

struct Connection {
    std::map<uint16_t, int32_t> numbers;
    std::map<uint16_t, std::string> texts;
    std::vector<Watch> watches;
    uint16_t lastMessageId = 0;
    std::string lastMessageText;
};

struct State {
    std::mutex lock;
    std::map<uint16_t, Connection> connections;
    VxfrMessageCallback onMessage = nullptr;
    void* messageUser = nullptr;
    VxfrQuestionCallback onQuestion = nullptr;
    void* questionUser = nullptr;
};

State& TheState();

// The frame window of every connection: the library needs one to own its messages.
inline constexpr uint16_t kFrameWindow = 1;

// Sets a number and calls the watches of the setting when it changed (outside the lock, since a
// watch may read settings).
void SetNumber(uint16_t connection, uint16_t setting, int32_t value);
// Keeps the message as the connection's last and hands it to the application.
void ShowMessage(uint16_t connection, uint16_t messageId, uint16_t style, const std::string& text);
// The application's answer to a question; no without a callback.
bool AskQuestion(uint16_t connection, uint16_t messageId, const std::string& text);

}  // namespace vxfrpcs::defaulthost
