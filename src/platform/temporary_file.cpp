// Temporary files through mkstemp: a name no other process can take, in the target's folder so
// that the rename into place stays on one file system.
#include "platform/temporary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vxfrpcs {

FILE* OpenTemporaryBeside(const std::string& name, std::string& tempPath) {
    size_t slash = name.rfind('/');
    std::string pattern = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + ".vxfrpcs-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    int fd = ::mkstemp(path.data());
    if (fd < 0) return nullptr;
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        ::close(fd);
        ::unlink(path.data());
        return nullptr;
    }
    tempPath = path.data();
    return stream;
}

bool IsReplaceable(const std::string& name) {
    struct stat info {};
    return ::lstat(name.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

}  // namespace vxfrpcs
