// Names of copybook fields on the host, made and checked here, and their mapping file: what
// `vxfr host create --copybook` writes beside the copybook and reads back once the user edited it.
#include "copybook_names.h"

#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace vxfr {
namespace {

using vxfrpcs::hostdb::kMaxNameLength;

// Gives every field of a flattened record a host name and lets a text file override those names.
// NameCopybookFields derives the names, MappingText prints the fields one a line in record order,
// and ApplyMapping reads such a text back, matching its lines to the layout's fields by position.
// Writer and reader both spell a type through TypeText, because ApplyMapping compares that column
// as text. The name helpers build on each other: HostWord converts one COBOL word, Qualified joins
// words, Fit cuts to length and Unique settles what still clashes.
std::string HostWord(std::string_view cobol) {
    std::string word;
    for (char c : cobol) word.push_back(c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // A leading digit gets an F before it, so 1ST-LINE becomes F1ST_LINE; an empty word becomes F.
    if (word.empty() || !std::isalpha(static_cast<unsigned char>(word.front()))) word.insert(0, "F");
    return word;
}

// The name of the item qualified by `groups` of the groups above it, nearest first.
std::string Qualified(const CopybookField& field, size_t groups) {
    std::string name = HostWord(field.names.back());
    // Names run from the outermost group to the item, so with ORDER, SHIP, CITY one group gives
    // SHIP_CITY and two give ORDER_SHIP_CITY. Asking for more groups than exist gives the full
    // path.
    for (size_t k = 1; k <= groups && k < field.names.size(); ++k) {
        name = HostWord(field.names[field.names.size() - 1 - k]) + "_" + name;
    }
    return name;
}

// At most 10 characters, the subscripts kept whole.
std::string Fit(std::string stem, const std::string& subscripts) {
    // The subscripts tell occurrences apart, so the stem gives way: SHIP_CITY with _12 has 10 - 3
    // = 7 characters left and becomes SHIP_CI_12. The comparison keeps the unsigned subtraction
    // from wrapping.
    size_t room = kMaxNameLength > subscripts.size() ? kMaxNameLength - subscripts.size() : 1;
    // A cut can end on an underscore, which is then dropped: SHIP_CITY with _1_10 is cut to SHIP_
    // and comes out as SHIP_1_10, without a double underscore.
    if (stem.size() > room) stem.resize(room);
    while (stem.size() > 1 && stem.back() == '_') stem.pop_back();
    return stem + subscripts;
}

// Puts 2, 3 and so on before the subscripts until the name is free. Fit keeps the number whole
// too: CUSTOMER_ADDRESS gives CUSTOMER_A, and a second such stem gives CUSTOMER2.
std::string Unique(const std::string& stem, const std::string& subscripts, std::set<std::string>& used) {
    std::string name = Fit(stem, subscripts);
    for (int n = 2; used.count(name) != 0; ++n) name = Fit(stem, std::to_string(n) + subscripts);
    used.insert(name);
    return name;
}

std::string TypeText(const vxfrpcs::hostdb::HostField& field) {
    std::string text = vxfrpcs::hostdb::FormatFieldSpec(field);
    // The host name before the colon is left out, so a field renamed by the user still has the
    // same type text.
    text = text.substr(text.find(':') + 1);
    if (field.positiveSign != vxfrpcs::hostdb::kPreferredPositiveSign) text += ",signed";
    return text;
}

}  // namespace

void NameCopybookFields(CopybookLayout& layout) {
    std::map<std::string, std::vector<CopybookField*>> byName;
    for (CopybookField& field : layout.fields) {
        // Subscripts are part of the key, so AMOUNT_1 and AMOUNT_2 do not compete and need no
        // group names.
        if (!field.filler) byName[HostWord(field.names.back()) + field.subscripts].push_back(&field);
    }
    std::map<CopybookField*, std::string> stems;
    for (auto& [name, group] : byName) {
        // The fields of one group all get the same number of qualifiers, raised until their names
        // differ or none has a further group to add. Two CITY items under SHIP and BILL give one
        // distinct name at 0 and two at 1, SHIP_CITY and BILL_CITY. Names are still uncut here.
        for (size_t groups = 0;; ++groups) {
            std::set<std::string> seen;
            bool more = false;
            for (CopybookField* field : group) {
                stems[field] = Qualified(*field, groups);
                seen.insert(stems[field] + field->subscripts);
                more = more || groups + 1 < field->names.size();
            }
            if (seen.size() == group.size() || !more) break;
        }
    }
    std::set<std::string> used;
    int fillers = 0;
    // In record order the earlier of two stems that are cut to the same text keeps it and the
    // later one gets a number. FILLER names share the set, so they cannot repeat an item called
    // FILLER-1.
    for (CopybookField& field : layout.fields) {
        field.field.name = field.filler ? Unique("FILLER_" + std::to_string(++fillers), "", used)
                                        : Unique(stems[&field], field.subscripts, used);
        field.field.text = field.path;
    }
}

std::string MappingText(const std::string& copybook, const CopybookLayout& layout) {
    std::ostringstream text;
    text << "# The host fields of record " << layout.record << " of " << copybook << " (" << layout.length << " bytes).\n"
         << "# Change a host name (the first column) and run vxfr host create again; keep the other columns.\n"
         << "# host-name  type  offset  cobol-item\n";
    for (const CopybookField& field : layout.fields) {
        text << field.field.name << "  " << TypeText(field.field) << "  " << field.offset << "  " << field.path << "\n";
    }
    return text.str();
}

bool ApplyMapping(std::string_view text, const std::string& mappingPath, CopybookLayout& layout, std::string& error) {
    std::istringstream lines{std::string(text)};
    std::string line;
    size_t index = 0;
    int number = 0;
    std::set<std::string> used;
    auto fail = [&](const std::string& why) {
        error = mappingPath + ", line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        // Blank and # lines are counted here but do not advance index, so messages name the line
        // as an editor shows it.
        ++number;
        std::istringstream columns(line);
        std::string name, type, offset, path, rest;
        if (!(columns >> name) || name.front() == '#') continue;
        // Missing columns leave their strings empty and so fail the comparison below. A carriage
        // return at the line's end is blank space to the stream, not a column.
        columns >> type >> offset >> path;
        if (columns >> rest) return fail("more than four columns");
        if (index >= layout.fields.size()) return fail("a field the copybook's record does not have");
        CopybookField& field = layout.fields[index++];
        // Position alone ties a line to its field, so a reordered mapping or a copybook changed
        // since is refused here before a name can land on another field.
        if (type != TypeText(field.field) || offset != std::to_string(field.offset) || path != field.path) {
            return fail("\"" + line + "\" is not the copybook's field " + field.path + " " + TypeText(field.field) + " at " +
                        std::to_string(field.offset) + " (remove the mapping to write it anew, or name another with --mapping)");
        }
        std::string upper;
        if (!vxfrpcs::hostdb::NormalizeName(name, upper)) {
            return fail("\"" + name + "\" is not a host name (1 to 10 letters, digits or _, the first a letter)");
        }
        if (!used.insert(upper).second) return fail("the host name " + upper + " is given twice");
        // Names are replaced as the lines are read; after a false result the layout may hold some
        // new names and some old ones.
        field.field.name = upper;
    }
    if (index != layout.fields.size()) {
        error = mappingPath + ": it lacks the copybook's field " + layout.fields[index].path +
                " (remove the mapping to write it anew, or name another with --mapping)";
        return false;
    }
    return true;
}

}  // namespace vxfr
