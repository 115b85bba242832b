// The locale's character set by nl_langinfo, read without leaving the locale changed.
#include "terminal_encoding.h"

#include <clocale>
#include <langinfo.h>
#include <strings.h>

namespace vxfr {

std::string LocaleEncodingName() {
    // Copied because a later setlocale call may overwrite the storage it returned; a null argument
    // only asks.
    std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "")) return {};
    // Copied before the locale is put back, since that change may invalidate the result.
    std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, previous.c_str());
    struct Known {
        const char* codeset;
        const char* name;
    };
    static constexpr Known kKnown[] = {{"UTF-8", "utf-8"},           {"utf8", "utf-8"},
                                       {"ISO-8859-1", "iso-8859-1"}, {"ISO-8859-15", "iso-8859-15"},
                                       {"CP1252", "windows-1252"},   {"CP1250", "windows-1250"}};
    for (const Known& known : kKnown) {
        // Case is ignored, and a character set outside the table gives an empty name.
        if (strcasecmp(codeset.c_str(), known.codeset) == 0) return known.name;
    }
    return {};
}

}  // namespace vxfr
