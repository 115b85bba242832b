// The default services' PC files: plain files of the file system, read and written byte for
// byte (the library converts the data itself).
#pragma once

#include <cstdint>

#include "vxfrpcs/host_services_c.h"
#include "core/message_ids.h"

namespace vxfrpcs::defaulthost {

// Reported for a PC file that cannot be opened, read or written, with what failed, the file's
// name and the system's reason.

using Table = VxfrHostServices;

uint16_t FileCreate(const Table*, uint16_t connection);
void FileSetName(const Table*, uint16_t file, const char* name);
void FileSetTranslate(const Table*, uint16_t file, uint16_t flag);
void FileSetMode(const Table*, uint16_t file, uint16_t mode);
void FileSetOption(const Table*, uint16_t file, uint16_t option);
uint16_t FileOpen(const Table*, uint16_t file);
uint16_t FileOpenRead(const Table*, uint16_t file);
int16_t FileRead(const Table*, uint16_t file, void* buffer, int32_t count);
uint16_t FileWrite(const Table*, uint16_t file, const void* data, int32_t length);
void FileReportError(const Table*, uint16_t file);
int32_t FileGetSize(const Table*, uint16_t file);
char* FileLoad(const Table*, uint16_t file);
void FileGetName(const Table*, uint16_t file, char* buffer, uint16_t size);
void FileSeek(const Table*, uint16_t file, int32_t position);
int32_t FileTell(const Table*, uint16_t file);
void FileClose(const Table*, uint16_t file);
void FileDestroy(const Table*, uint16_t file);
uint16_t FileServiceOpen(const Table*, uint16_t zero, uint16_t connection);
void FileNameDirectory(const Table*, uint16_t context, const char* fileName, char* output,
                       uint16_t size);
void FileNameBase(const Table*, uint16_t context, const char* fileName, char* output,
                  uint16_t size);

}  // namespace vxfrpcs::defaulthost
