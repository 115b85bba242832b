// From copybook text to host fields, with the mapping file beside the copybook. The mapping is
// written under a temporary name and put in place whole, so a failed write leaves none.
#include "copybook_fields.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "copybook_layout.h"
#include "copybook_names.h"
#include "session.h"

namespace vxfr {
namespace {

// Turns a COBOL copybook into the field list for a new host file. CopybookHostFields reads the
// text, builds the layout of the chosen record and gives its fields names, which a mapping file
// can then override. If that file exists it is read and applied; otherwise it is written from the
// names just made, so the next run reuses them. Failures go through Refuse, and the caller's list
// is replaced only at the very end.
std::string Upper(std::string text) {
    // toupper is undefined for negative values, which a plain char above 0x7F can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An empty file succeeds with an empty text.
bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

bool WriteWhole(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Write errors may surface only when the buffer is flushed, so this precedes the test. The
        // block then closes the file before the rename.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::remove(temporary.c_str());
    return !ec;
}

int Refuse(const std::string& text) {
    std::fprintf(stderr, "vxfr: host create: %s\n", text.c_str());
    return kExitError;
}

}  // namespace

int CopybookHostFields(const Invocation& invocation, std::vector<vxfrpcs::hostdb::HostField>& fields) {
    std::string source;
    if (!ReadWhole(invocation.copybook, source)) return Refuse("cannot read the copybook " + invocation.copybook);
    CopybookChoice choice;
    choice.form = invocation.copybookFreeForm ? SourceForm::Free : SourceForm::Fixed;
    choice.record = Upper(invocation.copybookRecord);
    for (const std::string& name : invocation.copybookRedefines) choice.redefines.push_back(Upper(name));
    CopybookLayout layout;
    if (CopybookError error = ReadCopybookLayout(source, choice, layout)) {
        return Refuse(FormatCopybookError(invocation.copybook, error));
    }
    NameCopybookFields(layout);
    // The suffix is appended, not exchanged: cust.cpy gives cust.cpy.map.
    const std::string mapping = invocation.copybookMapping.empty() ? invocation.copybook + ".map" : invocation.copybookMapping;
    std::error_code ec;
    // An existing mapping is never overwritten, which preserves names edited by hand.
    if (std::filesystem::exists(mapping, ec)) {
        std::string text, error;
        if (!ReadWhole(mapping, text)) return Refuse("cannot read the mapping " + mapping);
        if (!ApplyMapping(text, mapping, layout, error)) return Refuse(error);
    } else if (!WriteWhole(mapping, MappingText(invocation.copybook, layout))) {
        return Refuse("cannot write the mapping " + mapping + " (name another with --mapping FILE)");
    } else {
        std::fprintf(stderr, "vxfr: wrote the host names of record %s to %s\n", layout.record.c_str(), mapping.c_str());
    }
    fields.clear();
    for (const CopybookField& field : layout.fields) fields.push_back(field.field);
    return kExitOk;
}

}  // namespace vxfr
