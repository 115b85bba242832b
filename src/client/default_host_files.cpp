// The default services' PC files. A file object is found by its handle under the state's lock;
// its stream is used only by the thread of the transfer that made it. A written file is built
// under a temporary name in its folder and put in place when the transfer's PC file closes after
// the transfer ran to its end; otherwise it is removed and what the name held stays as it was.
// A symbolic link, a FIFO or a device is written in place.
#include "client/default_host_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "client/client_registry.h"
#include "client/default_host_state.h"
#include "link/report.h"
#include "platform/temporary_file.h"

namespace vxfrpcs::defaulthost {
namespace {

constexpr int32_t kMaxRead = 32767;  // FileRead answers a signed 16-bit count

struct PcFile {
    uint16_t connection = 0;
    std::string name;
    FILE* stream = nullptr;
    bool writing = false;
    std::string tempPath;  // a written file until it is put in place
    std::string lastError;
};

struct Written {
    std::string tempPath;
    std::string finalPath;
};

struct Files {
    std::map<uint16_t, PcFile> open;
    uint16_t next = 1;
    std::map<uint16_t, std::vector<Written>> closedByConnection;  // waiting for the transfer's end
};

Files& TheFiles() {
    static Files files;
    return files;
}

PcFile* Find(uint16_t file) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    auto found = TheFiles().open.find(file);
    return found == TheFiles().open.end() ? nullptr : &found->second;
}

void CopyOut(const std::string& text, char* output, uint16_t size) {
    if (output == nullptr || size == 0) return;
    size_t n = std::min<size_t>(text.size(), size - 1u);
    std::memcpy(output, text.data(), n);
    output[n] = '\0';
}

void Failed(PcFile& file, const char* what) {
    file.lastError = std::string(what) + " '" + file.name + "': " + std::strerror(errno);
}

uint16_t Open(uint16_t handle, const char* mode, bool writing) {
    PcFile* file = Find(handle);
    if (file == nullptr || file->stream != nullptr) return 0;
    if (file->name.empty()) {
        errno = ENOENT;
    } else {
        file->stream = writing && IsReplaceable(file->name) ? OpenTemporaryBeside(file->name, file->tempPath)
                                                            : std::fopen(file->name.c_str(), mode);
    }
    if (file->stream == nullptr) {
        // The library stops without a message of its own when an open fails.
        Failed(*file, writing ? "cannot write" : "cannot read");
        FileReportError(nullptr, handle);
        return 0;
    }
    file->writing = writing;
    return 1;
}

}  // namespace

uint16_t FileCreate(const Table*, uint16_t connection) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    Files& files = TheFiles();
    while (files.next == 0 || files.open.count(files.next) != 0) ++files.next;
    uint16_t handle = files.next++;
    files.open[handle].connection = connection;
    return handle;
}

void FileSetName(const Table*, uint16_t file, const char* name) {
    if (PcFile* f = Find(file)) f->name = name ? name : "";
}

// The library converts the data itself: translation, mode and option change nothing here.
void FileSetTranslate(const Table*, uint16_t, uint16_t) {}
void FileSetMode(const Table*, uint16_t, uint16_t) {}
void FileSetOption(const Table*, uint16_t, uint16_t) {}

uint16_t FileOpen(const Table*, uint16_t file) { return Open(file, "wb", true); }
uint16_t FileOpenRead(const Table*, uint16_t file) { return Open(file, "rb", false); }

int16_t FileRead(const Table*, uint16_t file, void* buffer, int32_t count) {
    PcFile* f = Find(file);
    if (f == nullptr || f->stream == nullptr || f->writing || buffer == nullptr || count <= 0) return 0;
    size_t n = std::fread(buffer, 1, static_cast<size_t>(std::min(count, kMaxRead)), f->stream);
    if (n == 0 && std::ferror(f->stream)) {
        Failed(*f, "cannot read");
        return -1;
    }
    return static_cast<int16_t>(n);
}

uint16_t FileWrite(const Table*, uint16_t file, const void* data, int32_t length) {
    PcFile* f = Find(file);
    if (f == nullptr || f->stream == nullptr || !f->writing || length < 0) return 0;
    if (length == 0) return 1;
    if (std::fwrite(data, 1, static_cast<size_t>(length), f->stream) != static_cast<size_t>(length)) {
        Failed(*f, "cannot write");
        return 0;
    }
    return 1;
}

void FileReportError(const Table*, uint16_t file) {
    PcFile* f = Find(file);
    if (f == nullptr) return;
    ShowMessage(f->connection, kMessagePcFileFailed, kMessageStyle,
                f->lastError.empty() ? "a PC file operation failed '" + f->name + "'" : f->lastError);
}

int32_t FileGetSize(const Table*, uint16_t file) {
    PcFile* f = Find(file);
    if (f == nullptr) return 0;
    FILE* stream = f->stream ? f->stream : std::fopen(f->name.c_str(), "rb");
    if (stream == nullptr) return 0;
    long at = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    long size = std::ftell(stream);
    if (stream == f->stream) {
        std::fseek(stream, at, SEEK_SET);
    } else {
        std::fclose(stream);
    }
    return size < 0 || size > INT32_MAX ? 0 : static_cast<int32_t>(size);
}

char* FileLoad(const Table*, uint16_t file) {
    PcFile* f = Find(file);
    if (f == nullptr) return nullptr;
    FILE* stream = std::fopen(f->name.c_str(), "rb");
    if (stream == nullptr) {
        Failed(*f, "cannot read");
        return nullptr;
    }
    std::string contents;
    char chunk[8192];
    for (size_t n = 0; (n = std::fread(chunk, 1, sizeof chunk, stream)) > 0;) contents.append(chunk, n);
    bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed) {
        Failed(*f, "cannot read");
        return nullptr;
    }
    // One byte more, zero: the caller ends the text at its size. MemFree releases it.
    char* block = static_cast<char*>(std::calloc(contents.size() + 1, 1));
    if (block) std::memcpy(block, contents.data(), contents.size());
    return block;
}

void FileGetName(const Table*, uint16_t file, char* buffer, uint16_t size) {
    PcFile* f = Find(file);
    std::string name = f ? f->name : "";
    if (!name.empty() && name[0] != '/') {
        char folder[PATH_MAX];
        if (::realpath(".", folder) != nullptr) name = std::string(folder) + "/" + name;
    }
    CopyOut(name, buffer, size);
}

void FileSeek(const Table*, uint16_t file, int32_t position) {
    PcFile* f = Find(file);
    if (f && f->stream) std::fseek(f->stream, position, SEEK_SET);
}

int32_t FileTell(const Table*, uint16_t file) {
    PcFile* f = Find(file);
    if (f == nullptr || f->stream == nullptr) return 0;
    long position = std::ftell(f->stream);
    return position < 0 || position > INT32_MAX ? 0 : static_cast<int32_t>(position);
}

// The transfer's own PC file closes last: then every file it wrote is put in place, or removed
// when the transfer did not run to its end (or a file could not be written whole).
void SettleWrittenFiles(uint16_t connection, uint16_t file, bool whole) {
    std::vector<Written> written;
    bool keep = false;
    {
        std::lock_guard<std::mutex> hold(TheState().lock);
        const TransferClient* client = FindClient(connection);
        if (client == nullptr || client->hPcFile != file) return;
        written.swap(TheFiles().closedByConnection[connection]);
        keep = whole && client->transferCompleted != 0 && client->cancelRequested == 0;
    }
    for (const Written& entry : written) {
        if (keep && std::rename(entry.tempPath.c_str(), entry.finalPath.c_str()) == 0) continue;
        std::remove(entry.tempPath.c_str());
    }
}

void FileClose(const Table*, uint16_t file) {
    PcFile* f = Find(file);
    if (f == nullptr || f->stream == nullptr) return;
    // A write error can surface only at the close; it must not pass for a whole file.
    bool whole = std::fclose(f->stream) == 0 || !f->writing;
    if (!whole) {
        Failed(*f, "cannot write");
        FileReportError(nullptr, file);
    }
    f->stream = nullptr;
    if (f->tempPath.empty()) return;
    {
        std::lock_guard<std::mutex> hold(TheState().lock);
        TheFiles().closedByConnection[f->connection].push_back({f->tempPath, f->name});
    }
    f->tempPath.clear();
    SettleWrittenFiles(f->connection, file, whole);
}

void FileDestroy(const Table* table, uint16_t file) {
    FileClose(table, file);
    std::lock_guard<std::mutex> hold(TheState().lock);
    TheFiles().open.erase(file);
}

uint16_t FileServiceOpen(const Table*, uint16_t, uint16_t connection) { return connection; }

void FileNameDirectory(const Table*, uint16_t, const char* fileName, char* output, uint16_t size) {
    std::string name = fileName ? fileName : "";
    size_t slash = name.rfind('/');
    CopyOut(slash == std::string::npos ? std::string() : name.substr(0, slash + 1), output, size);
}

void FileNameBase(const Table*, uint16_t, const char* fileName, char* output, uint16_t size) {
    std::string name = fileName ? fileName : "";
    if (size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    CopyOut(name, output, size);
}

}  // namespace vxfrpcs::defaulthost
