// The library's default host services for an application without windows: the table of
// operations, with settings and messages kept per connection (default_host_state.h), PC files
// on the file system (default_host_files.cpp), no progress dialog and no text display.
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/default_host_files.h"
#include "client/default_host_state.h"
#include "send/send_steps.h"

namespace vxfrpcs::defaulthost {
namespace {

using Table = VxfrHostServices;

constexpr uint16_t kAnswerNo = 7;  // any answer but kAnswerYes declines

// The texts a message carries, joined by blanks.
std::string Joined(std::initializer_list<const char*> texts) {
    std::string joined;
    for (const char* text : texts) {
        if (text == nullptr || text[0] == '\0') continue;
        if (!joined.empty()) joined += ' ';
        joined += text;
    }
    return joined;
}

uint16_t Show(uint16_t connection, uint16_t messageId, uint16_t style, const std::string& text) {
    if (style == kQuestionStyle) return AskQuestion(connection, messageId, text) ? kAnswerYes : kAnswerNo;
    ShowMessage(connection, messageId, style, text);
    return 1;
}

// State: the handle of a connection's state is the connection.
uint16_t StateOpen(const Table*, uint16_t, uint16_t connection) { return connection; }
uint16_t StateGetWindow(const Table*, uint16_t) { return kFrameWindow; }

int32_t StateGetNumber(const Table*, uint16_t state, uint16_t setting) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    const auto& numbers = TheState().connections[state].numbers;
    auto found = numbers.find(setting);
    return found == numbers.end() ? 0 : found->second;
}

void StateGetString(const Table*, uint16_t state, uint16_t setting, char* buffer, uint16_t size) {
    if (buffer == nullptr || size == 0) return;
    std::lock_guard<std::mutex> hold(TheState().lock);
    const auto& texts = TheState().connections[state].texts;
    auto found = texts.find(setting);
    const std::string text = found == texts.end() ? std::string() : found->second;
    size_t n = std::min<size_t>(text.size(), size - 1u);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Status items (the transfer's stage) are the application's to watch; nothing keeps them here.
void StateSetValue(const Table*, uint16_t, uint16_t, int32_t) {}

void StateAddWatch(const Table*, uint16_t state, uint16_t setting, VxfrStateChangeProc proc) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    TheState().connections[state].watches.push_back({setting, proc});
}

void StateRemoveWatch(const Table*, uint16_t state, uint16_t setting, VxfrStateChangeProc proc) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    auto& watches = TheState().connections[state].watches;
    std::erase_if(watches, [&](const Watch& w) { return w.setting == setting && w.proc == proc; });
}

// Every report is shown.
uint16_t StateReportError(const Table*, uint16_t, uint16_t) { return 1; }
void StateEndReport(const Table*, uint16_t) {}

// Texts by id are the application's: an embedder that wants them overrides StringLoad.
uint16_t StringLoad(const Table*, uint16_t, char* buffer, uint16_t size) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
}

uint16_t MessageById(const Table*, uint16_t connection, uint16_t, uint16_t messageId,
                     uint16_t style, uint16_t) {
    return Show(connection, messageId, style, {});
}

uint16_t MessageByIdText(const Table*, uint16_t connection, uint16_t, uint16_t messageId,
                         uint16_t style, uint16_t, const char* text) {
    return Show(connection, messageId, style, Joined({text}));
}

uint16_t MessageByIdCodeText(const Table*, uint16_t connection, uint16_t, uint16_t messageId,
                             uint16_t style, uint16_t, int32_t code, const char* codeText,
                             const char* hostText) {
    return Show(connection, messageId, style,
                Joined({std::to_string(code).c_str(), codeText, hostText}));
}

uint16_t MessageByIdCodeName(const Table*, uint16_t connection, uint16_t, uint16_t messageId,
                             uint16_t style, uint16_t, const char* contextText, int32_t code,
                             const char* codeText) {
    return Show(connection, messageId, style,
                Joined({contextText, std::to_string(code).c_str(), codeText}));
}

// The command queue has nothing to run: a headless application has no pending work of its own.
uint16_t CmdQueueOpen(const Table*, uint16_t, uint16_t connection) { return connection; }
void CmdQueuePump(const Table*, uint16_t, uint16_t) {}
void CmdQueuePost(const Table*, uint16_t, uint16_t, uint16_t, const VxfrCommandRecord*) {}

// No dialog is drawn; a nonzero handle lets the transfer run as with one.
uint16_t ProgressCreate(const Table*, uint16_t connection, uint16_t, uint16_t, uint16_t) {
    return connection;
}
void ProgressSetStatus(const Table*, uint16_t, uint16_t) {}
void ProgressDestroy(const Table*, uint16_t) {}
void ProgressSetPcName(const Table*, uint16_t, const char*) {}
void ProgressSetHostName(const Table*, uint16_t, const char*) {}
void ProgressSetTotal(const Table*, uint16_t, int32_t, uint16_t) {}
void ProgressSetDone(const Table*, uint16_t, int32_t) {}
void ProgressHide(const Table*, uint16_t) {}
void ProgressShow(const Table*, uint16_t) {}

// Without a screen there is no text display: the library refuses a receive to it with 4001.
uint16_t TextDisplayCreate(const Table*, const VxfrTextDisplayCreateRecord*) { return 0; }
void TextDisplayDestroy(const Table*, uint16_t) {}
void TextDisplaySetWidth(const Table*, uint16_t, uint16_t, uint16_t) {}
void TextDisplayAppend(const Table*, uint16_t, const char*, int32_t) {}
void TextDisplayEnd(const Table*, uint16_t) {}
void TextDisplayPause(const Table*, uint16_t, const char*) {}

// A block of size 0 is still a block the caller may free.
void* MemAlloc(const Table*, uint16_t size, uint16_t flag) {
    size_t bytes = size == 0 ? 1 : size;
    return flag == 1 ? std::calloc(bytes, 1) : std::malloc(bytes);
}
void MemFree(const Table*, void* block) { std::free(block); }
void* MemRealloc(const Table*, void* block, uint16_t newSize) {
    return std::realloc(block, newSize == 0 ? 1 : newSize);
}

uint16_t IsWindow(const Table*, uint16_t window) { return window == kFrameWindow ? 1 : 0; }
uint16_t GetLastActivePopup(const Table*, uint16_t window) { return window; }
// The library's one message box warns of untranslatable characters: a message of id 0.
int16_t MessageBox(const Table*, uint16_t, const char* text, const char*, uint16_t style) {
    ShowMessage(0, 0, style, Joined({text}));
    return 1;
}

const Table kDefaultTable{
    sizeof(Table), VXFR_HOST_SERVICES_VERSION, nullptr,
    StateOpen, StateGetWindow, StateGetNumber, StateGetString, StateSetValue, StateAddWatch,
    StateRemoveWatch, StateReportError, StateEndReport,
    StringLoad, MessageById, MessageByIdText, MessageByIdCodeText, MessageByIdCodeName,
    CmdQueueOpen, CmdQueuePump, CmdQueuePost,
    FileCreate, FileSetName, FileSetTranslate, FileSetMode, FileSetOption, FileOpen, FileOpenRead,
    FileRead, FileWrite, FileReportError, FileGetSize, FileLoad, FileGetName, FileSeek, FileTell,
    FileClose, FileDestroy, FileServiceOpen, FileNameDirectory, FileNameBase,
    ProgressCreate, ProgressSetStatus, ProgressDestroy, ProgressSetPcName, ProgressSetHostName,
    ProgressSetTotal, ProgressSetDone, ProgressHide, ProgressShow,
    TextDisplayCreate, TextDisplayDestroy, TextDisplaySetWidth, TextDisplayAppend, TextDisplayEnd,
    TextDisplayPause,
    MemAlloc, MemFree, MemRealloc,
    IsWindow, GetLastActivePopup, MessageBox,
};

}  // namespace
}  // namespace vxfrpcs::defaulthost

extern "C" const VxfrHostServices* VxfrDefaultHostServices(void) {
    return &vxfrpcs::defaulthost::kDefaultTable;
}
