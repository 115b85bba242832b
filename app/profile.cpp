// Reading the TOML profile with toml++, and applying setting assignments in order of precedence.
#include "profile.h"

#include <cstdlib>
#include <filesystem>
#include <toml++/toml.h>

#include "hostdb/engine_table.h"
#include "hostdb/odbc/odbc_dialect.h"
#include "saved_request.h"

namespace vxfr {
namespace {

// Turns a TOML profile into a Profile, and later turns its name and text pairs into settings.
// LoadProfile parses the file, reads the top-level limits, then passes each entry to
// ReadProfileEntry, which hands tables on to the readers for systems, jobs and defaults. The
// settings of systems and defaults are only collected at that stage; ApplyAssignments looks the
// names up, so a misspelt one surfaces there. The readers stop at the first problem with its
// reason in error, and the Profile keeps what was read until then.
std::string Home(const char* variable, const char* fallback) {
    // A variable that is set but empty counts as unset, so the fallback applies.
    if (const char* value = std::getenv(variable); value && *value) return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/" + fallback;
}

// A TOML value as the text a command line would give.
bool ValueText(const toml::node& node, std::string& text) {
    // The order of the tests matters: toml++ also converts a boolean to an integer, so true would
    // come out as 1 if the integer were tried first. A float such as 25.0 passes as 25, while 2.5,
    // a date, an array or a table has no text.
    if (auto s = node.value<std::string>()) text = *s;
    else if (node.is_boolean()) text = *node.value<bool>() ? "yes" : "no";
    else if (auto i = node.value<int64_t>()) text = std::to_string(*i);
    else return false;
    return true;
}

// Appends to out in the order toml++ walks the table, which is by key and not by place in the
// file. Keys in reserved are ones the caller reads itself. Pairs added before a bad value stay in
// out.
bool ReadAssignments(const toml::table& table, const std::string& where,
                     std::vector<SettingAssignment>& out, std::string& error,
                     std::initializer_list<const char*> reserved) {
    for (const auto& [key, node] : table) {
        std::string name(key.str());
        bool skip = false;
        for (const char* r : reserved) skip = skip || name == r;
        if (skip) continue;
        std::string text;
        if (!ValueText(node, text)) {
            error = where + ": " + name + " must be a text, a number or true/false";
            return false;
        }
        out.emplace_back(name, text);
    }
    return true;
}

// A name is tried first, then a setting number. The number must fill the key to its end: 12 is
// looked up, 12x is refused because end stops at the x. The range keeps the 16-bit cast exact;
// 65536 would otherwise become 0.
const SettingDef* Resolve(const std::string& key) {
    if (const SettingDef* def = FindSetting(std::string_view(key))) return def;
    char* end = nullptr;
    long number = std::strtol(key.c_str(), &end, 10);
    if (!key.empty() && end && *end == '\0' && number > 0 && number < 65536)
        return FindSetting(static_cast<uint16_t>(number));
    return nullptr;
}

// An ODBC system's source: its connection string, dialect and text-length.
bool ReadOdbcSource(const toml::table& table, const std::string& where, HostSystemEntry& entry, std::string& error) {
    auto connection = table["connection"].value<std::string>();
    if (!connection || connection->empty()) {
        error = where + ": an odbc system needs connection = \"DSN=...\" or \"Driver=...;...\"";
        return false;
    }
    // Replaces what ReadSystem took from conninfo, so ReadSystem must read that key before it
    // calls this function.
    entry.conninfo = *connection;
    entry.dialect = table["dialect"].value_or(std::string());
    if (!entry.dialect.empty() && !vxfrpcs::hostdb::odbc::DialectNamed(entry.dialect)) {
        error = where + ": dialect must be generic, postgresql, sqlite or ibmi";
        return false;
    }
    if (const toml::node* length = table.get("text-length")) {
        auto value = length->value<int64_t>();
        if (!value || *value < 1 || *value > 4096) {
            error = where + ": text-length must be 1 to 4096";
            return false;
        }
        entry.textLength = static_cast<int>(*value);
    }
    return true;
}

// query-time-limit, query-memory-limit and lock-wait-limit of a table, positive whole numbers.
bool ReadLimits(const toml::table& table, const std::string& where, QueryLimitEntry& limits, std::string& error) {
    for (auto [key, target] : {std::pair<const char*, int64_t*>{"query-time-limit", &limits.timeSeconds},
                               {"query-memory-limit", &limits.memoryMegabytes},
                               {"lock-wait-limit", &limits.lockWaitSeconds}}) {
        const toml::node* node = table.get(key);
        if (!node) continue;
        auto value = node->value<int64_t>();
        if (!value || *value <= 0 || *value > (int64_t{1} << 31)) {
            error = where + ": " + key + " must be a whole number above 0";
            return false;
        }
        *target = *value;
    }
    return true;
}

}  // namespace

// A path from VXFR_PROFILE is returned without looking for the file, so a wrong one fails in
// LoadProfile instead of being passed over. Only the standard place is tested first.
std::string DefaultProfilePath() {
    if (const char* value = std::getenv("VXFR_PROFILE"); value && *value) return value;
    std::string path = Home("XDG_CONFIG_HOME", ".config") + "/vxfr/profile.toml";
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? path : std::string();
}

std::string DefaultHostDatabase() { return Home("XDG_DATA_HOME", ".local/share") + "/vxfr/host.db"; }

namespace {

// Paths of the profile are taken from its folder.
std::string FromProfileFolder(const std::string& path, const std::string& file) {
    // For a profile /etc/vxfr/p.toml, data/a.db becomes /etc/vxfr/data/a.db. An empty value stays
    // empty, so it is not taken for the folder itself.
    return file.empty() || file[0] == '/' ? file : (std::filesystem::path(path).parent_path() / file).string();
}

// Zero is refused because in the stored fields it means that no CCSID was given.
bool ReadCcsid(const toml::node& node, const std::string& where, const char* key, int& ccsid, std::string& error) {
    auto value = node.value<int64_t>();
    if (!value || *value < 1 || *value > 65535) {
        error = where + ": " + key + " must be a CCSID number";
        return false;
    }
    ccsid = static_cast<int>(*value);
    return true;
}

// [systems.NAME]: its engine and place, an ODBC source's options, its limits (the profile's
// unless it sets its own), its CCSID and its settings.
bool ReadSystem(const toml::table& table, const std::string& where, const Profile& profile, HostSystemEntry& entry,
                std::string& error) {
    entry.engine = table["engine"].value_or(std::string(vxfrpcs::hostdb::FileEngine().name));
    // A name that is not found raises no error here: it stays in entry.engine, and only the steps
    // that depend on the engine's description are skipped.
    const vxfrpcs::hostdb::EngineKind* engine = vxfrpcs::hostdb::FindEngine(entry.engine);
    if (engine && engine->place == vxfrpcs::hostdb::EnginePlace::DatabaseFile) {
        entry.database = FromProfileFolder(profile.path, table["database"].value_or(std::string()));
    }
    entry.conninfo = table["conninfo"].value_or(std::string());
    if (engine && engine->sourceOptions && !ReadOdbcSource(table, where, entry, error)) return false;
    // The profile's limits are copied first, so ReadLimits changes just those the system names.
    // With a profile query-time-limit of 600, a system that sets only lock-wait-limit keeps the
    // 600.
    entry.limits = profile.limits;
    if (!ReadLimits(table, where, entry.limits, error)) return false;
    if (const toml::node* ccsid = table.get("ccsid"); ccsid && !ReadCcsid(*ccsid, where, "ccsid", entry.ccsid, error)) {
        return false;
    }
    // The list must hold each key that is read above, in ReadOdbcSource or in ReadLimits; one left
    // out would land in settings and be looked up as a setting name.
    return ReadAssignments(table, where, entry.settings, error,
                           {"engine", "database", "conninfo", "connection", "dialect", "text-length", "ccsid",
                            "query-time-limit", "query-memory-limit", "lock-wait-limit"});
}

// Each entry of [systems] or [jobs], which must be a table, read by `read` under its name.
template <typename Entry, typename Read>
bool ReadNamedTables(const toml::table& tables, const std::string& where, const char* kind,
                     std::map<std::string, Entry>& entries, std::string& error, Read read) {
    for (const auto& [key, node] : tables) {
        const std::string name(key.str());
        const std::string place = where + " [" + kind + "." + name + "]";
        if (!node.is_table()) {
            error = place + " must be a table";
            return false;
        }
        Entry entry;
        if (!read(*node.as_table(), place, entry)) return false;
        // Stored only after a complete read, so a table that fails leaves no half-filled entry in
        // the map.
        entries[name] = entry;
    }
    return true;
}

// One top-level entry of the profile.
bool ReadProfileEntry(const std::string& name, const toml::node& node, Profile& profile, std::string& error) {
    const std::string where = "profile " + profile.path;
    // LoadProfile has read these already; they are let through so that they don't end as unknown
    // entries.
    if (name == "query-time-limit" || name == "query-memory-limit" || name == "lock-wait-limit") return true;
    if (name == "host-db") {
        auto value = node.value<std::string>();
        if (!value) {
            error = where + ": host-db must be a text";
            return false;
        }
        profile.hostDb = FromProfileFolder(profile.path, *value);
        return true;
    }
    if (name == "host-ccsid") return ReadCcsid(node, where, "host-ccsid", profile.hostCcsid, error);
    if (name == "forms") {
        auto value = node.value<std::string>();
        if (!value || (*value != "classic" && *value != "vxfr")) {
            error = where + ": forms must be \"classic\" (the library's historic text forms) or \"vxfr\"";
            return false;
        }
        profile.classicForms = *value == "classic";
        return true;
    }
    // A defaults, systems or jobs that is not a table fails these tests and ends in the unknown
    // entry error below.
    if (name == "defaults" && node.is_table()) {
        return ReadAssignments(*node.as_table(), where + " [defaults]", profile.defaults, error, {});
    }
    if (name == "systems" && node.is_table()) {
        return ReadNamedTables(*node.as_table(), where, "systems", profile.systems, error,
                               [&](const toml::table& table, const std::string& place, HostSystemEntry& entry) {
                                   return ReadSystem(table, place, profile, entry, error);
                               });
    }
    if (name == "jobs" && node.is_table()) {
        return ReadNamedTables(*node.as_table(), where, "jobs", profile.jobs, error,
                               [&](const toml::table& table, const std::string& place, SavedRequest& job) {
                                   return ReadSavedRequest(table, place, job, error);
                               });
    }
    error = where + ": unknown entry '" + name +
            "' (expected host-db, host-ccsid, forms, query-time-limit, query-memory-limit, lock-wait-limit, [defaults], [systems.NAME] or [jobs.NAME])";
    return false;
}

}  // namespace

bool LoadProfile(const std::string& path, Profile& profile, std::string& error) {
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        error = "profile " + path + ":" + std::to_string(e.source().begin.line) + ": " +
                std::string(e.description());
        return false;
    }
    // Needed before the loop, because the entries use it in their messages and to resolve relative
    // paths.
    profile.path = path;
    // Done ahead of the loop because ReadSystem copies profile.limits into each system as its
    // starting values.
    if (!ReadLimits(root, "profile " + path, profile.limits, error)) return false;
    for (const auto& [key, node] : root) {
        if (!ReadProfileEntry(std::string(key.str()), node, profile, error)) return false;
    }
    return true;
}

// Goes through the pairs in order, and those before a bad one stay applied. The source is handed
// on with each value; CheckRawFraming uses a value's source to tell the command line from a
// profile default.
bool ApplyAssignments(const std::vector<SettingAssignment>& assignments, SettingSource source,
                      Settings& settings, std::string& error) {
    for (const auto& [key, value] : assignments) {
        const SettingDef* def = Resolve(key);
        if (!def) {
            error = "unknown setting '" + key + "'";
            return false;
        }
        if (!settings.Assign(*def, value, source, error)) return false;
    }
    return true;
}

// Splits at the first equals sign, so the value may hold more of them: 12=a=b gives 12 and a=b.
// 12= gives an empty value, and =x is refused. Whether the key exists is left to ApplyAssignments.
bool SplitAssignment(const std::string& text, SettingAssignment& assignment, std::string& error) {
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "--set wants NUMBER=VALUE, not '" + text + "'";
        return false;
    }
    assignment = {text.substr(0, equals), text.substr(equals + 1)};
    return true;
}

// The cast loses nothing for an entry read from a profile, since ReadOdbcSource admits at most
// 4096 and the default is 0.
vxfrpcs::hostdb::EngineConfig EngineConfigOf(const HostSystemEntry& system) {
    return {system.engine, system.database, system.conninfo, system.dialect, static_cast<uint16_t>(system.textLength)};
}

}  // namespace vxfr
