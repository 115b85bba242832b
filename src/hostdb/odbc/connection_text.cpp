// Masking the password of an ODBC connection string.
#include "hostdb/odbc/connection_text.h"

#include <cctype>

namespace vxfrpcs::hostdb::odbc {
namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The end of a connection-string value starting at `at`: a {braced} value may hold ';' and
// "}}" stands for a brace.
size_t ValueEnd(const std::string& text, size_t at) {
    // Returns the position just past the closing brace. A brace that is never closed makes the
    // rest of the text the value, so for a password all of it is masked.
    if (at < text.size() && text[at] == '{') {
        for (size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] != '}') continue;
            if (i + 1 < text.size() && text[i + 1] == '}') {
                ++i;
                continue;
            }
            return i + 1;
        }
        return text.size();
    }
    const size_t end = text.find(';', at);
    return end == std::string::npos ? text.size() : end;
}

}  // namespace

// Copies the text pair by pair and changes only the password values: "DSN=x;Pwd={a;b};UID=me"
// becomes "DSN=x;Pwd=****;UID=me".
std::string MaskedConnection(const std::string& connection) {
    std::string shown;
    size_t at = 0;
    while (at < connection.size()) {
        const size_t equals = connection.find('=', at);
        if (equals == std::string::npos) {
            shown += connection.substr(at);
            break;
        }
        std::string key = connection.substr(at, equals - at);
        size_t first = key.find_first_not_of(' ');
        // Blanks before the key and its letter case are ignored for the comparison, while the key
        // is shown as it was written.
        const std::string name = Upper(first == std::string::npos ? "" : key.substr(first));
        const size_t end = ValueEnd(connection, equals + 1);
        shown += key + "=";
        shown += name == "PWD" || name == "PASSWORD" ? "****" : connection.substr(equals + 1, end - equals - 1);
        if (end < connection.size()) shown += ';';
        // Steps over the ';'. After the last value this is one past the end, which ends the loop.
        at = end + 1;
    }
    return shown;
}

}  // namespace vxfrpcs::hostdb::odbc
