// An ODBC connection string as it may be shown (messages, vxfr settings): free of the ODBC
// headers, so that vxfr can show a system's connection without them.
#pragma once

#include <string>

namespace vxfrpcs::hostdb::odbc {

// The connection string with the values of PWD and PASSWORD replaced by ****.
std::string MaskedConnection(const std::string& connection);

}  // namespace vxfrpcs::hostdb::odbc
