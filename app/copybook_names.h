// Host names for the fields of a copybook record, and the mapping file beside the copybook that
// shows them and lets the user choose others.
#pragma once

#include <string>
#include <string_view>

#include "copybook_layout.h"

namespace vxfr {

// COBOL names made IBM i names (A-Z, 0-9, '_', a letter first, at most 10), unique in the record:
// a name that repeats takes the names of its groups before it, nearest first, until it is unique;
// OCCURS adds _1 ... _n; FILLER areas are FILLER_1 ... in record order.
void NameCopybookFields(CopybookLayout& layout);

// One line a field: host name, host type, byte offset, COBOL item.
std::string MappingText(const std::string& copybook, const CopybookLayout& layout);
// The host names of an edited mapping, over the layout's; every other column must be the
// layout's own. False with the reason (naming the mapping's line) otherwise.
bool ApplyMapping(std::string_view text, const std::string& mappingPath, CopybookLayout& layout, std::string& error);

}  // namespace vxfr
