// The recording host: every call becomes one line of `calls`.
#include "support/recording_host.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace vxfrpcs::test {

namespace {

template <typename... Args>
std::string Call(const char* name, Args... args) {
    std::ostringstream out;
    out << name << '(';
    bool first = true;
    auto put = [&](const auto& arg) {
        if (!first) out << ", ";
        first = false;
        out << arg;
    };
    (put(args), ...);
    out << ')';
    return out.str();
}

std::string Hex(uint32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

void CopyText(const std::string& text, char* buffer, uint16_t size) {
    if (!buffer || size == 0) return;
    size_t length = std::min<size_t>(text.size(), size - 1u);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace

std::string Quote(const char* text, size_t length) {
    if (!text) return "null";
    std::string out = "\"";
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
            static const char* digits = "0123456789ABCDEF";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Quote(const char* text) { return text ? Quote(text, std::strlen(text)) : "null"; }

RecordingHost::~RecordingHost() {
    for (void* block : liveBlocks) std::free(block);
}

std::vector<std::string> RecordingHost::CallsTo(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
        std::string name = call.substr(0, call.find('('));
        for (const char* wanted : names) {
            if (name == wanted) {
                out.push_back(call);
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> RecordingHost::Messages() const {
    return CallsTo({"MessageById", "MessageByIdText", "MessageByIdCodeText", "MessageByIdCodeName",
                    "MessageBox"});
}

Handle RecordingHost::StateOpen(uint16_t zero, Handle connection) {
    Record(Call("StateOpen", zero, connection));
    return kState;
}

Handle RecordingHost::StateGetWindow(Handle state) {
    Record(Call("StateGetWindow", state));
    return kFrame;
}

int32_t RecordingHost::StateGetNumber(Handle state, uint16_t setting) {
    Record(Call("StateGetNumber", state, setting));
    auto found = numbers.find(setting);
    return found == numbers.end() ? 0 : found->second;
}

void RecordingHost::StateGetString(Handle state, uint16_t setting, char* buffer, uint16_t size) {
    Record(Call("StateGetString", state, setting, size));
    auto found = strings.find(setting);
    CopyText(found == strings.end() ? std::string() : found->second, buffer, size);
}

void RecordingHost::StateSetValue(Handle state, uint16_t item, int32_t value) {
    Record(Call("StateSetValue", state, item, value));
}

void RecordingHost::StateAddWatch(Handle state, uint16_t setting, StateChangeProc) {
    Record(Call("StateAddWatch", state, setting));
}

void RecordingHost::StateRemoveWatch(Handle state, uint16_t setting, StateChangeProc) {
    Record(Call("StateRemoveWatch", state, setting));
}

uint16_t RecordingHost::StateReportError(Handle state, uint16_t messageId) {
    Record(Call("StateReportError", state, messageId));
    if (reportAnswers.empty()) return reportAnswer;
    uint16_t answer = reportAnswers.front();
    reportAnswers.pop_front();
    return answer;
}

void RecordingHost::StateEndReport(Handle state) { Record(Call("StateEndReport", state)); }

uint16_t RecordingHost::StringLoad(uint16_t textId, char* buffer, uint16_t size) {
    Record(Call("StringLoad", textId, size));
    auto found = texts.find(textId);
    std::string text = found == texts.end() ? "text " + std::to_string(textId) : found->second;
    CopyText(text, buffer, size);
    return static_cast<uint16_t>(std::min<size_t>(text.size(), size ? size - 1u : 0u));
}

uint16_t RecordingHost::MessageById(Handle connection, Handle owner, uint16_t messageId,
                                    uint16_t style, uint16_t one) {
    Record(Call("MessageById", connection, owner, messageId, style, one));
    return 0;
}

uint16_t RecordingHost::MessageByIdText(Handle connection, Handle owner, uint16_t messageId,
                                        uint16_t style, uint16_t one, const char* text) {
    Record(Call("MessageByIdText", connection, owner, messageId, style, one, Quote(text)));
    if (questionAnswers.empty()) return 0;
    uint16_t answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

uint16_t RecordingHost::MessageByIdCodeText(Handle connection, Handle owner, uint16_t messageId,
                                            uint16_t style, uint16_t one, int32_t code,
                                            const char* codeText, const char* hostText) {
    Record(Call("MessageByIdCodeText", connection, owner, messageId, style, one,
                Hex(static_cast<uint32_t>(code)), Quote(codeText), Quote(hostText)));
    return 0;
}

uint16_t RecordingHost::MessageByIdCodeName(Handle connection, Handle owner, uint16_t messageId,
                                            uint16_t style, uint16_t one, const char* contextText,
                                            int32_t code, const char* codeText) {
    Record(Call("MessageByIdCodeName", connection, owner, messageId, style, one,
                Quote(contextText), Hex(static_cast<uint32_t>(code)), Quote(codeText)));
    return 0;
}

Handle RecordingHost::CmdQueueOpen(uint16_t zero, Handle connection) {
    Record(Call("CmdQueueOpen", zero, connection));
    return kQueue;
}

void RecordingHost::CmdQueuePump(Handle queue, uint16_t one) {
    Record(Call("CmdQueuePump", queue, one));
    Yield();
}

void RecordingHost::CmdQueuePost(Handle queue, uint16_t command, uint16_t kind,
                                 const CommandRecord* record) {
    Record(Call("CmdQueuePost", queue, command, kind, record ? record->kind : -1,
                Quote(record ? record->text : nullptr)));
}

Handle RecordingHost::FileCreate(Handle connection) {
    Record(Call("FileCreate", connection));
    if (fileCreateFails) return 0;
    Handle handle = nextHandle++;
    fileObjects[handle] = FileObject{};
    return handle;
}

void RecordingHost::FileSetName(Handle file, const char* name) {
    Record(Call("FileSetName", file, Quote(name)));
    if (auto found = fileObjects.find(file); found != fileObjects.end()) {
        found->second.name = name ? name : "";
    }
}

void RecordingHost::FileSetTranslate(Handle file, uint16_t flag) {
    Record(Call("FileSetTranslate", file, flag));
}

void RecordingHost::FileSetMode(Handle file, uint16_t mode) {
    Record(Call("FileSetMode", file, mode));
}

void RecordingHost::FileSetOption(Handle file, uint16_t option) {
    Record(Call("FileSetOption", file, option));
}

uint16_t RecordingHost::FileOpen(Handle file) {
    Record(Call("FileOpen", file));
    auto found = fileObjects.find(file);
    if (found == fileObjects.end() || unopenable.count(found->second.name)) return 0;
    found->second.open = true;
    found->second.writing = true;
    files[found->second.name].clear();
    return 1;
}

uint16_t RecordingHost::FileOpenRead(Handle file) {
    Record(Call("FileOpenRead", file));
    auto found = fileObjects.find(file);
    if (found == fileObjects.end() || unopenable.count(found->second.name) ||
        !files.count(found->second.name)) {
        return 0;
    }
    found->second.open = true;
    found->second.writing = false;
    found->second.position = 0;
    return 1;
}

int16_t RecordingHost::FileRead(Handle file, void* buffer, int32_t count) {
    Record(Call("FileRead", file, count));
    auto found = fileObjects.find(file);
    if (found == fileObjects.end() || !found->second.open) return -1;
    const std::string& contents = files[found->second.name];
    size_t available = contents.size() - std::min(contents.size(), found->second.position);
    size_t length = std::min<size_t>(available, static_cast<size_t>(std::max(count, 0)));
    length = std::min<size_t>(length, 32767);
    if (readPiece != 0) length = std::min(length, readPiece);
    std::memcpy(buffer, contents.data() + found->second.position, length);
    found->second.position += length;
    return static_cast<int16_t>(length);
}

uint16_t RecordingHost::FileWrite(Handle file, const void* data, int32_t length) {
    Record(Call("FileWrite", file, Quote(static_cast<const char*>(data),
                                         static_cast<size_t>(std::max(length, 0)))));
    auto found = fileObjects.find(file);
    if (found == fileObjects.end() || !found->second.open || unwritable.count(found->second.name)) {
        return 0;
    }
    files[found->second.name].append(static_cast<const char*>(data),
                                     static_cast<size_t>(std::max(length, 0)));
    return 1;
}

void RecordingHost::FileReportError(Handle file) { Record(Call("FileReportError", file)); }

int32_t RecordingHost::FileGetSize(Handle file) {
    Record(Call("FileGetSize", file));
    auto found = fileObjects.find(file);
    if (found == fileObjects.end()) return 0;
    auto contents = files.find(found->second.name);
    return contents == files.end() ? 0 : static_cast<int32_t>(contents->second.size());
}

char* RecordingHost::FileLoad(Handle file) {
    Record(Call("FileLoad", file));
    auto found = fileObjects.find(file);
    if (found == fileObjects.end() || !files.count(found->second.name)) return nullptr;
    const std::string& contents = files[found->second.name];
    if (faults && !faults->Allow()) return nullptr;
    char* block = static_cast<char*>(std::malloc(contents.size() + 1));
    std::memcpy(block, contents.data(), contents.size());
    block[contents.size()] = '\0';
    liveBlocks.insert(block);
    return block;
}

void RecordingHost::FileGetName(Handle file, char* buffer, uint16_t size) {
    Record(Call("FileGetName", file));
    auto found = fileObjects.find(file);
    CopyText(found == fileObjects.end() ? std::string() : found->second.name, buffer, size);
}

void RecordingHost::FileSeek(Handle file, int32_t position) {
    Record(Call("FileSeek", file, position));
    if (auto found = fileObjects.find(file); found != fileObjects.end()) {
        found->second.position = static_cast<size_t>(std::max(position, 0));
    }
}

int32_t RecordingHost::FileTell(Handle file) {
    Record(Call("FileTell", file));
    auto found = fileObjects.find(file);
    return found == fileObjects.end() ? 0 : static_cast<int32_t>(found->second.position);
}

void RecordingHost::FileClose(Handle file) {
    Record(Call("FileClose", file));
    if (auto found = fileObjects.find(file); found != fileObjects.end()) found->second.open = false;
}

void RecordingHost::FileDestroy(Handle file) {
    Record(Call("FileDestroy", file));
    fileObjects.erase(file);
}

Handle RecordingHost::FileServiceOpen(uint16_t zero, Handle connection) {
    Record(Call("FileServiceOpen", zero, connection));
    return 0x61;
}

void RecordingHost::FileNameDirectory(Handle context, const char* fileName, char* output,
                                      uint16_t size) {
    Record(Call("FileNameDirectory", context, Quote(fileName)));
    std::string name = fileName ? fileName : "";
    size_t slash = name.find_last_of('/');
    CopyText(slash == std::string::npos ? std::string() : name.substr(0, slash + 1), output, size);
}

void RecordingHost::FileNameBase(Handle context, const char* fileName, char* output,
                                 uint16_t size) {
    Record(Call("FileNameBase", context, Quote(fileName)));
    std::string name = fileName ? fileName : "";
    size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    CopyText(dot == std::string::npos ? base : base.substr(0, dot), output, size);
}

Handle RecordingHost::ProgressCreate(Handle connection, uint16_t direction, uint16_t countsWanted,
                                     uint16_t zero) {
    Record(Call("ProgressCreate", connection, direction, countsWanted, zero));
    return progressCreateFails ? 0 : 0xD1;
}

void RecordingHost::ProgressSetStatus(Handle dialog, uint16_t status) {
    Record(Call("ProgressSetStatus", dialog, status));
    if (dialog != 0 && status == 16) Yield();
}

void RecordingHost::ProgressDestroy(Handle dialog) { Record(Call("ProgressDestroy", dialog)); }
void RecordingHost::ProgressSetPcName(Handle dialog, const char* text) {
    Record(Call("ProgressSetPcName", dialog, Quote(text)));
}
void RecordingHost::ProgressSetHostName(Handle dialog, const char* text) {
    Record(Call("ProgressSetHostName", dialog, Quote(text)));
}
void RecordingHost::ProgressSetTotal(Handle dialog, int32_t total, uint16_t unit) {
    Record(Call("ProgressSetTotal", dialog, total, unit));
}
void RecordingHost::ProgressSetDone(Handle dialog, int32_t amount) {
    Record(Call("ProgressSetDone", dialog, amount));
}
void RecordingHost::ProgressHide(Handle dialog) { Record(Call("ProgressHide", dialog)); }
void RecordingHost::ProgressShow(Handle dialog) { Record(Call("ProgressShow", dialog)); }

Handle RecordingHost::TextDisplayCreate(const TextDisplayCreateRecord* record) {
    Record(Call("TextDisplayCreate", record->owner, record->connection, Quote(record->title)));
    displayRecords.push_back(*record);
    Handle handle = nextHandle++;
    displays[handle];
    return handle;
}

void RecordingHost::TextDisplayDestroy(Handle display) {
    Record(Call("TextDisplayDestroy", display));
}

void RecordingHost::TextDisplaySetWidth(Handle display, uint16_t twenty, uint16_t width) {
    Record(Call("TextDisplaySetWidth", display, twenty, width));
}

void RecordingHost::TextDisplayAppend(Handle display, const char* text, int32_t length) {
    Record(Call("TextDisplayAppend", display,
                Quote(text, static_cast<size_t>(std::max(length, 0)))));
    displays[display].append(text, static_cast<size_t>(std::max(length, 0)));
}

void RecordingHost::TextDisplayEnd(Handle display) { Record(Call("TextDisplayEnd", display)); }

void RecordingHost::TextDisplayPause(Handle display, const char* text) {
    Record(Call("TextDisplayPause", display, Quote(text)));
}

void* RecordingHost::MemAlloc(uint16_t size, uint16_t flag) {
    Record(Call("MemAlloc", size, flag));
    if (faults && !faults->Allow()) return nullptr;
    void* block = flag == 1 ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
    if (block && flag != 1) std::memset(block, 0xA5, size);  // undefined contents
    liveBlocks.insert(block);
    return block;
}

void RecordingHost::MemFree(void* block) {
    Record("MemFree()");
    if (!block) return;
    liveBlocks.erase(block);
    std::free(block);
}

void* RecordingHost::MemRealloc(void* block, uint16_t newSize) {
    Record(Call("MemRealloc", newSize));
    if (faults && !faults->Allow()) return nullptr;
    void* grown = std::realloc(block, newSize ? newSize : 1);
    if (!grown) return nullptr;
    liveBlocks.erase(block);
    liveBlocks.insert(grown);
    return grown;
}

bool RecordingHost::IsWindow(Handle window) {
    Record(Call("IsWindow", window));
    return windows.count(window) != 0;
}

Handle RecordingHost::GetLastActivePopup(Handle window) {
    Record(Call("GetLastActivePopup", window));
    return kPopup;
}

int16_t RecordingHost::MessageBox(Handle owner, const char* text, const char* caption,
                                  uint16_t style) {
    Record(Call("MessageBox", owner, Quote(text), Quote(caption), style));
    return 1;
}

}  // namespace vxfrpcs::test
