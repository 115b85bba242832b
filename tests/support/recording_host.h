// A HostServices double on the default services that records every call in order with its
// arguments (so it overrides each operation the library has), answers settings
// from a table, answers reports and questions from scripts, keeps PC files in memory, and can
// refuse the Nth allocation.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/allocation_faults.h"
#include "vxfrpcs/host_services.h"

namespace vxfrpcs::test {

class RecordingHost : public HostServicesForwarder {
public:
    static constexpr Handle kState = 0x51;
    static constexpr Handle kFrame = 0x100;
    static constexpr Handle kPopup = 0x101;
    static constexpr Handle kQueue = 0x71;

    // Every call, as "Name(arg, arg, ...)" with texts quoted.
    std::vector<std::string> calls;
    // Only the calls whose names are in `names`, in order.
    std::vector<std::string> CallsTo(std::initializer_list<const char*> names) const;
    // The messages shown, as "MessageById 4400" / "MessageByIdText 4400 \"EHNAPPC.DLL\"" etc.
    std::vector<std::string> Messages() const;
    void ClearCalls() { calls.clear(); }

    // Settings.
    std::map<uint16_t, int32_t> numbers;
    std::map<uint16_t, std::string> strings;
    void Set(uint16_t setting, int32_t value) { numbers[setting] = value; }
    void Set(uint16_t setting, std::string value) { strings[setting] = std::move(value); }

    // Answers of StateReportError, in order; when exhausted, `reportAnswer`.
    std::deque<uint16_t> reportAnswers;
    uint16_t reportAnswer = 1;
    // Answers of MessageByIdText, in order; when exhausted, 0.
    std::deque<uint16_t> questionAnswers;
    // Texts by id for StringLoad; an id without a text loads "text <id>".
    std::map<uint16_t, std::string> texts;

    // Called at every yield (ProgressSetStatus 16 and CmdQueuePump), to play the user.
    std::function<void()> onYield;

    // Memory.
    AllocationFaults* faults = nullptr;
    std::set<void*> liveBlocks;

    // Windows: these handles are windows; GetLastActivePopup answers kPopup.
    std::set<Handle> windows{kFrame, kPopup};

    // PC files by name; a file that fails to open or write is named in these sets.
    std::map<std::string, std::string> files;
    std::set<std::string> unopenable;
    std::set<std::string> unwritable;
    bool fileCreateFails = false;
    // Per file object: name, contents read position.
    struct FileObject {
        std::string name;
        bool open = false;
        bool writing = false;
        size_t position = 0;
    };
    std::map<Handle, FileObject> fileObjects;
    // A read gives at most this many bytes, as a pipe gives what it has (0: all that is asked).
    size_t readPiece = 0;

    // Text displays: handle -> the text appended.
    std::map<Handle, std::string> displays;
    std::vector<TextDisplayCreateRecord> displayRecords;

    // HostServices.
    Handle StateOpen(uint16_t zero, Handle connection) override;
    Handle StateGetWindow(Handle state) override;
    int32_t StateGetNumber(Handle state, uint16_t setting) override;
    void StateGetString(Handle state, uint16_t setting, char* buffer, uint16_t size) override;
    void StateSetValue(Handle state, uint16_t item, int32_t value) override;
    void StateAddWatch(Handle state, uint16_t setting, StateChangeProc proc) override;
    void StateRemoveWatch(Handle state, uint16_t setting, StateChangeProc proc) override;
    uint16_t StateReportError(Handle state, uint16_t messageId) override;
    void StateEndReport(Handle state) override;
    uint16_t StringLoad(uint16_t textId, char* buffer, uint16_t size) override;
    uint16_t MessageById(Handle connection, Handle owner, uint16_t messageId, uint16_t style,
                         uint16_t one) override;
    uint16_t MessageByIdText(Handle connection, Handle owner, uint16_t messageId, uint16_t style,
                             uint16_t one, const char* text) override;
    uint16_t MessageByIdCodeText(Handle connection, Handle owner, uint16_t messageId,
                                 uint16_t style, uint16_t one, int32_t code, const char* codeText,
                                 const char* hostText) override;
    uint16_t MessageByIdCodeName(Handle connection, Handle owner, uint16_t messageId,
                                 uint16_t style, uint16_t one, const char* contextText,
                                 int32_t code, const char* codeText) override;
    Handle CmdQueueOpen(uint16_t zero, Handle connection) override;
    void CmdQueuePump(Handle queue, uint16_t one) override;
    void CmdQueuePost(Handle queue, uint16_t command, uint16_t kind,
                      const CommandRecord* record) override;
    Handle FileCreate(Handle connection) override;
    void FileSetName(Handle file, const char* name) override;
    void FileSetTranslate(Handle file, uint16_t flag) override;
    void FileSetMode(Handle file, uint16_t mode) override;
    void FileSetOption(Handle file, uint16_t option) override;
    uint16_t FileOpen(Handle file) override;
    uint16_t FileOpenRead(Handle file) override;
    int16_t FileRead(Handle file, void* buffer, int32_t count) override;
    uint16_t FileWrite(Handle file, const void* data, int32_t length) override;
    void FileReportError(Handle file) override;
    int32_t FileGetSize(Handle file) override;
    char* FileLoad(Handle file) override;
    void FileGetName(Handle file, char* buffer, uint16_t size) override;
    void FileSeek(Handle file, int32_t position) override;
    int32_t FileTell(Handle file) override;
    void FileClose(Handle file) override;
    void FileDestroy(Handle file) override;
    Handle FileServiceOpen(uint16_t zero, Handle connection) override;
    void FileNameDirectory(Handle context, const char* fileName, char* output,
                           uint16_t size) override;
    void FileNameBase(Handle context, const char* fileName, char* output, uint16_t size) override;
    Handle ProgressCreate(Handle connection, uint16_t direction, uint16_t countsWanted,
                          uint16_t zero) override;
    void ProgressSetStatus(Handle dialog, uint16_t status) override;
    void ProgressDestroy(Handle dialog) override;
    void ProgressSetPcName(Handle dialog, const char* text) override;
    void ProgressSetHostName(Handle dialog, const char* text) override;
    void ProgressSetTotal(Handle dialog, int32_t total, uint16_t unit) override;
    void ProgressSetDone(Handle dialog, int32_t amount) override;
    void ProgressHide(Handle dialog) override;
    void ProgressShow(Handle dialog) override;
    Handle TextDisplayCreate(const TextDisplayCreateRecord* record) override;
    void TextDisplayDestroy(Handle display) override;
    void TextDisplaySetWidth(Handle display, uint16_t twenty, uint16_t width) override;
    void TextDisplayAppend(Handle display, const char* text, int32_t length) override;
    void TextDisplayEnd(Handle display) override;
    void TextDisplayPause(Handle display, const char* text) override;
    void* MemAlloc(uint16_t size, uint16_t flag) override;
    void MemFree(void* block) override;
    void* MemRealloc(void* block, uint16_t newSize) override;
    bool IsWindow(Handle window) override;
    Handle GetLastActivePopup(Handle window) override;
    int16_t MessageBox(Handle owner, const char* text, const char* caption,
                       uint16_t style) override;

    bool progressCreateFails = false;
    Handle nextHandle = 0x200;
    ~RecordingHost() override;

private:
    void Record(std::string call) { calls.push_back(std::move(call)); }
    void Yield() {
        if (onYield) onYield();
    }
};

// "\"text\"" with control characters escaped, for call records.
std::string Quote(const char* text);
std::string Quote(const char* text, size_t length);

}  // namespace vxfrpcs::test
