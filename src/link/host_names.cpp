// The host's name syntax on the library's side of the link.
#include "link/host_names.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "core/host.h"
#include "link/report.h"
#include "vxfrpcs/settings.h"

namespace vxfrpcs {
namespace {

// Tests names by length and character without changing them, and stops a transfer whose names
// fail. A file reference is taken apart from the outside in: the member is cut off the end, then
// the library off the front, and what remains must be an object name. CheckSystemName and
// CheckTransferNames apply these tests to the client's setting and file names, and report the
// first refusal before returning 0.
constexpr size_t kObjectNameLength = 10;
constexpr size_t kSystemNameLength = 8;

bool IsSpecial(char c) { return c == '$' || c == '#' || c == '@'; }

// IBM i's object names: A-Z, 0-9, $ # @ _, the first not a digit or '_' (either case here).
bool IsObjectName(std::string_view name) {
    if (name.empty() || name.size() > kObjectNameLength) return false;
    if (!std::isalpha(static_cast<unsigned char>(name[0])) && !IsSpecial(name[0])) return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // What isalnum accepts depends on the C locale, so bytes from 0x80 up are refused first.
        // The loop starts at the first character again, which extends this limit to it.
        if (u >= 0x80 || !(std::isalnum(u) || c == '_' || IsSpecial(c))) return false;
    }
    return true;
}

// A system name in the SYSTEM clause: letters, digits and '_', the first a letter.
bool IsSystemName(std::string_view name) {
    if (name.empty() || name.size() > kSystemNameLength) return false;
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 || !(std::isalnum(u) || c == '_')) return false;
    }
    return true;
}

// Only `text` is folded to upper case, so `values` must be given in upper case. The whole text has
// to match: "*first" is "*FIRST", "*FIR" is not.
bool IsSpecialValue(std::string_view text, std::initializer_list<std::string_view> values) {
    for (std::string_view value : values) {
        if (text.size() != value.size()) continue;
        size_t i = 0;
        while (i < text.size() && std::toupper(static_cast<unsigned char>(text[i])) == value[i]) ++i;
        if (i == text.size()) return true;
    }
    return false;
}

}  // namespace

bool IsHostObjectName(std::string_view name) { return IsObjectName(name); }

bool IsHostFileReference(std::string_view text, bool memberAllowed) {
    if (size_t open = text.find('('); open != std::string_view::npos) {
        if (!memberAllowed || text.back() != ')') return false;
        // For "LIB/FILE(MBR)" the parenthesis is at 8 of 13 characters, so the member is 13 - 8 -
        // 2 = 3 long. The closing parenthesis tested above keeps this from going below zero.
        std::string_view member = text.substr(open + 1, text.size() - open - 2);
        if (!IsHostObjectName(member) && !IsSpecialValue(member, {"*FIRST", "*LAST"})) return false;
        text = text.substr(0, open);
    }
    // Only the first slash splits. In "A/B/C" the rest is "B/C", which fails as an object name.
    if (size_t slash = text.find('/'); slash != std::string_view::npos) {
        std::string_view library = text.substr(0, slash);
        if (!IsHostObjectName(library) && !IsSpecialValue(library, {"*LIBL", "*CURLIB"})) return false;
        text = text.substr(slash + 1);
    }
    return IsHostObjectName(text);
}

// A name of blanks only ends up empty and is refused.
bool IsHostSystemName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return IsSystemName(name);
}

uint16_t CheckSystemName(TransferClient& client) {
    char name[sizeof client.systemClause] = {};
    Host().StateGetString(client.hState, VXFR_SETTING_SYSTEM, name, sizeof name);
    if (name[0] == '\0' || IsHostSystemName(name)) return 1;
    ReportMessageText(client, kMessageNotHostName, client.hwndFrame, name);
    return 0;
}

uint16_t CheckTransferNames(TransferClient& client, bool send) {
    if (!CheckSystemName(client)) return 0;
    const char* refused = nullptr;
    if (!IsHostFileReference(client.hostFileName, true)) {
        refused = client.hostFileName;
    } else if (send && client.referenceFile[0] != '\0' && !IsHostFileReference(client.referenceFile, false)) {
        refused = client.referenceFile;
    }
    if (!refused) return 1;
    ReportMessageText(client, kMessageNotHostName, client.hwndFrame, refused);
    return 0;
}

}  // namespace vxfrpcs
