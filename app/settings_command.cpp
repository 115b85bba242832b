// vxfr settings: every setting by number and name, its value, and where the value came from.
#include <cstdio>

#include "commands.h"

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
    return std::fflush(stdout) == 0 ? kExitOk : kExitError;
}

}  // namespace vxfr
