// PC files on disk. A file written by a receive is built under a temporary name in its target's
// folder and renamed into place only when the application says the transfer ended well
// (FinishPcFiles); otherwise the temporary is removed and an existing file stays untouched.
// Only a regular file that may be written is replaced so; a symbolic link is written through to
// its file, a FIFO or a device is written in place, and "-" writes to standard output or reads
// standard input.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupt.h"
#include "terminal_host.h"

namespace vxfr {
namespace {

constexpr int32_t kMaxRead = 32767;  // FileRead answers a signed 16-bit count
// A transfer reads or writes a file one record or a 2047-byte window at a time: a large stream
// buffer keeps that from becoming a system call every few records.
constexpr size_t kStreamBuffer = 1 << 16;

void CopyOut(const std::string& text, char* output, uint16_t size) {
    if (!output || size == 0) return;
    size_t n = std::min<size_t>(text.size(), size - 1u);
    std::memcpy(output, text.data(), n);
    output[n] = '\0';
}

std::string DirectoryOf(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string AbsoluteName(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return name;
    return std::string(cwd) + "/" + name;
}

// Where a receive writes `name`: through symbolic links to the file they name, so the link
// stays; a dangling link names the file it would create.
std::string ResolveTarget(const std::string& name) {
    std::string path = name;
    for (int depth = 0; depth < 40; ++depth) {
        char target[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return path;
        target[n] = '\0';
        path = target[0] == '/' ? std::string(target) : DirectoryOf(path) + target;
    }
    return path;
}

// The shell's > would not write a regular file without a write permission bit, not even as
// root; replacing it by a renamed temporary would bypass that.
bool MayReplace(const struct stat& info, const std::string& path) {
    if ((info.st_mode & 0222) == 0) return false;
    return ::access(path.c_str(), W_OK) == 0;
}

mode_t NewFileMode(const std::string& finalPath) {
    struct stat existing {};
    if (::stat(finalPath.c_str(), &existing) == 0) return existing.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

PcFile* TerminalHost::FindFile(Handle file) {
    auto it = files_.find(file);
    return it == files_.end() ? nullptr : &it->second;
}

void TerminalHost::FileFailed(PcFile& file, const char* what) {
    file.lastError = std::string(what) + " '" + file.name + "': " + std::strerror(errno);
}

Handle TerminalHost::FileCreate(Handle) {
    Handle handle = nextFile_++;
    if (nextFile_ == 0) nextFile_ = 1;
    files_[handle] = PcFile{};
    return handle;
}

void TerminalHost::FileSetName(Handle file, const char* name) {
    if (PcFile* f = FindFile(file)) f->name = name ? name : "";
}

uint16_t TerminalHost::FileOpen(Handle file) {
    PcFile* f = FindFile(file);
    if (!f || f->stream) return 0;
    if (f->name == "-") {
        f->stream = options_.out;
        f->standardStream = true;
        f->writing = true;
        f->fullName = "-";
        return 1;
    }
    // The receive callers stop without a word when the open fails, so the failure is told here.
    f->targetPath = ResolveTarget(f->name);
    struct stat existing {};
    bool exists = !f->name.empty() && ::stat(f->targetPath.c_str(), &existing) == 0;
    // Links that lead back to themselves name no file: replacing the last one would break them.
    if (!exists && !f->name.empty() && errno == ELOOP) {
        FileFailed(*f, "cannot write");
        FileReportError(file);
        return 0;
    }
    if (exists) {
        if (S_ISDIR(existing.st_mode) || (S_ISREG(existing.st_mode) && !MayReplace(existing, f->targetPath))) {
            errno = S_ISDIR(existing.st_mode) ? EISDIR : EACCES;
            FileFailed(*f, "cannot write");
            FileReportError(file);
            return 0;
        }
        if (!S_ISREG(existing.st_mode)) {
            // A FIFO or a device cannot be replaced by a renamed file: it is written in place.
            f->stream = std::fopen(f->targetPath.c_str(), "wb");
            if (!f->stream) {
                FileFailed(*f, "cannot write");
                FileReportError(file);
                return 0;
            }
            f->writing = true;
            f->fullName = AbsoluteName(f->name);
            return 1;
        }
    }
    std::string temp = DirectoryOf(f->targetPath) + ".vxfr-XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    int fd = f->name.empty() ? (errno = ENOENT, -1) : ::mkstemp(pattern.data());
    if (fd < 0) {
        FileFailed(*f, "cannot write");
        FileReportError(file);
        return 0;
    }
    ::fchmod(fd, NewFileMode(f->targetPath));
    f->stream = ::fdopen(fd, "wb");
    if (!f->stream) {
        ::close(fd);
        ::unlink(pattern.data());
        FileFailed(*f, "cannot write");
        FileReportError(file);
        return 0;
    }
    std::setvbuf(f->stream, nullptr, _IOFBF, kStreamBuffer);
    f->tempPath = pattern.data();
    TrackTemporaryFile(f->tempPath.c_str());
    f->writing = true;
    f->fullName = AbsoluteName(f->name);
    return 1;
}

uint16_t TerminalHost::FileOpenRead(Handle file) {
    PcFile* f = FindFile(file);
    if (!f || f->stream) return 0;
    if (f->name == "-") {
        f->stream = stdin;
        f->standardStream = true;
        f->writing = false;
        f->fullName = "-";
        return 1;
    }
    struct stat info {};
    f->stream = f->name.empty() ? (errno = ENOENT, nullptr) : std::fopen(f->name.c_str(), "rb");
    if (f->stream && (::fstat(::fileno(f->stream), &info) != 0 || S_ISDIR(info.st_mode))) {
        std::fclose(f->stream);
        f->stream = nullptr;
        errno = EISDIR;
    }
    if (!f->stream) {
        // The caller stops without a message of its own.
        FileFailed(*f, "cannot read");
        FileReportError(file);
        return 0;
    }
    std::setvbuf(f->stream, nullptr, _IOFBF, kStreamBuffer);
    f->writing = false;
    f->fullName = AbsoluteName(f->name);
    return 1;
}

int16_t TerminalHost::FileRead(Handle file, void* buffer, int32_t count) {
    PcFile* f = FindFile(file);
    if (!f || !f->stream || f->writing || !buffer || count <= 0) return 0;
    size_t n = std::fread(buffer, 1, static_cast<size_t>(std::min(count, kMaxRead)), f->stream);
    if (n == 0 && std::ferror(f->stream)) {
        FileFailed(*f, "cannot read");
        return -1;
    }
    return static_cast<int16_t>(n);
}

uint16_t TerminalHost::FileWrite(Handle file, const void* data, int32_t length) {
    PcFile* f = FindFile(file);
    if (!f || !f->stream || !f->writing || length < 0) return 0;
    if (length == 0) return 1;
    std::string_view bytes(static_cast<const char*>(data), static_cast<size_t>(length));
    std::string shown;
    if (f->standardStream && options_.stdoutIsTerminal) {
        // Read on the screen, not by a program: the terminal must not obey the data.
        shown = VisibleText(bytes, options_.highControls, true);
        bytes = shown;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), f->stream) != bytes.size()) {
        FileFailed(*f, "cannot write");
        return 0;
    }
    return 1;
}

void TerminalHost::FileReportError(Handle file) {
    PcFile* f = FindFile(file);
    ++outcome_.fileErrors;
    std::string what = f && !f->lastError.empty() ? f->lastError : "a PC file operation failed";
    PrintLine("vxfr: " + what);
}

int32_t TerminalHost::FileGetSize(Handle file) {
    PcFile* f = FindFile(file);
    if (!f) return 0;
    struct stat info {};
    int ok = f->stream ? ::fstat(::fileno(f->stream), &info) : ::stat(f->name.c_str(), &info);
    if (ok != 0 || info.st_size > INT32_MAX) return 0;
    return static_cast<int32_t>(info.st_size);
}

char* TerminalHost::FileLoad(Handle file) {
    PcFile* f = FindFile(file);
    if (!f) return nullptr;
    FILE* stream = std::fopen(f->name.c_str(), "rb");
    if (!stream) {
        FileFailed(*f, "cannot read");
        return nullptr;
    }
    std::string contents;
    char chunk[8192];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) contents.append(chunk, n);
    bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed) {
        FileFailed(*f, "cannot read");
        return nullptr;
    }
    f->fullName = AbsoluteName(f->name);
    // One byte more, zero: the caller ends the text at its size.
    char* block = static_cast<char*>(std::calloc(contents.size() + 1, 1));
    if (block) std::memcpy(block, contents.data(), contents.size());
    return block;
}

void TerminalHost::FileGetName(Handle file, char* buffer, uint16_t size) {
    PcFile* f = FindFile(file);
    CopyOut(f ? (f->fullName.empty() ? AbsoluteName(f->name) : f->fullName) : "", buffer, size);
}

void TerminalHost::FileSeek(Handle file, int32_t position) {
    PcFile* f = FindFile(file);
    if (f && f->stream && !f->standardStream) std::fseek(f->stream, position, SEEK_SET);
}

int32_t TerminalHost::FileTell(Handle file) {
    PcFile* f = FindFile(file);
    if (!f || !f->stream || f->standardStream) return 0;
    long position = std::ftell(f->stream);
    return position < 0 || position > INT32_MAX ? 0 : static_cast<int32_t>(position);
}

void TerminalHost::FileClose(Handle file) {
    PcFile* f = FindFile(file);
    if (!f || !f->stream) return;
    if (f->standardStream) {
        if (std::fflush(f->stream) != 0) {
            FileFailed(*f, "cannot write");
            FileReportError(file);
        }
    } else {
        // A write error can surface only at the close; it must not pass for a whole file.
        if (std::fclose(f->stream) != 0 && f->writing) {
            FileFailed(*f, "cannot write");
            FileReportError(file);
        }
        if (f->writing && !f->tempPath.empty()) pending_.push_back({f->tempPath, f->targetPath});
    }
    f->stream = nullptr;
    f->standardStream = false;
    f->tempPath.clear();
}

void TerminalHost::FileDestroy(Handle file) {
    FileClose(file);
    files_.erase(file);
}

void TerminalHost::FinishPcFiles(bool keep) {
    // In the order they were closed: the description file before the data it describes. After a
    // failed rename the rest stay as they were; the data file is never put in place then.
    for (const PendingFile& file : pending_) {
        if (keep && ::rename(file.tempPath.c_str(), file.finalPath.c_str()) != 0) {
            ++outcome_.fileErrors;
            PrintLine("vxfr: cannot put '" + file.finalPath + "' in place: " + std::strerror(errno));
            ::unlink(file.tempPath.c_str());
            keep = false;
        } else if (!keep) {
            ::unlink(file.tempPath.c_str());
        }
        UntrackTemporaryFile(file.tempPath.c_str());
    }
    pending_.clear();
}

void TerminalHost::ReportFailure(const std::string& text) {
    ++outcome_.fileErrors;
    PrintLine("vxfr: " + text);
}

std::string TerminalHost::PendingTemporary(const std::string& finalPath) const {
    for (const PendingFile& file : pending_)
        if (file.finalPath == finalPath) return file.tempPath;
    return {};
}

Handle TerminalHost::FileServiceOpen(uint16_t, Handle) { return 1; }

}  // namespace vxfr
