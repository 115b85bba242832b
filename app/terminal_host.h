// TerminalHost: the host application's services for a Linux terminal. Each service group lives
// in a file of its own (state_service.cpp, message_service.cpp, command_queue.cpp, pc_files.cpp,
// progress_bar.cpp, text_display.cpp, memory_service.cpp, windows.cpp); this header holds the
// class and the small records each group keeps. What a terminal does no differently (status
// items, the file object's translate flag, mode and option, file name parts, reallocation, the
// pop-up of a window) is the library's default services'.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "message_catalog.h"
#include "pager.h"
#include "settings.h"
#include "visible_text.h"
#include "vxfrpcs/host_services.h"

namespace vxfr {

using vxfrpcs::Handle;

// How the terminal is wired; main() fills it from isatty and the global options.
struct TerminalOptions {
    bool assumeYes = false;        // --yes: questions are answered yes without asking
    bool forceProgress = false;    // --progress: a progress line even without a terminal
    bool stderrIsTerminal = false; // the progress bar redraws in place
    bool interactive = false;      // stdin and stdout are a terminal: questions, paging
    bool stdoutIsTerminal = false; // a receive to "-" is shown, not piped: controls as escapes
    FILE* out = stdout;            // data: rows of the display
    FILE* err = stderr;            // messages and progress
    int keyboard = 0;              // where keys and answers are read
    FILE* refusedLines = nullptr;  // send --errors: each refused line's number, field and reason
    HighControls highControls = HighControls::kBytes;  // which bytes above 0x7F the terminal obeys
};

// What the library reported during one transfer, for the exit status and the PC files.
struct TransferOutcome {
    std::vector<uint16_t> reported;  // message ids recorded through StateReportError
    unsigned fileErrors = 0;         // PC file operations that failed and were reported
    unsigned warnings = 0;           // message boxes (untranslatable characters)
    unsigned declined = 0;           // questions answered no
    bool cancelled = false;
    bool Failed() const {
        return !ErrorIds().empty() || fileErrors > 0 || warnings > 0 || declined > 0;
    }
    std::vector<uint16_t> ErrorIds() const;  // reported ids other than the cancel record
};

// A PC file object of the file service.
struct PcFile {
    std::string name;
    FILE* stream = nullptr;
    bool writing = false;
    bool standardStream = false;  // "-": standard output, never closed or renamed
    std::string targetPath;       // `name` with its symbolic links followed
    std::string tempPath;         // a written file is built here, then renamed to `targetPath`;
                                  // empty for a FIFO or device written in place
    std::string fullName;
    std::string lastError;        // what the last failed operation said
};

// A written file whose transfer has not ended yet.
struct PendingFile {
    std::string tempPath;
    std::string finalPath;
};

struct ProgressDialog {
    uint16_t direction = 0;
    uint16_t status = 23;
    int32_t total = 0;
    uint16_t unit = 0;
    int32_t done = 0;
    bool hidden = false;
    bool waitingForHost = false;  // the host waits for a host file that another transfer holds
    bool drawn = false;  // the bar occupies the current line of stderr
    std::string pcName;
    std::string hostName;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDrawn;
};

struct TextDisplay {
    vxfrpcs::TextDisplayCreateRecord record{};
    std::string title;
    std::string prompt;  // the text of the last page-end pause
    bool waiting = false;  // at a page end, until the user asks for more or closes
    bool ended = false;
    bool closed = false;
    bool promptShown = false;
    // On a terminal: the rows are paged by the screen's size, not by the library's pauses.
    Pager pager;
    bool pageShown = false;
    ScreenSize screen;  // of the page shown
};

struct StateWatch {
    uint16_t setting;
    vxfrpcs::StateChangeProc proc;
};

// One line of the progress bar: status text, done of total with unit, rate and time left.
std::string FormatProgressLine(const ProgressDialog& dialog, double elapsedSeconds, size_t width);
const char* ProgressStatusText(uint16_t status);

// Freed work blocks kept for the next MemAlloc of about their size: a transfer allocates and
// frees the same few blocks once per record.
struct FreeBlocks {
    static constexpr int kCount = 4;
    struct Entry {
        void* block = nullptr;
        size_t size = 0;
    };
    Entry entries[kCount];

    FreeBlocks() = default;
    FreeBlocks(const FreeBlocks&) = delete;
    FreeBlocks& operator=(const FreeBlocks&) = delete;
    ~FreeBlocks();
    // A kept block of at least `size` bytes (and not much more), or null.
    void* Take(size_t size);
    // Keeps `block` for reuse or releases it.
    void Give(void* block);
};

class TerminalHost : public vxfrpcs::HostServicesForwarder {
public:
    static constexpr Handle kConnection = 1;
    static constexpr Handle kState = 1;
    static constexpr Handle kFrameWindow = 1;
    static constexpr Handle kQueue = 1;

    TerminalHost(Settings& settings, TerminalOptions options);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // --- Application side ---
    // The client whose transfers the queue pump cancels and the display notifies.
    void SetClient(VxfrClient client) { client_ = client; }
    // Runs what a yield would (a Ctrl-C becomes the cancel of the transfer); true once the
    // transfer is cancelled. The host asks this while a query works.
    // The host waits for a locked host file (true) or goes on: the progress line says so.
    void ShowHostWaiting(bool waiting);
    bool PollCancel() {
        RunPendingWork();
        return outcome_.cancelled;
    }
    // A change of a setting while the application runs; watched settings call their procedures.
    void ChangeSetting(uint16_t setting, int32_t value);
    void BeginTransfer();
    // A send's records all went and the host commits them: from here on a signal no longer ends
    // vxfr before the host answered, and a Ctrl-C cancels nothing.
    void BeginCommit();
    // The commit began and no error was reported after it: the host kept the records.
    bool CommitKept() const;
    // The send began on its lines: its error file replaces the old one.
    bool LinesBegan() const { return linesBegan_; }
    // A refusal that no refused line took (a record the host refused): into the error file.
    void WriteLastRefusal();
    // An ending signal (non-zero) that came while the host committed and found the send kept.
    void ReportHeldSignal(int signal);
    const TransferOutcome& Outcome() const { return outcome_; }
    // A Ctrl-C heard after the transfer, while vxfr wrote its own output.
    void MarkCancelled() { outcome_.cancelled = true; }
    // After a transfer: rename the written files into place, or remove them.
    void FinishPcFiles(bool keep);
    // The temporary file a receive wrote for `finalPath` and that waits for FinishPcFiles.
    std::string PendingTemporary(const std::string& finalPath) const;
    // A failure of vxfr's own after the transfer (a PC file it writes itself): one line, status 1.
    void ReportFailure(const std::string& text);
    // The last line of a transfer: the cancel message after a Ctrl-C (the library only records
    // it), or, after a clean end on a terminal or with --progress, how many records moved.
    void ReportTransferEnd(bool clean, bool sent, int64_t records);

    // --- State ---
    Handle StateOpen(uint16_t zero, Handle connection) override;
    Handle StateGetWindow(Handle state) override;
    int32_t StateGetNumber(Handle state, uint16_t setting) override;
    void StateGetString(Handle state, uint16_t setting, char* buffer, uint16_t size) override;
    void StateAddWatch(Handle state, uint16_t setting, vxfrpcs::StateChangeProc proc) override;
    void StateRemoveWatch(Handle state, uint16_t setting, vxfrpcs::StateChangeProc proc) override;
    uint16_t StateReportError(Handle state, uint16_t messageId) override;
    void StateEndReport(Handle state) override;

    // --- Strings and messages ---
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

    // --- Command queue ---
    Handle CmdQueueOpen(uint16_t zero, Handle connection) override;
    void CmdQueuePump(Handle queue, uint16_t one) override;
    void CmdQueuePost(Handle queue, uint16_t command, uint16_t kind,
                      const vxfrpcs::CommandRecord* record) override;

    // --- PC files ---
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

    // --- Progress dialog ---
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

    // --- Text display ---
    Handle TextDisplayCreate(const vxfrpcs::TextDisplayCreateRecord* record) override;
    void TextDisplayDestroy(Handle display) override;
    void TextDisplaySetWidth(Handle display, uint16_t twenty, uint16_t width) override;
    void TextDisplayAppend(Handle display, const char* text, int32_t length) override;
    void TextDisplayEnd(Handle display) override;
    void TextDisplayPause(Handle display, const char* text) override;

    // --- Memory ---
    void* MemAlloc(uint16_t size, uint16_t flag) override;
    void MemFree(void* block) override;

    // --- Windows ---
    bool IsWindow(Handle window) override;
    int16_t MessageBox(Handle owner, const char* text, const char* caption,
                       uint16_t style) override;

private:
    // Prints one message line on stderr, clearing the progress bar first.
    void PrintLine(const std::string& line);
    uint16_t ShowMessage(uint16_t messageId, uint16_t style, const MessageArgs& args);
    bool AskYesNo(const std::string& question);
    PcFile* FindFile(Handle file);
    void FileFailed(PcFile& file, const char* what);
    ProgressDialog* FindDialog(Handle dialog);
    void DrawProgress(ProgressDialog& dialog, bool force);
    void ClearProgressLine();
    // The host's pending work: Ctrl-C and the keys of a display waiting for the user.
    void RunPendingWork();
    void TakeInterrupts();
    void ServeDisplay(TextDisplay& display);
    void ServePage(TextDisplay& display);
    void DrawPage(TextDisplay& display);
    void CloseDisplay(TextDisplay& display);
    int ReadKey(int timeoutMs);

    Settings& settings_;
    TerminalOptions options_;
    VxfrClient client_ = nullptr;
    TransferOutcome outcome_;
    // Refusals go to the error file; the last one waits for the refused line that names it.
    void KeepRefusal(uint16_t messageId, const MessageArgs& args);
    std::string lastRefusal_;
    bool refusalNamesLine_ = false;  // a field's refusal names its line; the host's does not
    // State
    std::vector<StateWatch> watches_;
    // Command queue
    int interruptsSeen_ = 0;
    bool committing_ = false;
    bool linesBegan_ = false;
    size_t errorsBeforeCommit_ = 0;
    // PC files
    std::map<Handle, PcFile> files_;
    Handle nextFile_ = 1;
    std::vector<PendingFile> pending_;
    // Progress
    std::map<Handle, ProgressDialog> dialogs_;
    Handle nextDialog_ = 1;
    bool progressOnLine_ = false;
    // Text display
    std::map<Handle, TextDisplay> displays_;
    Handle nextDisplay_ = 1;
    bool keyboardRaw_ = false;
    // Memory
    FreeBlocks freeBlocks_;
};

}  // namespace vxfr
