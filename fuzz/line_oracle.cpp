// The oracle's own reading of text lines, kept apart from the library's so that a fault in the
// one is not repeated in the other.
#include "line_oracle.h"

#include <cctype>

#include "fields/field_list.h"

namespace vxfrpcs::fuzz {
namespace {

// Turns a PC text line into one comparable text per field. LineValues moves a single position
// through the line along the field list, cutting columns by FixedWidth for type 0 and splitting at
// a separator for the others, with ReadQuoted for text that opens with a quote. Each piece goes to
// Normalised, which puts C, X or N before it by field type; numbers first pass through
// CanonicalNumber. Trouble appears as a bracketed entry among the values, and the list ends early
// where the next field can no longer be located.
std::string TrimTrailing(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(' ');
    return begin == std::string::npos ? std::string() : TrimTrailing(text.substr(begin));
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The column a fixed-column line gives a field.
uint32_t FixedWidth(const FieldDescription& field) {
    int16_t places = 0;
    uint16_t length = FieldByteLength(field, places);
    uint32_t point = places > 0 ? 1 : 0;
    switch (FieldType(field)) {
    case kFieldHex: return 2u * length;
    case kFieldBinary: return 11 + point;
    case kFieldZoned: return length + 1u + point;
    // Three packed bytes hold five digits, so six columns leave one beyond them; decimal places
    // add a seventh for the point.
    case kFieldPacked: return 2u * length + point;
    default: return length;
    }
}

// A quoted field from its opening quote. Doubled: "" is a quote. Either way a quote followed by
// blanks up to the separator or the line end closes, and any other quote is data (`lone`).
bool ReadQuotedAs(const std::string& line, size_t& at, char separator, std::string& value, bool doubled,
                  bool& lone) {
    lone = false;
    ++at;
    while (at < line.size()) {
        char c = line[at];
        if (c == '"') {
            // The pair is tested before the closing rule, so "a""b" gives a"b and its inner quotes
            // never count as lone.
            if (doubled && at + 1 < line.size() && line[at + 1] == '"') {
                value += '"';
                at += 2;
                continue;
            }
            size_t after = line.find_first_not_of(' ', at + 1);
            if (after == std::string::npos || line[after] == separator) {
                // Blanks behind the closing quote are skipped, leaving the position on the
                // separator or at the line end, where LineValues expects it.
                at = after == std::string::npos ? line.size() : after;
                return true;
            }
            lone = true;
        }
        value += c;
        ++at;
    }
    return false;
}

// Older writers did not double quotes: their reading counts where the doubled one does not close
// or meets a quote a doubling writer would not put.
bool ReadQuoted(const std::string& line, size_t& at, char separator, std::string& value) {
    // With a comma separator, "a"",1 does not close when read as doubled, since the pair becomes
    // data and no quote follows. The second reading closes at the quote before the comma and gives
    // a".
    const size_t open = at;
    bool lone = false;
    if (ReadQuotedAs(line, at, separator, value, true, lone) && !lone) return true;
    // The first reading has already moved the position and filled the value, so both are put back.
    at = open;
    value.clear();
    return ReadQuotedAs(line, at, separator, value, false, lone);
}

std::string Normalised(const FieldDescription& field, const std::string& text, bool quoted,
                       uint16_t fileType, char decimalChar) {
    int16_t places = 0;
    FieldByteLength(field, places);
    switch (FieldType(field)) {
    case kFieldCharacter: return "C" + TrimTrailing(text);
    case kFieldHex: return "X" + Upper(Trim(text));
    default: {
        if (quoted) return "<unreadable: a quoted number>";
        bool fixedBinary = fileType == 0 && FieldType(field) == kFieldBinary;
        std::string number = CanonicalNumber(text, decimalChar, fixedBinary ? places : 0);
        return number.empty() ? "<unreadable: no number " + text + ">" : "N" + number;
    }
    }
}

}  // namespace

// With '.' as the decimal character, " 012.50- " becomes "-12.5". Only one sign is taken off; a
// second one, or a blank between sign and digits, fails the digit loop and gives "".
std::string CanonicalNumber(const std::string& text, char decimalChar, int impliedPlaces) {
    std::string t = Trim(text);
    if (t.empty()) return "0";
    bool negative = false;
    if (t.front() == '-' || t.front() == '+') {
        negative = t.front() == '-';
        t.erase(0, 1);
    } else if (t.back() == '-' || t.back() == '+') {
        negative = t.back() == '-';
        t.pop_back();
    }
    std::string whole, fraction;
    bool point = false;
    for (char c : t) {
        if (c == decimalChar && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            (point ? fraction : whole) += c;
        } else {
            return "";
        }
    }
    // A sign or decimal character without digits is no number, unlike a blank text, which is zero.
    if (whole.empty() && fraction.empty()) return "";
    // With two implied places "1234" becomes 12.34, and "5" is first padded to "05" to give 0.05.
    if (!point && impliedPlaces > 0) {
        while (whole.size() < static_cast<size_t>(impliedPlaces)) whole.insert(0, "0");
        fraction = whole.substr(whole.size() - impliedPlaces);
        whole.resize(whole.size() - impliedPlaces);
    }
    // For all zeros the search finds nothing, and the minimum turns that into erasing the whole
    // part.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // Returning before the sign is added makes "-0.00" equal to "0".
    if (whole.empty() && fraction.empty()) return "0";
    std::string out = negative ? "-" : "";
    out += whole.empty() ? "0" : whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

std::vector<std::string> LineValues(const std::string& line, uint16_t fileType, char decimalChar,
                                    const FieldDescription* fields) {
    std::vector<std::string> values;
    size_t at = 0;
    if (fileType == 0) {
        for (const FieldDescription* field = fields; field; field = field->next) {
            uint32_t width = FixedWidth(*field);
            // The position advances by full widths and can pass the end of a short line, where
            // substr would throw. Columns missing there become blanks, so a number reads as zero.
            std::string column = at < line.size() ? line.substr(at, width) : std::string();
            column.resize(width, ' ');
            values.push_back(Normalised(*field, column, false, fileType, decimalChar));
            at += width;
        }
        // The additional entry makes the list longer than the field list, so it cannot equal that
        // of a line without such text.
        if (at < line.size() && !Trim(line.substr(at)).empty()) values.push_back("<text after>");
        return values;
    }
    const char separator = fileType == 5 ? '\t' : ',';
    for (const FieldDescription* field = fields; field; field = field->next) {
        if (field != fields) {
            if (at >= line.size()) {
                // Trailing fields left out read as empty ones; hexadecimal as zeros.
                int16_t places = 0;
                const uint16_t length = FieldByteLength(*field, places);
                values.push_back(FieldType(*field) == kFieldHex ? "X" + std::string(2u * length, '0')
                                                                 : Normalised(*field, "", false, fileType, decimalChar));
                continue;
            }
            if (line[at] != separator) {
                values.push_back("<unreadable: no separator>");
                return values;
            }
            ++at;
        }
        // A quote before any other field stays in its value, and CanonicalNumber then rejects it.
        bool textField = FieldType(*field) == kFieldCharacter ||
                         (fileType == 1 && FieldType(*field) == kFieldHex);
        std::string value;
        bool quoted = false;
        if (textField && at < line.size() && line[at] == '"') {
            quoted = true;
            if (!ReadQuoted(line, at, separator, value)) {
                values.push_back("<unreadable: no closing quote>");
                return values;
            }
        } else {
            size_t end = line.find(separator, at);
            if (end == std::string::npos) end = line.size();
            value = line.substr(at, end - at);
            at = end;
            if (FieldType(*field) != kFieldCharacter) value = Trim(value);
        }
        values.push_back(Normalised(*field, value, quoted && FieldType(*field) != kFieldHex && FieldType(*field) != kFieldCharacter, fileType, decimalChar));
    }
    if (at < line.size() && !Trim(line.substr(at)).empty()) values.push_back("<text after>");
    return values;
}

}  // namespace vxfrpcs::fuzz
