// The send's error file: a temporary beside its target, renamed into place at the end.
#include "error_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "interrupt.h"

namespace vxfr {
namespace {

// The file a rename must replace: symbolic links followed, so that a link stays a link.
bool ResolveTarget(const std::string& path, std::string& target, std::string& error) {
    std::error_code ec;
    // The weak form accepts a path whose last part does not exist yet, so a new error file
    // resolves as well as one to be replaced.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    if (ec) {
        error = "cannot write the error file " + path + ": " + ec.message();
        return false;
    }
    if (std::filesystem::is_directory(resolved, ec)) {
        error = "cannot write the error file " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    target = resolved.string();
    return true;
}

// mkstemp makes its file readable by the owner alone, so the final mode is worked out here: that
// of the existing target, or 0666 less the umask, which is 0644 for a umask of 022.
mode_t NewFileMode(const std::string& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
    // The umask can be read only by setting it; the old value is put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ErrorFile::~ErrorFile() {
    std::string ignored;
    // A stream still open means Finish was not called, so the temporary is discarded and the
    // target left alone.
    if (stream_) Finish(false, ignored);
}

bool ErrorFile::Open(const std::string& path, std::string& error) {
    if (!ResolveTarget(path, target_, error)) return false;
    // The temporary shares the target's directory because rename cannot move a file between file
    // systems.
    std::string pattern = std::filesystem::path(target_).parent_path().string() + "/.vxfr-errors-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable, terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0 || (::fchmod(fd, NewFileMode(target_)), (stream_ = ::fdopen(fd, "w")) == nullptr)) {
        error = "cannot write the error file " + path + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.data());
        }
        return false;
    }
    temporary_ = name.data();
    TrackTemporaryFile(temporary_.c_str());
    return true;
}

bool ErrorFile::Finish(bool keep, std::string& error) {
    // fclose writes out the last buffered data, so its failure must keep the incomplete file from
    // replacing the target.
    bool written = std::fclose(stream_) == 0;
    stream_ = nullptr;
    bool placed = keep && written && ::rename(temporary_.c_str(), target_.c_str()) == 0;
    // errno is read before the unlink below can change it.
    if (keep && !placed) error = "cannot put the error file " + target_ + " in place: " + std::strerror(errno);
    if (!placed) ::unlink(temporary_.c_str());
    UntrackTemporaryFile(temporary_.c_str());
    return placed || !keep;
}

}  // namespace vxfr
