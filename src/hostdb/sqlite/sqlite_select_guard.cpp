// The authorizer under which SQLite prepares a select, and what is checked of the prepared
// statement that the authorizer cannot see.
#include "hostdb/sqlite/sqlite_select_guard.h"

#include <cctype>
#include <cstring>
#include <set>

namespace vxfrpcs::hostdb {
namespace {

// Compiles a select under an authorizer that lets it read only the given tables, and hands back
// either the statement or a refusal. PrepareGuardedSelect keeps a Guard on its stack and installs
// Authorize with it just for the prepare call. SQLite calls Authorize as it compiles, and the
// reason for a denial travels back in the Guard. A text that compiles must still pass the checks
// for emptiness, trailing text, writing and parameters.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

struct Guard {
    const std::map<std::string, std::string>* tables = nullptr;
    std::string denied;
};

int Authorize(void* data, int action, const char* first, const char* second, const char* database,
              const char*) {
    Guard& guard = *static_cast<Guard*>(data);
    // The first reason is kept and later denials do not replace it; SQLITE_DENY makes the whole
    // prepare fail.
    auto deny = [&](std::string what) {
        if (guard.denied.empty()) guard.denied = std::move(what);
        return SQLITE_DENY;
    };
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ:
            // A count of a whole record table is authorized without a schema name; only "main"
            // holds tables (nothing can be attached and a select creates nothing).
            if (first && (!database || std::strcmp(database, "main") == 0) && guard.tables->count(first)) return SQLITE_OK;
            return deny(std::string("reading ") + (first ? first : "a table") + " is not allowed");
        case SQLITE_FUNCTION: {
            static const std::set<std::string> kDenied = {"LOAD_EXTENSION", "READFILE", "WRITEFILE",
                                                          "EDIT", "FTS3_TOKENIZER"};
            // SQLite passes a function's name in `second`. It is compared in upper case because
            // SQL function names ignore case: load_extension matches LOAD_EXTENSION.
            if (second && kDenied.count(Upper(second))) return deny(std::string("function ") + second + " is not allowed");
            return SQLITE_OK;
        }
        case SQLITE_PRAGMA: return deny("PRAGMA is not allowed");
        case SQLITE_ATTACH:
        case SQLITE_DETACH: return deny("ATTACH and DETACH are not allowed");
        default: return deny("only reading is allowed");
    }
}

}  // namespace

HostError PrepareGuardedSelect(sqlite3* db, const std::string& sql,
                               const std::map<std::string, std::string>& tables,
                               sqlite3_stmt** statement) {
    *statement = nullptr;
    Guard guard;
    guard.tables = &tables;
    sqlite3_set_authorizer(db, Authorize, &guard);
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), 0, statement, &tail);
    // Must come off before returning: `guard` dies with this call, and the connection would keep a
    // pointer to it.
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Copied before the finalize, since a later call on the connection may overwrite its
        // message.
        std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(*statement);
        *statement = nullptr;
        if (!guard.denied.empty() || (rc & 0xFF) == SQLITE_AUTH) {
            return Refuse(kHostNotAllowed, "The query may read host files only: " +
                                               (guard.denied.empty() ? message : guard.denied) + ".");
        }
        // The prefix is 16 characters long, so "no such column: QTY" yields the field name QTY.
        if (message.rfind("no such column: ", 0) == 0) {
            return Refuse(kHostNoField, "Field " + message.substr(16) + " is not in the file.");
        }
        return Refuse(kHostMalformed, "The query is not valid: " + message + ".");
    }
    auto refuse = [&](uint16_t code, const char* text) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
        return Refuse(code, text);
    };
    // Blank text or a lone comment compiles without error to a null statement.
    if (!*statement) return Refuse(kHostMalformed, "The query is empty.");
    // `tail` points just past the first statement: "SELECT 1; " passes, while "SELECT 1; SELECT 2"
    // is refused, as is a comment after the semicolon.
    for (; tail && *tail; ++tail) {
        if (!std::isspace(static_cast<unsigned char>(*tail))) return refuse(kHostNotAllowed, "The query must be one statement.");
    }
    if (!sqlite3_stmt_readonly(*statement)) return refuse(kHostNotAllowed, "The query may only read.");
    // Left unbound, a parameter would silently count as NULL.
    if (sqlite3_bind_parameter_count(*statement) != 0) return refuse(kHostMalformed, "The query may not hold parameters.");
    return {};
}

}  // namespace vxfrpcs::hostdb
