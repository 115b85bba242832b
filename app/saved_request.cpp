// Writing and reading saved transfer requests with toml++.
#include "saved_request.h"

#include <filesystem>
#include <fstream>

namespace vxfr {
namespace {

// Settings that the request holds in keys of its own, or that the command sets.
bool HeldElsewhere(uint16_t number, const Invocation& invocation) {
    // The system name and the error limit are left out only when the request writes `system` or
    // `max-errors` for them; otherwise they stay among the settings and are not lost.
    if (number == kPcFileName || number == kHostFileName || number == kReceiveToFile) return true;
    if (number == kSystemName && !invocation.systemName.empty()) return true;
    return number == kErrorLimit && !invocation.errorsFile.empty();
}

// The form is chosen so that ReadSavedRequest can turn it back into option text. Only a setting
// whose two choices are exactly no and yes, in that order, becomes true/false; other choices are
// written by name, plain numbers as integers.
void PutSetting(toml::table& table, const SettingDef& def, const SettingValue& value) {
    if (def.kind == SettingKind::Text) {
        table.insert(def.name, value.text);
    } else if (def.choices.size() == 2 && std::string(def.choices[0].name) == "no" &&
               std::string(def.choices[1].name) == "yes") {
        table.insert(def.name, value.number != 0);
    } else if (def.choices.empty()) {
        table.insert(def.name, static_cast<int64_t>(value.number));
    } else {
        table.insert(def.name, DescribeNumber(def, value.number));
    }
}

// An absent key is no error and leaves `out` as it was; the caller checks afterwards for the
// entries it cannot do without.
bool Text(const toml::table& table, const char* key, std::string& out, const std::string& where,
          std::string& error) {
    const toml::node* node = table.get(key);
    if (!node) return true;
    if (auto text = node->value<std::string>()) {
        out = *text;
        return true;
    }
    error = where + ": " + key + " must be a text";
    return false;
}

// The request's host-file and pc-file are its own entries; its settings naming another file would
// leave it unclear which one the run moves.
bool RefuseConflictingFiles(const SavedRequest& request, const std::string& where, std::string& error) {
    for (const auto& [key, text] : request.settings) {
        // A setting may be keyed by number or by name, and both must be recognised here. At most
        // five digits keep std::stoi within range, so it does not throw.
        bool byNumber = !key.empty() && key.find_first_not_of("0123456789") == std::string::npos && key.size() < 6;
        const SettingDef* def = byNumber ? FindSetting(static_cast<uint16_t>(std::stoi(key))) : FindSetting(key);
        // An unknown key cannot be compared with either file entry, so it passes here without a
        // message.
        if (!def) continue;
        const std::string* entry = def->number == kHostFileName ? &request.hostFile
                                   : def->number == kPcFileName ? &request.pcFile
                                                                : nullptr;
        // Naming the same file twice is allowed. The comparison is of the exact text, so two
        // spellings of one path count as a conflict.
        if (!entry || *entry == text) continue;
        error = where + ": settings." + key + " = \"" + text + "\" conflicts with " + def->name +
                " = \"" + *entry + "\"; keep the one entry " + def->name;
        return false;
    }
    return true;
}

}  // namespace

bool ReadSavedRequest(const toml::table& table, const std::string& where, SavedRequest& request,
                      std::string& error) {
    // This pass refuses unknown keys and takes the entries that are not plain texts; the plain
    // ones are read after it. On a failure `request` may already be partly filled.
    for (const auto& [key, node] : table) {
        std::string name(key.str());
        if (name == "settings") {
            if (!node.is_table()) {
                error = where + ": settings must be a table";
                return false;
            }
            for (const auto& [settingKey, settingNode] : *node.as_table()) {
                std::string text;
                // Settings are kept as text, like options from the command line: true becomes
                // "yes" and 5 becomes "5".
                if (auto s = settingNode.value<std::string>()) text = *s;
                else if (settingNode.is_boolean()) text = *settingNode.value<bool>() ? "yes" : "no";
                else if (auto i = settingNode.value<int64_t>()) text = std::to_string(*i);
                else {
                    error = where + ": settings." + std::string(settingKey.str()) +
                            " must be a text, a number or true/false";
                    return false;
                }
                request.settings.emplace_back(std::string(settingKey.str()), text);
            }
        } else if (name == "max-errors") {
            auto number = node.value<int64_t>();
            // The range is tested on the 64-bit value, before the cast to int could change it.
            if (!number || *number < 1 || *number > 65535) {
                error = where + ": max-errors must be a number from 1 to 65535";
                return false;
            }
            request.maxErrors = static_cast<int>(*number);
        } else if (name == "segments") {
            // Without its rules a routed send would put every record into one file.
            const toml::array* rules = node.as_array();
            // `rules` also serves as the failure flag: it is null when the entry is no array, and
            // is set to null at the first element that is no text, which ends the loop. An empty
            // array is accepted.
            for (size_t i = 0; rules && i < rules->size(); ++i) {
                if (auto rule = (*rules)[i].value<std::string>()) request.segments.push_back(*rule);
                else rules = nullptr;
            }
            if (!rules) {
                error = where + ": segments must be a list of texts FIELD=VALUE:LIB/FILE";
                return false;
            }
        } else if (name != "direction" && name != "host-file" && name != "pc-file" && name != "system" &&
                   name != "host-db" && name != "errors") {
            // A misspelt key is refused instead of ignored, since a request without its `errors`
            // entry, for example, would run differently from what was written.
            error = where + ": unknown entry '" + name +
                    "' (expected direction, host-file, pc-file, system, host-db, errors, max-errors, segments, [settings])";
            return false;
        }
    }
    if (!Text(table, "direction", request.direction, where, error) ||
        !Text(table, "host-file", request.hostFile, where, error) ||
        !Text(table, "pc-file", request.pcFile, where, error) ||
        !Text(table, "system", request.system, where, error) ||
        !Text(table, "host-db", request.hostDb, where, error) ||
        !Text(table, "errors", request.errorsFile, where, error))
        return false;
    if (request.direction != "receive" && request.direction != "send") {
        error = where + ": direction must be \"receive\" or \"send\"";
        return false;
    }
    if (request.hostFile.empty() || request.pcFile.empty()) {
        error = where + ": host-file and pc-file are needed";
        return false;
    }
    if (!request.errorsFile.empty() && request.direction != "send") {
        error = where + ": errors is for a send";
        return false;
    }
    // This comes last because it needs both the file entries and the settings filled in.
    return RefuseConflictingFiles(request, where, error);
}

// A syntax error is reported with its line; an error in the content, found by ReadSavedRequest,
// names only the path and the entry.
bool LoadSavedRequest(const std::string& path, SavedRequest& request, std::string& error) {
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        error = "job " + path + ":" + std::to_string(e.source().begin.line) + ": " +
                std::string(e.description());
        return false;
    }
    return ReadSavedRequest(root, "job " + path, request, error);
}

bool SaveRequest(const std::string& path, const Invocation& invocation, const Settings& settings,
                 std::string& error) {
    toml::table root;
    root.insert("direction", invocation.command);
    root.insert("host-file", invocation.hostFile);
    root.insert("pc-file", invocation.pcFile);
    if (!invocation.systemName.empty()) root.insert("system", invocation.systemName);
    // Made absolute so that the request finds the same host-db when run from another directory.
    // `pc-file` and `errors` are written as they were given.
    if (!invocation.hostDb.empty()) root.insert("host-db", std::filesystem::absolute(invocation.hostDb).string());
    if (!invocation.errorsFile.empty()) {
        root.insert("errors", invocation.errorsFile);
        root.insert("max-errors", static_cast<int64_t>(invocation.maxErrors));
    }
    if (!invocation.segments.empty()) {
        toml::array rules;
        for (const std::string& rule : invocation.segments) rules.push_back(rule);
        root.insert("segments", rules);
    }
    // Only what differs from a fresh Settings is written, so a setting left at its default follows
    // the default in force when the request is run.
    const Settings defaults;
    toml::table changed;
    for (const SettingDef& def : SettingTable()) {
        const SettingValue* value = settings.Find(def.number);
        const SettingValue* standard = defaults.Find(def.number);
        if (!value || HeldElsewhere(def.number, invocation)) continue;
        // Number and text must both match, since a setting uses one or the other depending on its
        // kind. A setting without a default is written.
        if (standard && standard->number == value->number && standard->text == value->text) continue;
        PutSetting(changed, def, *value);
    }
    // The loop may already have put receive-type in; a plain insert would then keep that value,
    // while the output type of the invocation has to win.
    if (!invocation.outputType.empty()) changed.insert_or_assign("receive-type", invocation.outputType);
    if (!changed.empty()) root.insert("settings", changed);
    std::ofstream out(path, std::ios::trunc);
    out << "# vxfr saved transfer request: vxfr run " << path << "\n" << root << "\n";
    // Closing flushes the buffer, so a full disk shows in the stream's state before it is tested.
    // The same test catches a path that could not be opened, as writes to a failed stream do
    // nothing.
    out.close();
    if (!out) {
        error = "cannot write the saved request " + path;
        return false;
    }
    return true;
}

// `invocation` is changed only once the request has been found and read, so a failure leaves it as
// it was.
bool ResolveJob(const std::string& job, const Profile& profile, Invocation& invocation,
                std::string& error) {
    SavedRequest request;
    std::error_code ec;
    // A file wins over a profile job of the same name. With the error code, a path that cannot be
    // examined counts as no file instead of throwing.
    if (std::filesystem::is_regular_file(job, ec)) {
        if (!LoadSavedRequest(job, request, error)) return false;
    } else if (auto it = profile.jobs.find(job); it != profile.jobs.end()) {
        request = it->second;
    } else {
        error = "run: " + job + " is neither a saved request file nor a [jobs." + job + "] of the profile";
        return false;
    }
    invocation.command = request.direction;
    invocation.hostFile = request.hostFile;
    invocation.pcFile = request.pcFile;
    // A system or host-db given with the run command takes precedence over the request's. The
    // other entries are overwritten, even with an empty value.
    if (invocation.systemName.empty()) invocation.systemName = request.system;
    if (invocation.hostDb.empty()) invocation.hostDb = request.hostDb;
    invocation.errorsFile = request.errorsFile;
    invocation.maxErrors = request.maxErrors;
    invocation.segments = request.segments;
    // The request's settings stand where its options stood; run's --set still comes after them.
    invocation.options.insert(invocation.options.begin(), request.settings.begin(), request.settings.end());
    return true;
}

}  // namespace vxfr
