// The run's host names, checked with the library's own name syntax.
#include "host_name_check.h"

#include "link/host_names.h"

namespace vxfr {
namespace {

// Checks the names of a run in a fixed order: the system, then the listing pattern or the host
// file, then the reference file of a send. The first name that fails ends the check, and the false
// that Refuse returns becomes the result of CheckHostNames, with the reason in error. Commands
// other than list, receive, show and send pass at once.
constexpr uint16_t kReferenceFile = 151;
constexpr size_t kSamplePatternLength = 34;  // the sample host's pattern field

bool Refuse(const std::string& name, const char* what, std::string& error) {
    error = "'" + name + "' is not a host " + what;
    return false;
}

}  // namespace

bool CheckHostNames(const Invocation& invocation, const Settings& settings, std::string& error) {
    const std::string& command = invocation.command;
    if (command != "list" && command != "receive" && command != "show" && command != "send") return true;
    std::string system = settings.Text(kSystemName);
    if (!system.empty() && !vxfrpcs::IsHostSystemName(system))
        return Refuse(system, "system name (1 to 8 letters, digits or _, the first a letter)", error);
    if (command == "list") {
        // A pattern of 34 characters passes and one of 35 is refused; in other link modes its
        // length is not looked at here.
        if (settings.Number(kLinkMode) == kLinkModeSample && invocation.pattern.size() > kSamplePatternLength)
            return Refuse(invocation.pattern, "name pattern of the sample host (at most 34 characters)", error);
        return true;
    }
    constexpr const char* kNameRule =
        "(each 1 to 10 of A-Z, 0-9, $ # @ _, the first not a digit or _; the library may be *LIBL or *CURLIB, "
        "the member *FIRST or *LAST)";
    std::string hostFile = settings.Text(kHostFileName);
    // An empty host file name is not skipped as an empty system or reference is; it goes through
    // the syntax check too.
    if (!vxfrpcs::IsHostFileReference(hostFile, true))
        return Refuse(hostFile, (std::string("file name LIBRARY/FILE(MEMBER) ") + kNameRule).c_str(), error);
    std::string reference = settings.Text(kReferenceFile);
    if (command == "send" && !reference.empty() && !vxfrpcs::IsHostFileReference(reference, false))
        return Refuse(reference, (std::string("reference file name LIBRARY/FILE ") + kNameRule).c_str(), error);
    return true;
}

}  // namespace vxfr
