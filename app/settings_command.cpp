// vxfr settings: every setting by number and name, its value, and where the value came from;
// then each host system of the profile with its engine (and an ODBC system's dialect), its
// connection shown without a password.
#include <cstdio>

#include "commands.h"
#include "hostdb/engine_table.h"

namespace vxfr {

int RunSettings(const Settings& settings, const Profile& profile) {
    if (!profile.path.empty()) std::printf("# profile %s\n", profile.path.c_str());
    for (const SettingDef& def : SettingTable()) {
        const SettingValue* value = settings.Find(def.number);
        std::string text = def.kind != SettingKind::Text
                               ? DescribeNumber(def, value ? value->number : 0)
                               : "\"" + (value ? value->text : std::string()) + "\"";
        std::printf("%3u  %-22s %-24s %s\n", unsigned(def.number), def.name, text.c_str(),
                    SourceName(value ? value->source : SettingSource::Default));
    }
    for (const auto& [name, system] : profile.systems) {
        std::string where = vxfrpcs::hostdb::ShownPlace(system.engine, system.database, system.conninfo);
        const vxfrpcs::hostdb::EngineKind* engine = vxfrpcs::hostdb::FindEngine(system.engine);
        if (engine && engine->sourceOptions) {
            where = "dialect " + (system.dialect.empty() ? std::string("from the source") : system.dialect) + ", " + where;
        }
        std::printf("# system %s: engine %s, %s\n", name.c_str(), system.engine.c_str(), where.c_str());
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitError;
}

}  // namespace vxfr
