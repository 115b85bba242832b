// Markdown tables of the settings and the messages, as the docs show them.
#include "reference_docs.h"

#include "message_catalog.h"
#include "settings.h"

namespace vxfr {
namespace {

// A table cell: pipes escaped, line ends as blanks.
std::string Cell(std::string text) {
    // A bare pipe would end the cell early and a line end would end the row. CR and LF are
    // replaced one by one, so a CRLF becomes two blanks.
    std::string out;
    for (char c : text) {
        if (c == '|') out += "\\|";
        else if (c == '\n' || c == '\r') out += ' ';
        else out += c;
    }
    return out;
}

// The size of a text counts one place more than its characters may fill, hence the 1 taken off. A
// number with named choices lists these, and its range is shown only when it has none.
std::string Values(const SettingDef& def) {
    if (def.kind == SettingKind::Text) return "text of at most " + std::to_string(def.size - 1) + " characters";
    if (!def.choices.empty()) {
        std::string names;
        for (const SettingChoice& choice : def.choices) {
            if (!names.empty()) names += ", ";
            names += "`" + std::string(choice.name) + "` (" + std::to_string(choice.value) + ")";
        }
        return names;
    }
    return std::to_string(def.minimum) + " to " + std::to_string(def.maximum);
}

std::string Default(const SettingDef& def) {
    if (def.kind == SettingKind::Text) return *def.defaultText ? "`" + std::string(def.defaultText) + "`" : "(empty)";
    return "`" + DescribeNumber(def, def.defaultNumber) + "`";
}

}  // namespace

std::string SettingsReference() {
    std::string out = "| number | name (`--NAME`, profile key) | default | values | meaning |\n|---|---|---|---|---|\n";
    for (const SettingDef& def : SettingTable()) {
        out += "| " + std::to_string(def.number) + " | `" + def.name + "` | " + Cell(Default(def)) + " | " +
               Cell(Values(def)) + " | " + Cell(def.help) + " |\n";
    }
    return out;
}

// The line end before the id and the bar after it make the match exact: a row for 123 does not
// count for 12, nor does a number inside another row.
std::string MissingMessageRows(const std::string& page) {
    std::string missing;
    for (uint16_t id : CatalogMessageIds()) {
        if (page.find("\n| " + std::to_string(id) + " |") != std::string::npos) continue;
        missing += (missing.empty() ? "" : ", ") + std::to_string(id);
    }
    return missing;
}

// The markers stay in the page, so it can be filled again later. The opening one includes its line
// end, so the table starts on a line of its own. A refused page is left unchanged.
bool ReplaceGenerated(std::string& page, const std::string& name, const std::string& table) {
    const std::string open = "<!-- generated: " + name + " -->\n", close = "<!-- end: " + name + " -->";
    size_t start = page.find(open);
    // A missing opening marker makes `end` npos as well, so one test covers both. Searching from
    // `start` skips a closing marker that stands earlier.
    size_t end = start == std::string::npos ? start : page.find(close, start);
    if (end == std::string::npos) return false;
    page.replace(start + open.size(), end - start - open.size(), table);
    return true;
}

}  // namespace vxfr
