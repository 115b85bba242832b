// vxfr list: host files, or the fields of a file, one name a line, through the listing exports.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "visible_text.h"

namespace vxfr {
namespace {
constexpr uint16_t kName = 0;
constexpr uint16_t kEnd = 2;
constexpr uint16_t kKindFields = 2;
}  // namespace

int RunList(Session& session, const Invocation& invocation) {
    HostFileNameRecord record;
    std::memset(&record, 0, sizeof record);
    record.kind = invocation.fields ? kKindFields : 0;
    session.Host().BeginTransfer();
    uint16_t result = PCSGETFIRSTHOSTFILENAME(session.Client(), invocation.pattern.c_str(), &record);
    while (result == kName) {
        // A name is stored only when the host gave one; an empty one is not a name.
        // Field names come padded with blanks to their fixed width.
        std::string name(record.name, strnlen(record.name, sizeof record.name));
        name.erase(name.find_last_not_of(' ') + 1);
        // A table the host did not create may be named with any characters.
        if (!name.empty()) std::printf("%s\n", VisibleText(name, HighControlsOfLocale()).c_str());
        record.name[0] = '\0';
        result = PCSGETNEXTHOSTFILENAME(session.Client(), &record);
    }
    std::fflush(stdout);
    if (result != kEnd) return std::max(session.ExitStatus(), kExitError);
    return session.ExitStatus();
}

}  // namespace vxfr
