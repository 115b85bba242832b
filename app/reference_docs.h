// The docs' reference tables held to the tables the program itself uses, so that the pages
// cannot fall behind: docs/settings.md's table of every setting (number, name, default, values,
// meaning) is made from the settings table; docs/messages.md, written by hand with what to do
// for each message, must have a row for every id of the message catalog.
#pragma once

#include <string>

namespace vxfr {

std::string SettingsReference();
// The catalog's message ids that `page` has no table row ("| ID |") for, joined by ", ".
std::string MissingMessageRows(const std::string& page);

// `page` with the text between "<!-- generated: NAME -->" and "<!-- end: NAME -->" replaced by
// `table`; false when the page lacks the markers.
bool ReplaceGenerated(std::string& page, const std::string& name, const std::string& table);

}  // namespace vxfr
