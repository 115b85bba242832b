// The answers the library tests script, over the library's default services: fixed handles
// for the state, queue, windows and progress dialog, settings kept by the default services,
// reports and questions answered from scripts, texts by id, a text display that keeps what it is
// given, memory that counts its blocks and can refuse the Nth allocation, and PC files held in
// memory by name (memory_pc_files.cpp). Everything else is the default services'.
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

class ScriptedHost : public HostServicesForwarder {
public:
    static constexpr Handle kState = 0x51;
    static constexpr Handle kFrame = 0x100;
    static constexpr Handle kPopup = 0x101;
    static constexpr Handle kQueue = 0x71;
    static constexpr Handle kFileService = 0x61;
    static constexpr Handle kDialog = 0xD1;

    // The default services keep settings for the whole process: each host starts from none.
    ScriptedHost();
    ~ScriptedHost() override;
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    // Settings, kept by the default services as the state kState's.
    void Set(uint16_t setting, int32_t value);
    void Set(uint16_t setting, const std::string& value);
    // Every text setting set so far becomes empty again.
    void ClearStrings();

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

    bool progressCreateFails = false;
    Handle nextHandle = 0x200;

    // HostServices: what the tests script; the rest is forwarded.
    Handle StateOpen(uint16_t zero, Handle connection) override;
    Handle StateGetWindow(Handle state) override;
    uint16_t StateReportError(Handle state, uint16_t messageId) override;
    uint16_t StringLoad(uint16_t textId, char* buffer, uint16_t size) override;
    uint16_t MessageByIdText(Handle connection, Handle owner, uint16_t messageId, uint16_t style,
                             uint16_t one, const char* text) override;
    Handle CmdQueueOpen(uint16_t zero, Handle connection) override;
    void CmdQueuePump(Handle queue, uint16_t one) override;
    Handle FileCreate(Handle connection) override;
    void FileSetName(Handle file, const char* name) override;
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
    Handle ProgressCreate(Handle connection, uint16_t direction, uint16_t countsWanted,
                          uint16_t zero) override;
    void ProgressSetStatus(Handle dialog, uint16_t status) override;
    Handle TextDisplayCreate(const TextDisplayCreateRecord* record) override;
    void TextDisplayAppend(Handle display, const char* text, int32_t length) override;
    void* MemAlloc(uint16_t size, uint16_t flag) override;
    void MemFree(void* block) override;
    void* MemRealloc(void* block, uint16_t newSize) override;
    bool IsWindow(Handle window) override;
    Handle GetLastActivePopup(Handle window) override;

private:
    void Yield() {
        if (onYield) onYield();
    }
    FileObject* FindOpen(Handle file);
    std::set<uint16_t> stringSettings_;
};

}  // namespace vxfrpcs::test
