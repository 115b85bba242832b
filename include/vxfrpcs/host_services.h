// The services the host application provides to the library: settings and status, texts and
// messages, the command queue, PC files, the progress dialog, the text display and memory, plus
// the windows it owns. The embedding application implements HostServices and installs it with
// InstallHostServices before it creates the first client.
#ifndef VXFRPCS_HOST_SERVICES_H
#define VXFRPCS_HOST_SERVICES_H

#include <cstdint>

#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs {

using Handle = uint16_t;  // every service object, window and connection is a 16-bit handle

// Called by the state service when a watched setting changes.
using StateChangeProc = uint16_t (*)(uint16_t connection, uint16_t setting, int32_t newValue,
                                     int32_t previousValue);
// Called by the text display when the user asks for more, or closes it.
using DisplayNotificationProc = uint16_t (*)(uint16_t unused, VxfrClient client);

// The record handed to CmdQueuePost: the value 32, then the transfer's command text.
struct CommandRecord {
    int32_t kind;
    const char* text;
};

// The record handed to TextDisplayCreate.
struct TextDisplayCreateRecord {
    Handle owner;
    Handle connection;
    const char* title;
    DisplayNotificationProc moreNotification;
    int32_t reserved1;  // 0
    DisplayNotificationProc closeNotification;
    VxfrClient client;  // passed back as the notifications' last argument
    uint16_t reserved2;  // 0
};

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
    virtual uint16_t MessageById(Handle connection, Handle owner, uint16_t messageId, uint16_t style,
                                 uint16_t one) = 0;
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

// Installs the host application's services; the library does not take ownership. Call it before
// the first client is created; passing null uninstalls.
VXFRPCS_EXPORT void InstallHostServices(HostServices* services);

}  // namespace vxfrpcs

#endif
