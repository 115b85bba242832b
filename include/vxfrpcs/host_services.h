// The services the host application provides to the library: settings and status, texts and
// messages, the command queue, PC files, the progress dialog, the text display and memory, plus
// the windows it owns. A C++ application implements HostServices and installs it with
// InstallHostServices before it creates the first client; HostServicesForwarder passes every
// operation it does not override to a C table (host_services_c.h), the library's default one
// unless another is named.
#ifndef VXFRPCS_HOST_SERVICES_H
#define VXFRPCS_HOST_SERVICES_H

#include <cstdint>

#include "vxfrpcs/host_services_c.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs {

using Handle = uint16_t;  // every service object, window and connection is a 16-bit handle

// Called by the state service when a watched setting changes.
using StateChangeProc = VxfrStateChangeProc;
// Called by the text display when the user asks for more, or closes it.
using DisplayNotificationProc = VxfrDisplayNotificationProc;

// The record handed to CmdQueuePost: the value 32, then the transfer's command text.
using CommandRecord = VxfrCommandRecord;
// The record handed to TextDisplayCreate.
using TextDisplayCreateRecord = VxfrTextDisplayCreateRecord;

class HostServices {
public:
    virtual ~HostServices() = default;

    // State: settings and status of a connection.
    virtual Handle StateOpen(uint16_t zero, Handle connection) = 0;
    virtual Handle StateGetWindow(Handle state) = 0;
    virtual int32_t StateGetNumber(Handle state, uint16_t setting) = 0;
    // Writes a zero-terminated text of at most size-1 characters.
    virtual void StateGetString(Handle state, uint16_t setting, char* buffer, uint16_t size) = 0;
    virtual void StateSetValue(Handle state, uint16_t item, int32_t value) = 0;
    virtual void StateAddWatch(Handle state, uint16_t setting, StateChangeProc proc) = 0;
    virtual void StateRemoveWatch(Handle state, uint16_t setting, StateChangeProc proc) = 0;
    // Records the message id as the connection's status; nonzero asks the caller to show it.
    virtual uint16_t StateReportError(Handle state, uint16_t messageId) = 0;
    virtual void StateEndReport(Handle state) = 0;

    // Strings and messages by id. The owner is a window; style 48 for errors and notices.
    virtual uint16_t StringLoad(uint16_t textId, char* buffer, uint16_t size) = 0;
    virtual uint16_t MessageById(Handle connection, Handle owner, uint16_t messageId,
                                 uint16_t style, uint16_t one) = 0;
    // Returns the user's answer (10 = yes to a question asked with style 40).
    virtual uint16_t MessageByIdText(Handle connection, Handle owner, uint16_t messageId,
                                     uint16_t style, uint16_t one, const char* text) = 0;
    virtual uint16_t MessageByIdCodeText(Handle connection, Handle owner, uint16_t messageId,
                                         uint16_t style, uint16_t one, int32_t code,
                                         const char* codeText, const char* hostText) = 0;
    virtual uint16_t MessageByIdCodeName(Handle connection, Handle owner, uint16_t messageId,
                                         uint16_t style, uint16_t one, const char* contextText,
                                         int32_t code, const char* codeText) = 0;

    // Command queue.
    virtual Handle CmdQueueOpen(uint16_t zero, Handle connection) = 0;
    // Runs the host's pending work once; cancel and display notifications may arrive meanwhile.
    virtual void CmdQueuePump(Handle queue, uint16_t one) = 0;
    virtual void CmdQueuePost(Handle queue, uint16_t command, uint16_t kind,
                              const CommandRecord* record) = 0;

    // PC files: made, named, set up, opened, used, closed, destroyed.
    virtual Handle FileCreate(Handle connection) = 0;
    virtual void FileSetName(Handle file, const char* name) = 0;
    virtual void FileSetTranslate(Handle file, uint16_t flag) = 0;
    virtual void FileSetMode(Handle file, uint16_t mode) = 0;
    virtual void FileSetOption(Handle file, uint16_t option) = 0;
    virtual uint16_t FileOpen(Handle file) = 0;      // for writing; nonzero when opened
    virtual uint16_t FileOpenRead(Handle file) = 0;  // nonzero when opened
    // Bytes read; 0 at the end of the file, negative on a read error.
    virtual int16_t FileRead(Handle file, void* buffer, int32_t count) = 0;
    virtual uint16_t FileWrite(Handle file, const void* data, int32_t length) = 0;  // nonzero = ok
    virtual void FileReportError(Handle file) = 0;
    virtual int32_t FileGetSize(Handle file) = 0;
    // The whole contents, released with MemFree; null on failure.
    virtual char* FileLoad(Handle file) = 0;
    // The full name of the opened file; the output holds size bytes with the terminator.
    virtual void FileGetName(Handle file, char* buffer, uint16_t size) = 0;
    virtual void FileSeek(Handle file, int32_t position) = 0;
    virtual int32_t FileTell(Handle file) = 0;
    virtual void FileClose(Handle file) = 0;
    virtual void FileDestroy(Handle file) = 0;
    virtual Handle FileServiceOpen(uint16_t zero, Handle connection) = 0;
    virtual void FileNameDirectory(Handle context, const char* fileName, char* output,
                                   uint16_t size) = 0;
    virtual void FileNameBase(Handle context, const char* fileName, char* output,
                              uint16_t size) = 0;

    // Transfer progress dialog. Every operation ignores a 0 dialog.
    virtual Handle ProgressCreate(Handle connection, uint16_t direction, uint16_t countsWanted,
                                  uint16_t zero) = 0;
    // Also runs the dialog's pending work: this is how a transfer yields while a dialog exists.
    virtual void ProgressSetStatus(Handle dialog, uint16_t status) = 0;
    virtual void ProgressDestroy(Handle dialog) = 0;
    virtual void ProgressSetPcName(Handle dialog, const char* text) = 0;
    virtual void ProgressSetHostName(Handle dialog, const char* text) = 0;
    virtual void ProgressSetTotal(Handle dialog, int32_t total, uint16_t unit) = 0;
    virtual void ProgressSetDone(Handle dialog, int32_t amount) = 0;
    virtual void ProgressHide(Handle dialog) = 0;
    virtual void ProgressShow(Handle dialog) = 0;

    // Scrolling text display.
    virtual Handle TextDisplayCreate(const TextDisplayCreateRecord* record) = 0;
    virtual void TextDisplayDestroy(Handle display) = 0;
    virtual void TextDisplaySetWidth(Handle display, uint16_t twenty, uint16_t width) = 0;
    virtual void TextDisplayAppend(Handle display, const char* text, int32_t length) = 0;
    virtual void TextDisplayEnd(Handle display) = 0;
    virtual void TextDisplayPause(Handle display, const char* text) = 0;

    // Memory. Flag 1 gives a zero-filled block.
    virtual void* MemAlloc(uint16_t size, uint16_t flag) = 0;
    virtual void MemFree(void* block) = 0;
    virtual void* MemRealloc(void* block, uint16_t newSize) = 0;

    // Windows belong to the host application.
    virtual bool IsWindow(Handle window) = 0;
    virtual Handle GetLastActivePopup(Handle window) = 0;
    virtual int16_t MessageBox(Handle owner, const char* text, const char* caption,
                               uint16_t style) = 0;
};

// HostServices over a C table: each operation calls the table's. Derive from it and override
// only what the application does differently; the rest stays the table's (by default the
// library's headless services).
class HostServicesForwarder : public HostServices {
public:
    explicit HostServicesForwarder(const VxfrHostServices* table = VxfrDefaultHostServices())
        : table_(table) {}
    const VxfrHostServices* Table() const { return table_; }

    Handle StateOpen(uint16_t zero, Handle connection) override {
        return table_->StateOpen(table_, zero, connection);
    }
    Handle StateGetWindow(Handle state) override { return table_->StateGetWindow(table_, state); }
    int32_t StateGetNumber(Handle state, uint16_t setting) override {
        return table_->StateGetNumber(table_, state, setting);
    }
    void StateGetString(Handle state, uint16_t setting, char* buffer, uint16_t size) override {
        table_->StateGetString(table_, state, setting, buffer, size);
    }
    void StateSetValue(Handle state, uint16_t item, int32_t value) override {
        table_->StateSetValue(table_, state, item, value);
    }
    void StateAddWatch(Handle state, uint16_t setting, StateChangeProc proc) override {
        table_->StateAddWatch(table_, state, setting, proc);
    }
    void StateRemoveWatch(Handle state, uint16_t setting, StateChangeProc proc) override {
        table_->StateRemoveWatch(table_, state, setting, proc);
    }
    uint16_t StateReportError(Handle state, uint16_t messageId) override {
        return table_->StateReportError(table_, state, messageId);
    }
    void StateEndReport(Handle state) override { table_->StateEndReport(table_, state); }
    uint16_t StringLoad(uint16_t textId, char* buffer, uint16_t size) override {
        return table_->StringLoad(table_, textId, buffer, size);
    }
    uint16_t MessageById(Handle connection, Handle owner, uint16_t messageId, uint16_t style,
                         uint16_t one) override {
        return table_->MessageById(table_, connection, owner, messageId, style, one);
    }
    uint16_t MessageByIdText(Handle connection, Handle owner, uint16_t messageId, uint16_t style,
                             uint16_t one, const char* text) override {
        return table_->MessageByIdText(table_, connection, owner, messageId, style, one, text);
    }
    uint16_t MessageByIdCodeText(Handle connection, Handle owner, uint16_t messageId,
                                 uint16_t style, uint16_t one, int32_t code, const char* codeText,
                                 const char* hostText) override {
        return table_->MessageByIdCodeText(table_, connection, owner, messageId, style, one, code,
                                           codeText, hostText);
    }
    uint16_t MessageByIdCodeName(Handle connection, Handle owner, uint16_t messageId,
                                 uint16_t style, uint16_t one, const char* contextText,
                                 int32_t code, const char* codeText) override {
        return table_->MessageByIdCodeName(table_, connection, owner, messageId, style, one,
                                           contextText, code, codeText);
    }
    Handle CmdQueueOpen(uint16_t zero, Handle connection) override {
        return table_->CmdQueueOpen(table_, zero, connection);
    }
    void CmdQueuePump(Handle queue, uint16_t one) override {
        table_->CmdQueuePump(table_, queue, one);
    }
    void CmdQueuePost(Handle queue, uint16_t command, uint16_t kind,
                      const CommandRecord* record) override {
        table_->CmdQueuePost(table_, queue, command, kind, record);
    }
    Handle FileCreate(Handle connection) override { return table_->FileCreate(table_, connection); }
    void FileSetName(Handle file, const char* name) override {
        table_->FileSetName(table_, file, name);
    }
    void FileSetTranslate(Handle file, uint16_t flag) override {
        table_->FileSetTranslate(table_, file, flag);
    }
    void FileSetMode(Handle file, uint16_t mode) override {
        table_->FileSetMode(table_, file, mode);
    }
    void FileSetOption(Handle file, uint16_t option) override {
        table_->FileSetOption(table_, file, option);
    }
    uint16_t FileOpen(Handle file) override { return table_->FileOpen(table_, file); }
    uint16_t FileOpenRead(Handle file) override { return table_->FileOpenRead(table_, file); }
    int16_t FileRead(Handle file, void* buffer, int32_t count) override {
        return table_->FileRead(table_, file, buffer, count);
    }
    uint16_t FileWrite(Handle file, const void* data, int32_t length) override {
        return table_->FileWrite(table_, file, data, length);
    }
    void FileReportError(Handle file) override { table_->FileReportError(table_, file); }
    int32_t FileGetSize(Handle file) override { return table_->FileGetSize(table_, file); }
    char* FileLoad(Handle file) override { return table_->FileLoad(table_, file); }
    void FileGetName(Handle file, char* buffer, uint16_t size) override {
        table_->FileGetName(table_, file, buffer, size);
    }
    void FileSeek(Handle file, int32_t position) override {
        table_->FileSeek(table_, file, position);
    }
    int32_t FileTell(Handle file) override { return table_->FileTell(table_, file); }
    void FileClose(Handle file) override { table_->FileClose(table_, file); }
    void FileDestroy(Handle file) override { table_->FileDestroy(table_, file); }
    Handle FileServiceOpen(uint16_t zero, Handle connection) override {
        return table_->FileServiceOpen(table_, zero, connection);
    }
    void FileNameDirectory(Handle context, const char* fileName, char* output,
                           uint16_t size) override {
        table_->FileNameDirectory(table_, context, fileName, output, size);
    }
    void FileNameBase(Handle context, const char* fileName, char* output, uint16_t size) override {
        table_->FileNameBase(table_, context, fileName, output, size);
    }
    Handle ProgressCreate(Handle connection, uint16_t direction, uint16_t countsWanted,
                          uint16_t zero) override {
        return table_->ProgressCreate(table_, connection, direction, countsWanted, zero);
    }
    void ProgressSetStatus(Handle dialog, uint16_t status) override {
        table_->ProgressSetStatus(table_, dialog, status);
    }
    void ProgressDestroy(Handle dialog) override { table_->ProgressDestroy(table_, dialog); }
    void ProgressSetPcName(Handle dialog, const char* text) override {
        table_->ProgressSetPcName(table_, dialog, text);
    }
    void ProgressSetHostName(Handle dialog, const char* text) override {
        table_->ProgressSetHostName(table_, dialog, text);
    }
    void ProgressSetTotal(Handle dialog, int32_t total, uint16_t unit) override {
        table_->ProgressSetTotal(table_, dialog, total, unit);
    }
    void ProgressSetDone(Handle dialog, int32_t amount) override {
        table_->ProgressSetDone(table_, dialog, amount);
    }
    void ProgressHide(Handle dialog) override { table_->ProgressHide(table_, dialog); }
    void ProgressShow(Handle dialog) override { table_->ProgressShow(table_, dialog); }
    Handle TextDisplayCreate(const TextDisplayCreateRecord* record) override {
        return table_->TextDisplayCreate(table_, record);
    }
    void TextDisplayDestroy(Handle display) override {
        table_->TextDisplayDestroy(table_, display);
    }
    void TextDisplaySetWidth(Handle display, uint16_t twenty, uint16_t width) override {
        table_->TextDisplaySetWidth(table_, display, twenty, width);
    }
    void TextDisplayAppend(Handle display, const char* text, int32_t length) override {
        table_->TextDisplayAppend(table_, display, text, length);
    }
    void TextDisplayEnd(Handle display) override { table_->TextDisplayEnd(table_, display); }
    void TextDisplayPause(Handle display, const char* text) override {
        table_->TextDisplayPause(table_, display, text);
    }
    void* MemAlloc(uint16_t size, uint16_t flag) override {
        return table_->MemAlloc(table_, size, flag);
    }
    void MemFree(void* block) override { table_->MemFree(table_, block); }
    void* MemRealloc(void* block, uint16_t newSize) override {
        return table_->MemRealloc(table_, block, newSize);
    }
    bool IsWindow(Handle window) override { return table_->IsWindow(table_, window) != 0; }
    Handle GetLastActivePopup(Handle window) override {
        return table_->GetLastActivePopup(table_, window);
    }
    int16_t MessageBox(Handle owner, const char* text, const char* caption,
                       uint16_t style) override {
        return table_->MessageBox(table_, owner, text, caption, style);
    }

private:
    const VxfrHostServices* table_;
};

// Installs the host application's services; the library does not take ownership. Call it before
// the first client is created; passing null uninstalls.
VXFRPCS_EXPORT void InstallHostServices(HostServices* services);

}  // namespace vxfrpcs

#endif
