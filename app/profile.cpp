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

std::string Home(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && *value) return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/" + fallback;
}

// A TOML value as the text a command line would give.
bool ValueText(const toml::node& node, std::string& text) {
    if (auto s = node.value<std::string>()) text = *s;
    else if (node.is_boolean()) text = *node.value<bool>() ? "yes" : "no";
    else if (auto i = node.value<int64_t>()) text = std::to_string(*i);
    else return false;
    return true;
}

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

std::string DefaultProfilePath() {
    if (const char* value = std::getenv("VXFR_PROFILE"); value && *value) return value;
    std::string path = Home("XDG_CONFIG_HOME", ".config") + "/vxfr/profile.toml";
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? path : std::string();
}

std::string DefaultHostDatabase() { return Home("XDG_DATA_HOME", ".local/share") + "/vxfr/host.db"; }

bool LoadProfile(const std::string& path, Profile& profile, std::string& error) {
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        error = "profile " + path + ":" + std::to_string(e.source().begin.line) + ": " +
                std::string(e.description());
        return false;
    }
    profile.path = path;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    auto fromProfile = [&](const std::string& file) {
        return file.empty() || file[0] == '/' ? file : (folder / file).string();
    };
    if (!ReadLimits(root, "profile " + path, profile.limits, error)) return false;
    for (const auto& [key, node] : root) {
        std::string name(key.str());
        if (name == "query-time-limit" || name == "query-memory-limit" || name == "lock-wait-limit") continue;
        if (name == "host-db") {
            auto value = node.value<std::string>();
            if (!value) {
                error = "profile " + path + ": host-db must be a text";
                return false;
            }
            profile.hostDb = fromProfile(*value);
        } else if (name == "host-ccsid") {
            auto value = node.value<int64_t>();
            if (!value || *value < 1 || *value > 65535) {
                error = "profile " + path + ": host-ccsid must be a CCSID number";
                return false;
            }
            profile.hostCcsid = static_cast<int>(*value);
        } else if (name == "forms") {
            auto value = node.value<std::string>();
            if (!value || (*value != "classic" && *value != "vxfr")) {
                error = "profile " + path + ": forms must be \"classic\" (the library's historic text forms) or \"vxfr\"";
                return false;
            }
            profile.classicForms = *value == "classic";
        } else if (name == "defaults" && node.is_table()) {
            if (!ReadAssignments(*node.as_table(), "profile " + path + " [defaults]",
                                 profile.defaults, error, {}))
                return false;
        } else if (name == "systems" && node.is_table()) {
            for (const auto& [systemKey, systemNode] : *node.as_table()) {
                std::string where = "profile " + path + " [systems." + std::string(systemKey.str()) + "]";
                if (!systemNode.is_table()) {
                    error = where + " must be a table";
                    return false;
                }
                const toml::table& table = *systemNode.as_table();
                HostSystemEntry entry;
                entry.engine = table["engine"].value_or(std::string(vxfrpcs::hostdb::FileEngine().name));
                const vxfrpcs::hostdb::EngineKind* engine = vxfrpcs::hostdb::FindEngine(entry.engine);
                if (engine && engine->place == vxfrpcs::hostdb::EnginePlace::DatabaseFile) {
                    entry.database = fromProfile(table["database"].value_or(std::string()));
                }
                entry.conninfo = table["conninfo"].value_or(std::string());
                if (engine && engine->sourceOptions && !ReadOdbcSource(table, where, entry, error)) return false;
                entry.limits = profile.limits;
                if (!ReadLimits(table, where, entry.limits, error)) return false;
                if (const toml::node* ccsid = table.get("ccsid")) {
                    auto value = ccsid->value<int64_t>();
                    if (!value || *value < 1 || *value > 65535) {
                        error = where + ": ccsid must be a CCSID number";
                        return false;
                    }
                    entry.ccsid = static_cast<int>(*value);
                }
                if (!ReadAssignments(table, where, entry.settings, error,
                                     {"engine", "database", "conninfo", "connection", "dialect", "text-length", "ccsid",
                                      "query-time-limit", "query-memory-limit", "lock-wait-limit"}))
                    return false;
                profile.systems[std::string(systemKey.str())] = entry;
            }
        } else if (name == "jobs" && node.is_table()) {
            for (const auto& [jobKey, jobNode] : *node.as_table()) {
                std::string where = "profile " + path + " [jobs." + std::string(jobKey.str()) + "]";
                if (!jobNode.is_table()) {
                    error = where + " must be a table";
                    return false;
                }
                SavedRequest job;
                if (!ReadSavedRequest(*jobNode.as_table(), where, job, error)) return false;
                profile.jobs[std::string(jobKey.str())] = job;
            }
        } else {
            error = "profile " + path + ": unknown entry '" + name +
                    "' (expected host-db, host-ccsid, forms, query-time-limit, query-memory-limit, lock-wait-limit, [defaults], [systems.NAME] or [jobs.NAME])";
            return false;
        }
    }
    return true;
}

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

bool SplitAssignment(const std::string& text, SettingAssignment& assignment, std::string& error) {
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "--set wants NUMBER=VALUE, not '" + text + "'";
        return false;
    }
    assignment = {text.substr(0, equals), text.substr(equals + 1)};
    return true;
}

vxfrpcs::hostdb::EngineConfig EngineConfigOf(const HostSystemEntry& system) {
    return {system.engine, system.database, system.conninfo, system.dialect, static_cast<uint16_t>(system.textLength)};
}

}  // namespace vxfr
