// The error file of a send: built under a temporary name beside the file it will replace and put
// in place only once the send began on its lines, so a send that stops before leaves an existing
// file as it was, and no file is ever emptied where it stands (a hard link to it keeps its data).
#pragma once

#include <cstdio>
#include <string>

namespace vxfr {

class ErrorFile {
public:
    ErrorFile() = default;
    ~ErrorFile();
    ErrorFile(const ErrorFile&) = delete;
    ErrorFile& operator=(const ErrorFile&) = delete;

    // Creates the temporary for `path` (through its symbolic links); false with a reason.
    bool Open(const std::string& path, std::string& error);
    FILE* Stream() const { return stream_; }
    // Renames the temporary into place (keep) or removes it; false with a reason when it could
    // not be put in place.
    bool Finish(bool keep, std::string& error);

private:
    FILE* stream_ = nullptr;
    std::string target_;
    std::string temporary_;
};

}  // namespace vxfr
