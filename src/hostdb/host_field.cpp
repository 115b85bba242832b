// Field-list syntax, field validation, object names and file references of the host system.
#include "hostdb/host_field.h"


#include <cctype>
#include <charconv>

#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb {
namespace {

// Strips only the space character, so a tab stays in the text and makes the name or number check
// that follows refuse it. The result is a view into the caller's text and lives no longer than
// that text does.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The whole trimmed text must be one number: "9x", "", "+3" and a value too large for int all
// return false. A minus sign does parse, so the caller has to test for negative values itself.
bool ParseNumber(std::string_view text, int& value) {
    text = Trim(text);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct KindName {
    const char* name;
    FieldKind kind;
};
// Spellings are in lower case because ParseOneSpec lowers the text before comparing. Character has
// two, and KindSpelling writes the short one, so "character(5)" is formatted as "char(5)".
constexpr KindName kKindNames[] = {
    {"char", FieldKind::Character}, {"character", FieldKind::Character},
    {"hex", FieldKind::Hex},         {"binary", FieldKind::Binary},
    {"zoned", FieldKind::Zoned},     {"packed", FieldKind::Packed},
    {"date", FieldKind::Date},       {"time", FieldKind::Time},
    {"timestamp", FieldKind::Timestamp}, {"graphic", FieldKind::Graphic},
};

// Each word returned here must also stand in kKindNames, or text from FormatFieldSpec could not be
// parsed again. The return after the switch serves only a value outside the listed kinds.
const char* KindSpelling(FieldKind kind) {
    switch (kind) {
        case FieldKind::Hex: return "hex";
        case FieldKind::Binary: return "binary";
        case FieldKind::Character: return "char";
        case FieldKind::Zoned: return "zoned";
        case FieldKind::Packed: return "packed";
        case FieldKind::Date: return "date";
        case FieldKind::Time: return "time";
        case FieldKind::Timestamp: return "timestamp";
        case FieldKind::Graphic: return "graphic";
    }
    return "char";
}

// Splits one item at its first colon, then the type at its parentheses: "price:packed(7,2)" gives
// PRICE, Packed, length 7, decimals 2. Syntax is checked here, and the ranges of each kind are
// left to ValidateField at the end.
HostError ParseOneSpec(std::string_view item, HostField& field) {
    size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
        return Refuse(kHostMalformed, "Field \"" + std::string(item) + "\" has no type (NAME:type).");
    }
    if (!NormalizeName(Trim(item.substr(0, colon)), field.name)) {
        return Refuse(kHostMalformed,
                      "\"" + std::string(Trim(item.substr(0, colon))) + "\" is not a field name.");
    }
    std::string_view type = Trim(item.substr(colon + 1));
    std::string_view arguments;
    if (size_t open = type.find('('); open != std::string_view::npos) {
        // With ')' known to be last and '(' before it, the subtraction on the next line cannot
        // wrap; "char()" gives empty arguments.
        if (type.back() != ')') return Refuse(kHostMalformed, "Field " + field.name + ": missing ')'.");
        arguments = type.substr(open + 1, type.size() - open - 2);
        type = Trim(type.substr(0, open));
    }
    const std::string kindName = Lower(type);
    bool known = false;
    for (const KindName& entry : kKindNames) {
        if (kindName == entry.name) {
            field.kind = entry.kind;
            known = true;
        }
    }
    if (!known) return Refuse(kHostMalformed, "Field " + field.name + ": unknown type \"" + std::string(type) + "\".");
    int length = 0;
    int decimals = 0;
    std::string_view first = arguments;
    std::string_view second;
    if (size_t comma = arguments.find(','); comma != std::string_view::npos) {
        first = arguments.substr(0, comma);
        second = arguments.substr(comma + 1);
    }
    bool hasLength = !Trim(first).empty();
    // A comma alone counts as decimals given, so "packed(7,)" is refused for its empty second
    // number and not read as 0 decimals.
    bool hasDecimals = !Trim(second).empty() || arguments.find(',') != std::string_view::npos;
    // The upper bounds protect the narrowing casts below: without them a length of 65537 would be
    // stored as 1 and 256 decimals as 0.
    if ((hasLength && !ParseNumber(first, length)) || (hasDecimals && !ParseNumber(second, decimals)) ||
        length < 0 || decimals < 0 || decimals > 255 || length > 65535) {
        return Refuse(kHostMalformed, "Field " + field.name + ": bad length or decimals.");
    }
    switch (field.kind) {
        case FieldKind::Binary:
            // Only binary has a default length. Decimals may still be given without one:
            // "binary(,2)" becomes 9 digits with 2 decimals.
            if (!hasLength) length = 9;
            break;
        case FieldKind::Date:
        case FieldKind::Time:
        case FieldKind::Timestamp:
            // Must be decided here, where it is known whether a number was written: "date(0)"
            // would pass ValidateField, which sees only the zero.
            if (hasLength || hasDecimals) return Refuse(kHostMalformed, "Field " + field.name + ": a date or time takes no length.");
            break;
        case FieldKind::Character:
        case FieldKind::Hex:
        case FieldKind::Graphic:
            // Refuses "char(5,0)" too, which ValidateField could not tell from "char(5)".
            if (hasDecimals) return Refuse(kHostMalformed, "Field " + field.name + ": no decimals for this type.");
            [[fallthrough]];
        // Zoned and packed come here directly, the character kinds by falling through. A written
        // length of 0 passes this test and is refused by ValidateField.
        default:
            if (!hasLength) return Refuse(kHostMalformed, "Field " + field.name + ": a length is needed.");
    }
    field.length = static_cast<uint16_t>(length);
    field.decimals = static_cast<uint8_t>(decimals);
    return ValidateField(field);
}

}  // namespace

// Checks and upper-cases in one pass, so `upper` is to be used only on true: "AB-C" returns false
// with "AB" left in it. `name` must not be a view of `upper`, which is cleared before the loop
// reads the name.
bool NormalizeName(std::string_view name, std::string& upper) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    auto special = [](char c) { return c == '$' || c == '#' || c == '@'; };
    if (!std::isalpha(static_cast<unsigned char>(name[0])) && !special(name[0])) return false;
    upper.clear();
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are refused before isalnum is asked, so the locale cannot admit a
        // letter outside ASCII. The loop starts at the first character again, which puts it under
        // the same rule.
        if (u >= 0x80 || !(std::isalnum(u) || c == '_' || special(c))) return false;
        upper.push_back(static_cast<char>(std::toupper(u)));
    }
    return true;
}

// Checks a finished field, whether it was parsed or filled in by code. The name must already be in
// upper case: "id" is refused, although NormalizeName alone would accept it.
HostError ValidateField(const HostField& field) {
    std::string upper;
    if (!NormalizeName(field.name, upper) || upper != field.name) {
        return Refuse(kHostMalformed, "\"" + field.name + "\" is not a field name.");
    }
    const std::string prefix = "Field " + field.name + ": ";
    switch (field.kind) {
        case FieldKind::Character:
        case FieldKind::Hex:
            if (field.length < 1 || field.length > kMaxCharacterLength) {
                return Refuse(kHostMalformed, prefix + "length must be 1 to 4096 bytes.");
            }
            if (field.decimals != 0) return Refuse(kHostMalformed, prefix + "no decimals for this type.");
            return {};
        case FieldKind::Graphic:
            if (field.length < 1 || field.length > kMaxGraphicLength) {
                return Refuse(kHostMalformed, prefix + "graphic length must be 1 to 2048 characters.");
            }
            if (field.decimals != 0) return Refuse(kHostMalformed, prefix + "no decimals for this type.");
            return {};
        case FieldKind::Binary:
            // Decimals may equal the digits, so binary(9,9) passes and binary(4,5) does not.
            if (field.length < 1 || field.length > codec::kMaxBinaryDigits || field.decimals > field.length) {
                return Refuse(kHostMalformed, prefix + "binary takes 1 to 18 digits, decimals not above them.");
            }
            return {};
        case FieldKind::Zoned:
        case FieldKind::Packed:
            if (!codec::IsValidDecimalField(field.length, field.decimals)) {
                return Refuse(kHostMalformed, prefix + "1 to 31 digits, decimals not above them.");
            }
            return {};
        case FieldKind::Date:
        case FieldKind::Time:
        case FieldKind::Timestamp:
            if (field.length != 0 || field.decimals != 0) return Refuse(kHostMalformed, prefix + "a date or time takes no length.");
            return {};
    }
    return Refuse(kHostMalformed, prefix + "unknown type.");
}

// Replaces the contents of `fields`; after a refusal it holds the items accepted before the bad
// one.
HostError ParseFieldSpecs(std::string_view specs, std::vector<HostField>& fields) {
    fields.clear();
    while (true) {
        size_t comma = std::string_view::npos;
        // Depth keeps the comma inside a type from ending an item: "ID:binary(4,0),NAME:char(10)"
        // is cut only before NAME.
        int depth = 0;
        for (size_t i = 0; i < specs.size(); ++i) {
            if (specs[i] == '(') ++depth;
            if (specs[i] == ')') --depth;
            if (specs[i] == ',' && depth == 0) {
                comma = i;
                break;
            }
        }
        std::string_view item = Trim(specs.substr(0, comma));
        // An empty list ends here, and so does a trailing comma, which leads to one more round on
        // empty text.
        if (item.empty()) return Refuse(kHostMalformed, "The field list has an empty item.");
        HostField field;
        if (HostError error = ParseOneSpec(item, field)) return error;
        // Both names are already in upper case, so "id" and "ID" count as the same field.
        for (const HostField& other : fields) {
            if (other.name == field.name) return Refuse(kHostMalformed, "Field " + field.name + " is named twice.");
        }
        fields.push_back(field);
        if (comma == std::string_view::npos) break;
        specs.remove_prefix(comma + 1);
    }
    return {};
}

// Writes the form ParseFieldSpecs reads, with decimals even when they are 0, as in
// "QTY:binary(4,0)". Date and time kinds get no parentheses, since the parser refuses a length for
// them.
std::string FormatFieldSpec(const HostField& field) {
    std::string text = field.name + ":" + KindSpelling(field.kind);
    switch (field.kind) {
        case FieldKind::Character:
        case FieldKind::Hex:
        case FieldKind::Graphic:
            return text + "(" + std::to_string(field.length) + ")";
        case FieldKind::Binary:
        case FieldKind::Zoned:
        case FieldKind::Packed:
            return text + "(" + std::to_string(field.length) + "," + std::to_string(field.decimals) + ")";
        default:
            return text;
    }
}

// The two leading fields are fixed and SRCDTA takes the rest: a record length of 92 leaves 80
// bytes of text. On refusal `fields` is left as it was.
HostError SourceFileFields(int recordLength, std::vector<HostField>& fields) {
    constexpr int kSequenceBytes = 12;  // SRCSEQ 6 + SRCDAT 6
    if (recordLength <= kSequenceBytes || recordLength - kSequenceBytes > kMaxCharacterLength) {
        return Refuse(kHostCannotCreate, "A source file's record length must be 13 to 4108.");
    }
    fields = {{"SRCSEQ", FieldKind::Zoned, 6, 2},
              {"SRCDAT", FieldKind::Zoned, 6, 0},
              {"SRCDTA", FieldKind::Character, static_cast<uint16_t>(recordLength - kSequenceBytes), 0}};
    return {};
}

namespace {

// Used to recognize special values such as *LIBL in either case; NormalizeName cannot do this
// because it refuses the asterisk.
std::string UpperText(std::string_view text) {
    std::string upper;
    for (char c : text) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return upper;
}

}  // namespace

// Takes the member off the end, then the library off the front; what remains is the file.
// "mylib/cust(jan)" gives MYLIB, CUST and JAN. After a refusal `reference` may be partly filled.
HostError ParseFileReference(std::string_view text, FileReference& reference) {
    reference = {};
    text = Trim(text);
    std::string_view member;
    if (size_t open = text.find('('); open != std::string_view::npos) {
        if (text.back() != ')') return Refuse(kHostMalformed, "\"" + std::string(text) + "\": missing ')'.");
        member = Trim(text.substr(open + 1, text.size() - open - 2));
        text = Trim(text.substr(0, open));
    }
    std::string_view library;
    // Only the first slash separates, so "A/B/C" fails as the file name "B/C". Blanks beside the
    // slash are not trimmed and make the name invalid.
    if (size_t slash = text.find('/'); slash != std::string_view::npos) {
        library = text.substr(0, slash);
        text = text.substr(slash + 1);
        const std::string special = UpperText(library);
        if (special == "*CURLIB") {
            return Refuse(kHostNoLibrary, "The host system has no current library (*CURLIB): name the library, or *LIBL "
                                          "to search every library.");
        }
        // *LIBL leaves the library empty, the same result as a reference without a library.
        if (special != "*LIBL" && !NormalizeName(library, reference.library)) {
            return Refuse(kHostMalformed, "\"" + std::string(library) + "\" is not a library name (" + kNameRule +
                                              ", or *LIBL).");
        }
    }
    if (!NormalizeName(text, reference.file)) {
        return Refuse(kHostMalformed, "\"" + std::string(text) + "\" is not a file name (" + kNameRule + ").");
    }
    // Empty parentheses and *FIRST both leave the member empty, as if none were named.
    if (!member.empty()) {
        const std::string special = UpperText(member);
        if (special == kLastMember) {
            // Kept as a marker, because the text alone cannot tell which member is last.
            reference.member = kLastMember;
        } else if (special != "*FIRST" && !NormalizeName(member, reference.member)) {
            return Refuse(kHostMalformed, "\"" + std::string(member) + "\" is not a member name (" + kNameRule +
                                              ", *FIRST or *LAST).");
        }
    }
    return {};
}

// Empty parts are left out, so a reference parsed from "*LIBL/CUST(*FIRST)" is written as "CUST".
std::string FormatFileReference(const FileReference& reference) {
    std::string text = reference.library.empty() ? reference.file : reference.library + "/" + reference.file;
    if (!reference.member.empty()) text += "(" + reference.member + ")";
    return text;
}

bool MatchesGeneric(std::string_view pattern, std::string_view name) {
    auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only an asterisk at the end is a wildcard; elsewhere it must match itself. Testing it
        // before the name's length lets "CUST*" match "CUST" as well as "CUST1".
        if (pattern[i] == '*' && i + 1 == pattern.size()) return true;
        if (i >= name.size() || upper(pattern[i]) != upper(name[i])) return false;
    }
    // Without a final asterisk the lengths must agree, or "CUST" would match "CUST1".
    return pattern.size() == name.size();
}

}  // namespace vxfrpcs::hostdb
