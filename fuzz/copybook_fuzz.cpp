// Any bytes as a COBOL copybook (the first byte picks fixed or free form), read as host create
// reads one. Each text is refused at a line and column it has, or laid out as fields that tile
// the record exactly, under host names that are valid and unique, whose mapping file reads back.
#include <cstdio>
#include <set>
#include <string>

#include "copybook_layout.h"
#include "copybook_names.h"
#include "hostdb/record_codec.h"

using namespace vxfr;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "oracle: %s\n", what);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CopybookChoice choice;
    choice.form = data[0] & 1 ? SourceForm::Free : SourceForm::Fixed;
    CopybookLayout layout;
    if (CopybookError error = ReadCopybookLayout(text, choice, layout)) {
        int lines = 1;
        for (char c : text) lines += c == '\n';
        if (error.at.line < 1 || error.at.line > lines || error.at.column < 1) Fail("a refusal at a place the text lacks");
        return 0;
    }
    NameCopybookFields(layout);
    size_t offset = 0;
    std::set<std::string> names;
    for (const CopybookField& field : layout.fields) {
        if (field.offset != offset) Fail("a field that is not where the one before it ended");
        offset += vxfrpcs::hostdb::HostByteLength(field.field, {});
        std::string upper;
        if (!vxfrpcs::hostdb::NormalizeName(field.field.name, upper) || upper != field.field.name) Fail("an invalid host name");
        if (!names.insert(upper).second) Fail("a host name twice");
        if (vxfrpcs::hostdb::ValidateField(field.field)) Fail("a field the host does not hold");
    }
    if (offset != layout.length || layout.length == 0) Fail("fields that do not make the record");
    std::string error;
    CopybookLayout again = layout;
    if (!ApplyMapping(MappingText("fuzz.cpy", layout), "fuzz.map", again, error)) Fail("a mapping that does not read back");
    return 0;
}
