/* vxfrpcs — the host application's services as a C table of operations, and the library's own
 * headless implementation of them. A table starts with its size and version so that a newer
 * library can tell which operations an older application filled in; every operation receives the
 * table it was called through, so an application can embed the table in a larger record of its
 * own or reach its `context`. */
#ifndef VXFRPCS_HOST_SERVICES_C_H
#define VXFRPCS_HOST_SERVICES_C_H

#include <stdint.h>

#include "vxfrpcs/vxfrpcs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the table this header declares. */
#define VXFR_HOST_SERVICES_VERSION 1

/* Called by the state service when a watched setting changes. */
typedef uint16_t (*VxfrStateChangeProc)(uint16_t connection, uint16_t setting, int32_t newValue,
                                        int32_t previousValue);
/* Called by the text display when the user asks for more, or closes it. */
typedef uint16_t (*VxfrDisplayNotificationProc)(uint16_t unused, VxfrClient client);

/* The record handed to CmdQueuePost: the value 32, then the transfer's command text. */
typedef struct VxfrCommandRecord {
    int32_t kind;
    const char* text;
} VxfrCommandRecord;

/* The record handed to TextDisplayCreate. */
typedef struct VxfrTextDisplayCreateRecord {
    uint16_t owner;
    uint16_t connection;
    const char* title;
    VxfrDisplayNotificationProc moreNotification;
    int32_t reserved1; /* 0 */
    VxfrDisplayNotificationProc closeNotification;
    VxfrClient client;  /* passed back as the notifications' last argument */
    uint16_t reserved2; /* 0 */
} VxfrTextDisplayCreateRecord;

/* The operations, in the order and with the meaning of vxfrpcs::HostServices (host_services.h
 * documents each). Every service object, window and connection is a 16-bit handle. */
typedef struct VxfrHostServices {
    uint32_t size;    /* sizeof(VxfrHostServices) as the application was compiled */
    uint32_t version; /* VXFR_HOST_SERVICES_VERSION */
    void* context;    /* the application's own; the library never reads it */
    uint16_t (*StateOpen)(const struct VxfrHostServices* self, uint16_t zero, uint16_t connection);
    uint16_t (*StateGetWindow)(const struct VxfrHostServices* self, uint16_t state);
    int32_t (*StateGetNumber)(const struct VxfrHostServices* self, uint16_t state,
                              uint16_t setting);
    void (*StateGetString)(const struct VxfrHostServices* self, uint16_t state, uint16_t setting,
                           char* buffer, uint16_t size);
    void (*StateSetValue)(const struct VxfrHostServices* self, uint16_t state, uint16_t item,
                          int32_t value);
    void (*StateAddWatch)(const struct VxfrHostServices* self, uint16_t state, uint16_t setting,
                          VxfrStateChangeProc proc);
    void (*StateRemoveWatch)(const struct VxfrHostServices* self, uint16_t state, uint16_t setting,
                             VxfrStateChangeProc proc);
    uint16_t (*StateReportError)(const struct VxfrHostServices* self, uint16_t state,
                                 uint16_t messageId);
    void (*StateEndReport)(const struct VxfrHostServices* self, uint16_t state);
    uint16_t (*StringLoad)(const struct VxfrHostServices* self, uint16_t textId, char* buffer,
                           uint16_t size);
    uint16_t (*MessageById)(const struct VxfrHostServices* self, uint16_t connection,
                            uint16_t owner, uint16_t messageId, uint16_t style, uint16_t one);
    uint16_t (*MessageByIdText)(const struct VxfrHostServices* self, uint16_t connection,
                                uint16_t owner, uint16_t messageId, uint16_t style, uint16_t one,
                                const char* text);
    uint16_t (*MessageByIdCodeText)(const struct VxfrHostServices* self, uint16_t connection,
                                    uint16_t owner, uint16_t messageId, uint16_t style,
                                    uint16_t one, int32_t code, const char* codeText,
                                    const char* hostText);
    uint16_t (*MessageByIdCodeName)(const struct VxfrHostServices* self, uint16_t connection,
                                    uint16_t owner, uint16_t messageId, uint16_t style,
                                    uint16_t one, const char* contextText, int32_t code,
                                    const char* codeText);
    uint16_t (*CmdQueueOpen)(const struct VxfrHostServices* self, uint16_t zero,
                             uint16_t connection);
    void (*CmdQueuePump)(const struct VxfrHostServices* self, uint16_t queue, uint16_t one);
    void (*CmdQueuePost)(const struct VxfrHostServices* self, uint16_t queue, uint16_t command,
                         uint16_t kind, const VxfrCommandRecord* record);
    uint16_t (*FileCreate)(const struct VxfrHostServices* self, uint16_t connection);
    void (*FileSetName)(const struct VxfrHostServices* self, uint16_t file, const char* name);
    void (*FileSetTranslate)(const struct VxfrHostServices* self, uint16_t file, uint16_t flag);
    void (*FileSetMode)(const struct VxfrHostServices* self, uint16_t file, uint16_t mode);
    void (*FileSetOption)(const struct VxfrHostServices* self, uint16_t file, uint16_t option);
    uint16_t (*FileOpen)(const struct VxfrHostServices* self, uint16_t file);
    uint16_t (*FileOpenRead)(const struct VxfrHostServices* self, uint16_t file);
    int16_t (*FileRead)(const struct VxfrHostServices* self, uint16_t file, void* buffer,
                        int32_t count);
    uint16_t (*FileWrite)(const struct VxfrHostServices* self, uint16_t file, const void* data,
                          int32_t length);
    void (*FileReportError)(const struct VxfrHostServices* self, uint16_t file);
    int32_t (*FileGetSize)(const struct VxfrHostServices* self, uint16_t file);
    char* (*FileLoad)(const struct VxfrHostServices* self, uint16_t file);
    void (*FileGetName)(const struct VxfrHostServices* self, uint16_t file, char* buffer,
                        uint16_t size);
    void (*FileSeek)(const struct VxfrHostServices* self, uint16_t file, int32_t position);
    int32_t (*FileTell)(const struct VxfrHostServices* self, uint16_t file);
    void (*FileClose)(const struct VxfrHostServices* self, uint16_t file);
    void (*FileDestroy)(const struct VxfrHostServices* self, uint16_t file);
    uint16_t (*FileServiceOpen)(const struct VxfrHostServices* self, uint16_t zero,
                                uint16_t connection);
    void (*FileNameDirectory)(const struct VxfrHostServices* self, uint16_t context,
                              const char* fileName, char* output, uint16_t size);
    void (*FileNameBase)(const struct VxfrHostServices* self, uint16_t context,
                         const char* fileName, char* output, uint16_t size);
    uint16_t (*ProgressCreate)(const struct VxfrHostServices* self, uint16_t connection,
                               uint16_t direction, uint16_t countsWanted, uint16_t zero);
    void (*ProgressSetStatus)(const struct VxfrHostServices* self, uint16_t dialog,
                              uint16_t status);
    void (*ProgressDestroy)(const struct VxfrHostServices* self, uint16_t dialog);
    void (*ProgressSetPcName)(const struct VxfrHostServices* self, uint16_t dialog,
                              const char* text);
    void (*ProgressSetHostName)(const struct VxfrHostServices* self, uint16_t dialog,
                                const char* text);
    void (*ProgressSetTotal)(const struct VxfrHostServices* self, uint16_t dialog, int32_t total,
                             uint16_t unit);
    void (*ProgressSetDone)(const struct VxfrHostServices* self, uint16_t dialog, int32_t amount);
    void (*ProgressHide)(const struct VxfrHostServices* self, uint16_t dialog);
    void (*ProgressShow)(const struct VxfrHostServices* self, uint16_t dialog);
    uint16_t (*TextDisplayCreate)(const struct VxfrHostServices* self,
                                  const VxfrTextDisplayCreateRecord* record);
    void (*TextDisplayDestroy)(const struct VxfrHostServices* self, uint16_t display);
    void (*TextDisplaySetWidth)(const struct VxfrHostServices* self, uint16_t display,
                                uint16_t twenty, uint16_t width);
    void (*TextDisplayAppend)(const struct VxfrHostServices* self, uint16_t display,
                              const char* text, int32_t length);
    void (*TextDisplayEnd)(const struct VxfrHostServices* self, uint16_t display);
    void (*TextDisplayPause)(const struct VxfrHostServices* self, uint16_t display,
                             const char* text);
    void* (*MemAlloc)(const struct VxfrHostServices* self, uint16_t size, uint16_t flag);
    void (*MemFree)(const struct VxfrHostServices* self, void* block);
    void* (*MemRealloc)(const struct VxfrHostServices* self, void* block, uint16_t newSize);
    uint16_t (*IsWindow)(const struct VxfrHostServices* self, uint16_t window);
    uint16_t (*GetLastActivePopup)(const struct VxfrHostServices* self, uint16_t window);
    int16_t (*MessageBox)(const struct VxfrHostServices* self, uint16_t owner, const char* text,
                          const char* caption, uint16_t style);
} VxfrHostServices;

/* Installs a table; the library keeps the pointer, so the table lives until it is replaced.
 * Returns 1, or 0 (and installs nothing) when the size or version is not one this library knows
 * or an operation is missing. Null uninstalls. Call it before the first client is created. */
VXFRPCS_EXPORT uint16_t VxfrInstallHostServices(const VxfrHostServices* services);

/* The library's own services, for an application without windows: settings and status kept in
 * memory per connection, messages handed to a callback and kept for the caller, questions
 * answered by a callback (no without one), PC files on the file system, no progress dialog
 * (its counts are kept), no text display (a receive to the display is refused with 4001) and
 * memory from the C heap. To replace some operations, copy the table, set the operations of
 * your own and call the default's from them for what you leave to it. */
VXFRPCS_EXPORT const VxfrHostServices* VxfrDefaultHostServices(void);
/* VxfrInstallHostServices(VxfrDefaultHostServices()). */
VXFRPCS_EXPORT uint16_t VxfrInstallDefaultHostServices(void);

/* Settings of a connection as the default state service answers them. */
VXFRPCS_EXPORT void VxfrDefaultSetNumber(uint16_t connection, uint16_t setting, int32_t value);
VXFRPCS_EXPORT void VxfrDefaultSetString(uint16_t connection, uint16_t setting, const char* text);

/* Receives every message the library shows: its id, style (48 error or notice, 40 question) and
 * the texts it carries joined by blanks (empty when none). */
typedef void (*VxfrMessageCallback)(void* user, uint16_t connection, uint16_t messageId,
                                    uint16_t style, const char* text);
/* Answers a question (style 40): nonzero is yes. */
typedef uint16_t (*VxfrQuestionCallback)(void* user, uint16_t connection, uint16_t messageId,
                                         const char* text);
VXFRPCS_EXPORT void VxfrDefaultSetMessageCallback(VxfrMessageCallback callback, void* user);
VXFRPCS_EXPORT void VxfrDefaultSetQuestionCallback(VxfrQuestionCallback callback, void* user);

/* The last message shown on a connection: its id (0 when none) and its texts, cut to size - 1. */
VXFRPCS_EXPORT uint16_t VxfrDefaultLastMessage(uint16_t connection, char* text, uint16_t size);
/* The records the last transfer of a connection moved: records received into the PC file, or
 * lines sent to the host. */
VXFRPCS_EXPORT uint32_t VxfrDefaultRecordCount(uint16_t connection);
/* Forgets every connection's settings and messages and both callbacks. */
VXFRPCS_EXPORT void VxfrDefaultReset(void);

#ifdef __cplusplus
}
#endif

#endif
