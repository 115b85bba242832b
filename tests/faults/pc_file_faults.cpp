// The wrapped file calls. Each counts when armed and is one of the PC file operations: opening
// (mkstemp, fdopen, fopen), reading (fread), writing (fwrite), seeking (fseek), closing (fclose),
// renaming into place (rename). A failed read leaves the stream's error flag set, as the system
// does, through the wrapped ferror.
#include "faults/pc_file_faults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

extern "C" {
int __real_mkstemp(char* pattern);
FILE* __real_fdopen(int fd, const char* mode);
FILE* __real_fopen(const char* path, const char* mode);
size_t __real_fread(void* buffer, size_t size, size_t count, FILE* stream);
size_t __real_fwrite(const void* data, size_t size, size_t count, FILE* stream);
int __real_fseek(FILE* stream, long offset, int whence);
int __real_fclose(FILE* stream);
int __real_ferror(FILE* stream);
int __real_rename(const char* from, const char* to);
}

namespace vxfrpcs::test {

namespace {

// Streams opened while armed: only their calls are PC file operations.
std::set<FILE*>& PcStreams() {
    static std::set<FILE*> streams;
    return streams;
}
std::set<FILE*>& FailedStreams() {
    static std::set<FILE*> streams;
    return streams;
}

// Counts one operation; true when it must fail (errno is then set to `error`).
bool Fails(const char* operation, int error) {
    PcFileFaults& faults = ThePcFileFaults();
    if (!faults.armed) return false;
    faults.operations.push_back(operation);
    if (++faults.count != faults.failAt) return false;
    faults.failed = operation;
    errno = error;
    return true;
}

bool IsPcStream(FILE* stream) { return PcStreams().count(stream) != 0; }

}  // namespace

void PcFileFaults::Arm(int failAtOperation) {
    armed = true;
    count = 0;
    failAt = failAtOperation;
    operations.clear();
    failed.clear();
}

PcFileFaults& ThePcFileFaults() {
    static PcFileFaults faults;
    return faults;
}

}  // namespace vxfrpcs::test

using vxfrpcs::test::FailedStreams;
using vxfrpcs::test::Fails;
using vxfrpcs::test::IsPcStream;
using vxfrpcs::test::PcStreams;

extern "C" {

int __wrap_mkstemp(char* pattern) {
    if (Fails("open (mkstemp)", ENOSPC)) return -1;
    return __real_mkstemp(pattern);
}

FILE* __wrap_fdopen(int fd, const char* mode) {
    if (Fails("open (fdopen)", ENOMEM)) return nullptr;
    FILE* stream = __real_fdopen(fd, mode);
    if (stream && vxfrpcs::test::ThePcFileFaults().armed) PcStreams().insert(stream);
    return stream;
}

FILE* __wrap_fopen(const char* path, const char* mode) {
    if (Fails("open (fopen)", EACCES)) return nullptr;
    FILE* stream = __real_fopen(path, mode);
    if (stream && vxfrpcs::test::ThePcFileFaults().armed) PcStreams().insert(stream);
    return stream;
}

size_t __wrap_fread(void* buffer, size_t size, size_t count, FILE* stream) {
    if (IsPcStream(stream) && Fails("read", EIO)) {
        FailedStreams().insert(stream);
        return 0;
    }
    return __real_fread(buffer, size, count, stream);
}

int __wrap_ferror(FILE* stream) {
    return FailedStreams().count(stream) ? 1 : __real_ferror(stream);
}

size_t __wrap_fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    if (IsPcStream(stream) && Fails("write", ENOSPC)) return 0;
    return __real_fwrite(data, size, count, stream);
}

int __wrap_fseek(FILE* stream, long offset, int whence) {
    if (IsPcStream(stream) && Fails("seek", EIO)) return -1;
    return __real_fseek(stream, offset, whence);
}

// A close that fails still releases the stream, as fclose does; the buffered data it could not
// write is what a full disk loses.
int __wrap_fclose(FILE* stream) {
    bool pc = IsPcStream(stream);
    PcStreams().erase(stream);
    FailedStreams().erase(stream);
    bool fails = pc && Fails("close", ENOSPC);
    int result = __real_fclose(stream);
    if (fails) {
        errno = ENOSPC;
        return EOF;
    }
    return result;
}

int __wrap_rename(const char* from, const char* to) {
    if (Fails("rename", EXDEV)) return -1;
    return __real_rename(from, to);
}

}  // extern "C"
