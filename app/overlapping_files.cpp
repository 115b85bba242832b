// Which written file would overwrite a read one: same inode when both exist, the same resolved
// name when the written one does not exist yet.
#include "overlapping_files.h"

#include <filesystem>
#include <vector>

namespace vxfr {
namespace {

namespace fs = std::filesystem;

struct NamedFile {
    std::string role;
    std::string path;
    bool written;
};

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty() || a == "-" || b == "-") return false;
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    fs::path left = fs::weakly_canonical(a, ec);
    if (ec) return false;
    fs::path right = fs::weakly_canonical(b, ec);
    return !ec && left == right;
}

// As the library names a description file: a bare name lies beside the PC file, and "*.EXT"
// is the PC file's name with that extension.
std::string DescriptionPath(const std::string& pcFile, const std::string& given) {
    if (given.empty() || given.find_first_of("\\/:") != std::string::npos) return given;
    fs::path pc(pcFile);
    if (given.rfind("*.", 0) == 0) return (pc.parent_path() / pc.stem()).string() + given.substr(1, 4);
    return (pc.parent_path() / given).string();
}

// Every file of the run: the host database it keeps, the PC file and description file a send
// reads or a receive writes, and the error file and saved request.
std::vector<NamedFile> FilesOfTheRun(const Invocation& invocation, const Settings& settings,
                                     const std::string& hostDb) {
    std::vector<NamedFile> files = {{"the host database", hostDb, false},
                                    {"the error file", invocation.errorsFile, true},
                                    {"the saved request", invocation.saveFile, true}};
    if (invocation.command != "send" && invocation.command != "receive") return files;
    bool receive = invocation.command == "receive";
    files.push_back({"the PC file", invocation.pcFile, receive});
    uint16_t uses = receive ? kReceiveWritesFdf : kSendUsesFdf;
    uint16_t name = receive ? kReceiveFdfName : kSendFdfName;
    if (settings.Number(uses) == 1)
        files.push_back({"the description file", DescriptionPath(invocation.pcFile, settings.Text(name)), receive});
    return files;
}

}  // namespace

bool RefuseOverlappingFiles(const Invocation& invocation, const Settings& settings,
                            const std::string& hostDb, std::string& error) {
    std::vector<NamedFile> files = FilesOfTheRun(invocation, settings, hostDb);
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            const NamedFile& a = files[i];
            const NamedFile& b = files[j];
            if ((!a.written && !b.written) || !SameFile(a.path, b.path)) continue;
            error = a.role + " " + a.path + " and " + b.role + " " + b.path +
                    " are the same file: writing one would destroy the other; name another file";
            return false;
        }
    }
    return true;
}

}  // namespace vxfr
