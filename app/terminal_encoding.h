// The encoding the user's locale says the terminal and its text files use, as a PC encoding
// name of setting 213: "utf-8" under a UTF-8 locale, an ISO 8859 or Windows page under one of
// those, empty under the C locale (setting 197's ANSI page then).
#pragma once

#include <string>

namespace vxfr {

std::string LocaleEncodingName();

}  // namespace vxfr
