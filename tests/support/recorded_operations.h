// Every operation of the host services with what its call record shows of the arguments, one
// line each: the recording host declares, records and forwards each operation from this list.
// A column is a parenthesised list: return type, name, parameters, arguments, recorded values.
#pragma once

// Expands X once for each operation, so code that passes different macros as X builds its
// declarations and its recording from the same rows. The parentheses keep the commas of a column
// inside one macro argument. Recorded values leave out the addresses of buffers, callbacks and
// memory blocks: FileRead shows file and count, and MemFree shows nothing. Data with a length is
// quoted through Length(), as in FileWrite, because it need not end in a zero. Quote, Hex and
// Length must be visible where the recorded column is expanded, and each line but the last must
// end in a backslash.
#define VXFR_RECORDED_OPERATIONS(X)                                                              \
    X(Handle, StateOpen, (uint16_t zero, Handle connection), (zero, connection),                 \
      (zero, connection))                                                                        \
    X(Handle, StateGetWindow, (Handle state), (state), (state))                                  \
    X(int32_t, StateGetNumber, (Handle state, uint16_t setting), (state, setting),               \
      (state, setting))                                                                          \
    X(void, StateGetString, (Handle state, uint16_t setting, char* buffer, uint16_t size),       \
      (state, setting, buffer, size), (state, setting, size))                                    \
    X(void, StateSetValue, (Handle state, uint16_t item, int32_t value), (state, item, value),   \
      (state, item, value))                                                                      \
    X(void, StateAddWatch, (Handle state, uint16_t setting, StateChangeProc proc),               \
      (state, setting, proc), (state, setting))                                                  \
    X(void, StateRemoveWatch, (Handle state, uint16_t setting, StateChangeProc proc),            \
      (state, setting, proc), (state, setting))                                                  \
    X(uint16_t, StateReportError, (Handle state, uint16_t messageId), (state, messageId),        \
      (state, messageId))                                                                        \
    X(void, StateEndReport, (Handle state), (state), (state))                                    \
    X(uint16_t, StringLoad, (uint16_t textId, char* buffer, uint16_t size),                      \
      (textId, buffer, size), (textId, size))                                                    \
    X(uint16_t, MessageById,                                                                     \
      (Handle connection, Handle owner, uint16_t messageId, uint16_t style, uint16_t one),       \
      (connection, owner, messageId, style, one), (connection, owner, messageId, style, one))    \
    X(uint16_t, MessageByIdText,                                                                 \
      (Handle connection, Handle owner, uint16_t messageId, uint16_t style, uint16_t one,        \
       const char* text),                                                                        \
      (connection, owner, messageId, style, one, text),                                          \
      (connection, owner, messageId, style, one, Quote(text)))                                   \
    X(uint16_t, MessageByIdCodeText,                                                             \
      (Handle connection, Handle owner, uint16_t messageId, uint16_t style, uint16_t one,        \
       int32_t code, const char* codeText, const char* hostText),                                \
      (connection, owner, messageId, style, one, code, codeText, hostText),                      \
      (connection, owner, messageId, style, one, Hex(code), Quote(codeText), Quote(hostText)))   \
    X(uint16_t, MessageByIdCodeName,                                                             \
      (Handle connection, Handle owner, uint16_t messageId, uint16_t style, uint16_t one,        \
       const char* contextText, int32_t code, const char* codeText),                             \
      (connection, owner, messageId, style, one, contextText, code, codeText),                   \
      (connection, owner, messageId, style, one, Quote(contextText), Hex(code), Quote(codeText)))\
    X(Handle, CmdQueueOpen, (uint16_t zero, Handle connection), (zero, connection),              \
      (zero, connection))                                                                        \
    X(void, CmdQueuePump, (Handle queue, uint16_t one), (queue, one), (queue, one))              \
    X(void, CmdQueuePost,                                                                        \
      (Handle queue, uint16_t command, uint16_t kind, const CommandRecord* record),              \
      (queue, command, kind, record),                                                            \
      (queue, command, kind, record ? record->kind : -1, Quote(record ? record->text : nullptr)))\
    X(Handle, FileCreate, (Handle connection), (connection), (connection))                       \
    X(void, FileSetName, (Handle file, const char* name), (file, name), (file, Quote(name)))     \
    X(void, FileSetTranslate, (Handle file, uint16_t flag), (file, flag), (file, flag))          \
    X(void, FileSetMode, (Handle file, uint16_t mode), (file, mode), (file, mode))               \
    X(void, FileSetOption, (Handle file, uint16_t option), (file, option), (file, option))       \
    X(uint16_t, FileOpen, (Handle file), (file), (file))                                         \
    X(uint16_t, FileOpenRead, (Handle file), (file), (file))                                     \
    X(int16_t, FileRead, (Handle file, void* buffer, int32_t count), (file, buffer, count),      \
      (file, count))                                                                             \
    X(uint16_t, FileWrite, (Handle file, const void* data, int32_t length),                      \
      (file, data, length), (file, Quote(static_cast<const char*>(data), Length(length))))       \
    X(void, FileReportError, (Handle file), (file), (file))                                      \
    X(int32_t, FileGetSize, (Handle file), (file), (file))                                       \
    X(char*, FileLoad, (Handle file), (file), (file))                                            \
    X(void, FileGetName, (Handle file, char* buffer, uint16_t size), (file, buffer, size),       \
      (file))                                                                                    \
    X(void, FileSeek, (Handle file, int32_t position), (file, position), (file, position))       \
    X(int32_t, FileTell, (Handle file), (file), (file))                                          \
    X(void, FileClose, (Handle file), (file), (file))                                            \
    X(void, FileDestroy, (Handle file), (file), (file))                                          \
    X(Handle, FileServiceOpen, (uint16_t zero, Handle connection), (zero, connection),           \
      (zero, connection))                                                                        \
    X(void, FileNameDirectory,                                                                   \
      (Handle context, const char* fileName, char* output, uint16_t size),                       \
      (context, fileName, output, size), (context, Quote(fileName)))                             \
    X(void, FileNameBase, (Handle context, const char* fileName, char* output, uint16_t size),   \
      (context, fileName, output, size), (context, Quote(fileName)))                             \
    X(Handle, ProgressCreate,                                                                    \
      (Handle connection, uint16_t direction, uint16_t countsWanted, uint16_t zero),             \
      (connection, direction, countsWanted, zero), (connection, direction, countsWanted, zero))  \
    X(void, ProgressSetStatus, (Handle dialog, uint16_t status), (dialog, status),               \
      (dialog, status))                                                                          \
    X(void, ProgressDestroy, (Handle dialog), (dialog), (dialog))                                \
    X(void, ProgressSetPcName, (Handle dialog, const char* text), (dialog, text),                \
      (dialog, Quote(text)))                                                                     \
    X(void, ProgressSetHostName, (Handle dialog, const char* text), (dialog, text),              \
      (dialog, Quote(text)))                                                                     \
    X(void, ProgressSetTotal, (Handle dialog, int32_t total, uint16_t unit),                     \
      (dialog, total, unit), (dialog, total, unit))                                              \
    X(void, ProgressSetDone, (Handle dialog, int32_t amount), (dialog, amount),                  \
      (dialog, amount))                                                                          \
    X(void, ProgressHide, (Handle dialog), (dialog), (dialog))                                   \
    X(void, ProgressShow, (Handle dialog), (dialog), (dialog))                                   \
    X(Handle, TextDisplayCreate, (const TextDisplayCreateRecord* record), (record),              \
      (record->owner, record->connection, Quote(record->title)))                                 \
    X(void, TextDisplayDestroy, (Handle display), (display), (display))                          \
    X(void, TextDisplaySetWidth, (Handle display, uint16_t twenty, uint16_t width),              \
      (display, twenty, width), (display, twenty, width))                                        \
    X(void, TextDisplayAppend, (Handle display, const char* text, int32_t length),               \
      (display, text, length), (display, Quote(text, Length(length))))                           \
    X(void, TextDisplayEnd, (Handle display), (display), (display))                              \
    X(void, TextDisplayPause, (Handle display, const char* text), (display, text),               \
      (display, Quote(text)))                                                                    \
    X(void*, MemAlloc, (uint16_t size, uint16_t flag), (size, flag), (size, flag))               \
    X(void, MemFree, (void* block), (block), ())                                                 \
    X(void*, MemRealloc, (void* block, uint16_t newSize), (block, newSize), (newSize))           \
    X(bool, IsWindow, (Handle window), (window), (window))                                       \
    X(Handle, GetLastActivePopup, (Handle window), (window), (window))                           \
    X(int16_t, MessageBox, (Handle owner, const char* text, const char* caption, uint16_t style),\
      (owner, text, caption, style), (owner, Quote(text), Quote(caption), style))
