// A record of a COBOL copybook flattened to host fields: every elementary item at its byte offset,
// OCCURS written out, one form of each REDEFINES, FILLER as hexadecimal bytes; every construct the
// reader does not hold refused with its line and column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "copybook_source.h"
#include "hostdb/host_field.h"

namespace vxfr {

struct CopybookField {
    vxfrpcs::hostdb::HostField field;  // its name is given by NameCopybookFields
    std::vector<std::string> names;    // the COBOL names from below the record down to the item
    std::string subscripts;            // "_2", "_2_1": the occurrence of each OCCURS above it
    std::string path;                  // "LINES(2).AMOUNT"
    bool filler = false;
    size_t offset = 0;
    CopybookPosition at;
};

struct CopybookLayout {
    std::string record;  // the 01 item's name
    std::vector<CopybookField> fields;
    size_t length = 0;  // bytes of the record
};

struct CopybookChoice {
    SourceForm form = SourceForm::Fixed;
    std::string record;    // the 01 item; empty: the first
    std::vector<std::string> redefines;  // items that redefine another, each taken instead of the first form
};

CopybookError ReadCopybookLayout(std::string_view source, const CopybookChoice& choice, CopybookLayout& layout);

}  // namespace vxfr
