// Writes the settings table of docs/embedding.md from vxfr's table of settings, so that the page
// cannot fall behind it: number, name, the values (named ones with their codes) and the meaning.
#include <cstdio>
#include <string>

#include "settings.h"

namespace {

std::string Values(const vxfr::SettingDef& def) {
    if (def.kind == vxfr::SettingKind::Text) return "text of at most " + std::to_string(def.size - 1) + " bytes";
    std::string values;
    for (const vxfr::SettingChoice& choice : def.choices) {
        if (!values.empty()) values += ", ";
        values += std::to_string(choice.value) + " " + choice.name;
    }
    if (values.empty()) values = std::to_string(def.minimum) + " to " + std::to_string(def.maximum);
    if (def.kind == vxfr::SettingKind::Character) values += "; or a character's code";
    return values;
}

}  // namespace

int main() {
    std::printf("| Number | Name | Values | Meaning |\n|---:|---|---|---|\n");
    for (const vxfr::SettingDef& def : vxfr::SettingTable()) {
        std::string help = def.help;
        for (size_t at = help.find('|'); at != std::string::npos; at = help.find('|', at + 2)) help.replace(at, 1, "\\|");
        std::printf("| %u | %s | %s | %s |\n", unsigned(def.number), def.name, Values(def).c_str(), help.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
