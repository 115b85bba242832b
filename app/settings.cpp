// The settings table and the value store behind the terminal's state service.
#include "settings.h"

#include <array>
#include <charconv>
#include <cstring>
#include <strings.h>
#include <utility>

#include "link/pc_file_types.h"

namespace vxfr {
namespace {

// Values leave gaps on purpose of the numbering: 2 has no name here, so InRange refuses it for
// link-mode. The rows of kTable refer to these lists through spans, which is why each list has
// static storage and must not become a temporary.
constexpr std::array<SettingChoice, 3> kLinkModes = {{
    {"router", 1}, {"sample", 3}, {"nsrouter", 4}}};
// Shared by every yes/no row of kTable, so a name added here is accepted by all of them. The
// digits 0 and 1 are accepted as well, through ParseNumber.
constexpr std::array<SettingChoice, 2> kYesNo = {{{"no", 0}, {"yes", 1}}};
// The PC file types' names come from the library's table of types, row by row.
constexpr auto kFileTypes = [] {
    // The list is built at compile time and takes its length from the library's count, so a type
    // added there appears here without an edit.
    std::array<SettingChoice, vxfrpcs::kPcFileTypeCount> choices{};
    for (size_t i = 0; i < choices.size(); ++i) {
        // The value is the row's code, not its index, so the order of the library's rows does not
        // matter to parsing.
        choices[i] = {vxfrpcs::kPcFileTypes[i].name, vxfrpcs::kPcFileTypes[i].code};
    }
    return choices;
}();
constexpr std::array<SettingChoice, 2> kHostFileTypes = {{
    {"data", vxfrpcs::kHostFileData}, {"source", vxfrpcs::kHostFileSource}}};
constexpr std::array<SettingChoice, 4> kAuthorities = {{
    {"all", 0}, {"none", 1}, {"read", 2}, {"read-write", 3}}};
constexpr std::array<SettingChoice, 7> kTimeFormats = {{
    {"dds", 0}, {"dft", 1}, {"eur", 2}, {"hms", 3}, {"iso", 4}, {"jis", 5}, {"usa", 6}}};
// The codes are not those of kTimeFormats: eur is 3 here and 2 there, usa is 8 here and 6 there.
// The two lists cannot be exchanged or merged.
constexpr std::array<SettingChoice, 10> kDateFormats = {{
    {"dds", 0}, {"dft", 1}, {"dmy", 2}, {"eur", 3}, {"iso", 4}, {"jis", 5}, {"jul", 6},
    {"mdy", 7}, {"usa", 8}, {"ymd", 9}}};
// Times and dates share one numbering of separators, and each list leaves out what the other alone
// may use: 3 (dash) and 7 (slash) are missing here, 1 (colon) is missing from kDateSeparators. The
// gaps make InRange refuse those numbers.
constexpr std::array<SettingChoice, 6> kTimeSeparators = {{
    {"blank", 0}, {"colon", 1}, {"comma", 2}, {"dft", 4}, {"nul", 5}, {"period", 6}}};
constexpr std::array<SettingChoice, 7> kDateSeparators = {{
    {"blank", 0}, {"comma", 2}, {"dash", 3}, {"dft", 4}, {"nul", 5}, {"period", 6},
    {"slash", 7}}};
// The same codes for comma and period as in the separator lists above.
constexpr std::array<SettingChoice, 2> kDecimalSeparators = {{{"comma", 2}, {"period", 6}}};
constexpr std::array<SettingChoice, 2> kReceiveOutputs = {{{"display", 0}, {"file", 1}}};
constexpr std::array<SettingChoice, 3> kCreateModes = {{{"file", 0}, {"member", 1}, {"none", 2}}};
constexpr std::array<SettingChoice, 2> kTranslations = {{{"ansi", 0}, {"ascii", 1}}};
// vxfr never replaces records without the question or --yes: the setting has no other value.
constexpr std::array<SettingChoice, 1> kAlwaysYes = {{{"yes", 1}}};
// Settings beyond the seed's: 0 is the seed's form in each.
constexpr std::array<SettingChoice, 5> kFieldDelimiters = {{
    {"type", 0}, {"tab", 9}, {"comma", 44}, {"semicolon", 59}, {"pipe", 124}}};
// 0xFFFF lies above any single byte, so none can never be confused with a quote given as one
// character, and it still fits the 16 bits the library keeps.
constexpr std::array<SettingChoice, 2> kStringDelimiters = {{{"type", 0}, {"none", 0xFFFF}}};
constexpr std::array<SettingChoice, 3> kQuoteModes = {{{"type", 0}, {"needed", 1}, {"always", 2}}};
// The name none has a different number from list to list: 4 here, because 0 already means the
// type's own trimming, but 0 in kRecordFormats, 1 in kEndOfFileMarks and 2 in kCreateModes.
constexpr std::array<SettingChoice, 5> kTrimModes = {{
    {"type", 0}, {"trailing", 1}, {"leading", 2}, {"both", 3}, {"none", 4}}};
constexpr std::array<SettingChoice, 2> kNumberForms = {{{"short", 0}, {"full", 1}}};
constexpr std::array<SettingChoice, 2> kGraphicForms = {{{"hex", 0}, {"characters", 1}}};
// In this list, kEndOfFileMarks and kNumberForms, 0 is the value kClassicForms sets, while the
// rows in kTable default to 1: full numbers, lf and no final mark.
constexpr std::array<SettingChoice, 2> kLineEnds = {{{"crlf", 0}, {"lf", 1}}};
constexpr std::array<SettingChoice, 2> kEndOfFileMarks = {{{"mark", 0}, {"none", 1}}};
constexpr std::array<SettingChoice, 2> kSendFields = {{{"description", 0}, {"host", 1}}};
constexpr std::array<SettingChoice, 4> kRecordFormats = {{{"none", 0}, {"fixed", 1}, {"v", 2}, {"vb", 3}}};
constexpr std::array<SettingChoice, 2> kRdwOrders = {{{"big", 0}, {"little", 1}}};
constexpr std::array<SettingChoice, 2> kBlankNumbers = {{{"refuse", 0}, {"zero", 1}}};

// Short names for the kinds, so that each row of kTable stays on one line.
constexpr SettingKind N = SettingKind::Number;
constexpr SettingKind S = SettingKind::Text;
constexpr SettingKind C = SettingKind::Character;
// An empty list makes InRange fall back on minimum and maximum. A Number row that uses it must
// therefore give both bounds: left at their defaults of 0 they would accept nothing but 0. Text
// rows use it too, but are checked by size alone.
constexpr std::span<const SettingChoice> kAny{};

// Sized by its rows, so that a new setting is one line.
const SettingDef kTable[] = {
    {39, "link-mode", N, 0, 1, "", kLinkModes, "how the host is reached: router, nsrouter, or sample (the built-in sample host)"},
    {40, "system", S, 221, 0, "", kAny, "host system named in the SYSTEM clause"},
    {117, "send-uses-fdf", N, 0, 0, "", kYesNo, "a send takes fields and options from a PC file description file"},
    {118, "receive-writes-fdf", N, 0, 0, "", kYesNo, "a receive writes a PC file description file"},
    {119, "send-type", N, 0, 2, "", kFileTypes, "PC file type of a send"},
    {120, "receive-type", N, 0, 2, "", kFileTypes, "PC file type of a receive"},
    {121, "host-file-type", N, 0, 0, "", kHostFileTypes, "host file of a send: data or source"},
    {122, "authority", N, 0, 0, "", kAuthorities, "public authority of a created host file"},
    {123, "record-length", N, 0, 92, "", kAny, "record length of a created source file", 1, 32767},
    {124, "time-format", N, 0, 1, "", kTimeFormats, "time format"},
    {125, "date-format", N, 0, 1, "", kDateFormats, "date format"},
    {126, "time-separator", N, 0, 4, "", kTimeSeparators, "time separator"},
    {127, "date-separator", N, 0, 4, "", kDateSeparators, "date separator"},
    {128, "ignore-decimal-errors", N, 0, 0, "", kYesNo, "ignore decimal data errors on the host"},
    {130, "decimal-separator", N, 0, 6, "", kDecimalSeparators, "decimal separator of PC numbers"},
    {131, "receive-output", N, 0, 1, "", kReceiveOutputs, "where a receive goes (set by receive and show)"},
    {132, "file-text", S, 51, 0, "", kAny, "description text of a created host file"},
    {133, "member-text", S, 51, 0, "", kAny, "description text of a created member"},
    {134, "select", S, 221, 0, "", kAny, "columns of a receive (empty: all)"},
    {135, "where", S, 220, 0, "", kAny, "where condition of a receive"},
    {136, "group-by", S, 220, 0, "", kAny, "group by list of a receive"},
    {137, "order-by", S, 220, 0, "", kAny, "order by list of a receive"},
    {138, "leading-where", S, 220, 0, "", kAny, "leading selection condition, joined with the where condition"},
    {139, "having", S, 220, 0, "", kAny, "having condition of a receive"},
    {140, "send-fdf", S, 221, 0, "", kAny, "PC file description file of a send"},
    {141, "receive-fdf", S, 221, 0, "", kAny, "PC file description file a receive writes"},
    {147, "pc-file", S, 1025, 0, "", kAny, "PC file of the transfer (set by the command)"},
    {148, "host-file", S, 1025, 0, "", kAny, "host file of the transfer (set by the command)"},
    {149, "sort-sequence", S, 221, 0, "*JOB", kAny, "sort sequence of the host job"},
    {150, "create", N, 0, 2, "", kCreateModes, "what a send creates on the host: file, member or none"},
    {151, "reffile", S, 221, 0, "", kAny, "reference file for the fields of a created data file"},
    {176, "file-option", N, 0, 0, "", kAny, "option of the PC data and description files", 0, 65535},
    {196, "count", N, 0, 0, "", kYesNo, "count the rows before a receive"},
    {197, "translation", N, 0, 0, "", kTranslations, "PC code page: ansi (Windows) or ascii (PC)"},
    {198, "ask-before-replace", N, 0, 1, "", kAlwaysYes, "a send asks (2002) before it replaces records, also with --create"},
    {201, "header", N, 0, 1, "", kYesNo, "a header row of field names in delimited text: written first by a receive, read first by a send"},
    {202, "skip-lines", N, 0, 0, "", kAny, "lines a send passes over unread before the data (and the header)", 0, 65535},
    {203, "append", N, 0, 0, "", kYesNo, "a send adds its records after the member's own instead of replacing them"},
    {204, "field-delimiter", C, 0, 0, "", kFieldDelimiters, "field separator of delimited text: one character, or type (the type's own)"},
    {205, "string-delimiter", C, 0, 0, "", kStringDelimiters, "quote of character fields: one character, none, or type (\")"},
    {206, "quote", N, 0, 0, "", kQuoteModes, "which character fields are quoted: needed, always, or type (the type's own)"},
    {207, "trim", N, 0, 0, "", kTrimModes, "blanks removed from received character fields of delimited text"},
    {208, "numbers", N, 0, 1, "", kNumberForms, "number form of received text: full (98000.00 0.15 0, fixed text: a leading zero where the column has room) or short (98000. .15, a zoned or packed zero without places an empty field)"},
    {209, "eol", N, 0, 1, "", kLineEnds, "line end of received text: crlf or lf"},
    {210, "eof-mark", N, 0, 1, "", kEndOfFileMarks, "end of received text: mark (a final 0x1A) or none"},
    {211, "send-fields", N, 0, 1, "", kSendFields, "fields of a send without --fdf: host (the host file's own) or description (needs --fdf)"},
    {212, "error-limit", N, 0, 0, "", kAny, "refused lines a send passes over (0: the first refused line stops it)", 0, 65535},
    {213, "pc-encoding", S, 51, 0, "", kAny, "PC encoding: utf-8, cp437, cp850, cp852, cp858, windows-1250..1258, iso-8859-1, iso-8859-15 (default: the locale's; empty: translation decides)"},
    {214, "byte-order-mark", N, 0, 0, "", kYesNo, "a UTF-8 receive begins its PC file with a byte-order mark"},
    {215, "substitute", N, 0, 0, "", kYesNo, "replace characters without an equivalent by the substitute character, and count them"},
    {216, "typed-fdf", N, 0, 0, "", kYesNo, "a text type's description file gives dates 3, times 4, timestamps 5 and hex 7 instead of 1 and 2"},
    {226, "quoted-line-ends", N, 0, 0, "", kYesNo, "delimited text quotes a character value holding CR, LF or 0x1A instead of refusing it (xlsx and jsonl read it; a send does not)"},
    {229, "strict-fields", N, 0, 0, "", kYesNo, "a delimited line with fewer fields than the file is refused, not filled with blanks, zeros and null dates"},
    {232, "record-format", N, 0, 0, "", kRecordFormats, "framing of host-record files (--type host): fixed, v (RDW), vb (BDW blocks); none: the library's own reading"},
    {233, "rdw-order", N, 0, 0, "", kRdwOrders, "byte order of RDW and BDW lengths: big (the mainframe's) or little"},
    {234, "blank-numbers", N, 0, 0, "", kBlankNumbers, "a zoned or packed field of blanks in a host-record send: refuse, or zero (counted)"},
    {270, "graphic-form", N, 0, 1, "", kGraphicForms, "graphic fields in text files: their characters in the PC encoding, or the hex of their UTF-16 (the library's default)"},
};

// The library's historic forms, which vxfr's defaults above differ from: no header row, short
// numbers, CR LF and a final 0x1A.
constexpr std::array<std::pair<uint16_t, int32_t>, 4> kClassicForms = {{
    {201, 0}, {208, 0}, {209, 0}, {210, 0}}};

// PC file types vxfr writes and reads itself, beyond the library's: a receive's xlsx and jsonl,
// a send's xlsx (see table_output.cpp and table_input.cpp).
constexpr std::array<const char*, 2> kReceiveTypesOfVxfr = {"xlsx", "jsonl"};
constexpr std::array<const char*, 1> kSendTypesOfVxfr = {"xlsx"};

// Reads a whole text as a decimal or 0x number: "0x1F" gives 31, "-5" gives -5 and "010" gives 10,
// as a leading zero does not mean octal. Blanks around the number and a leading plus are refused,
// since from_chars accepts neither.
std::optional<int32_t> ParseNumber(std::string_view text) {
    int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    int base = 10;
    // A bare "0x" is too short for this branch. It is read as decimal, stops at the x and is
    // refused below for its unread rest.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        base = 16;
    }
    auto [end, ec] = std::from_chars(first, last, value, base);
    // The value is read into 64 bits so that too wide a number is refused instead of wrapped:
    // 4294967297 would otherwise become 1. The test of end refuses trailing characters, as in
    // "12a".
    if (ec != std::errc() || end != last || first == last || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Named values are matched exactly, not as a span from lowest to highest. Bounds are inclusive:
// record-length takes 1 and 32767 but not 0.
bool InRange(const SettingDef& def, int32_t number) {
    if (def.choices.empty()) return number >= def.minimum && number <= def.maximum;
    for (const SettingChoice& choice : def.choices)
        if (choice.value == number) return true;
    return false;
}

}  // namespace

std::span<const SettingDef> SettingTable() { return kTable; }

// The first matching row wins, so numbers must be unique in kTable. The result points into the
// static table: it stays valid for the whole run and is not freed by the caller.
const SettingDef* FindSetting(uint16_t number) {
    for (const SettingDef& def : kTable)
        if (def.number == number) return &def;
    return nullptr;
}

// The name must match in full and in case, unlike the names of values, which ParseSettingValue
// compares without regard to case.
const SettingDef* FindSetting(std::string_view name) {
    for (const SettingDef& def : kTable)
        if (name == def.name) return &def;
    return nullptr;
}

// Names come before characters: for field-delimiter 44 gives "comma", 33 gives "!" and 233, being
// outside printable ASCII, gives "233".
std::string DescribeNumber(const SettingDef& def, int32_t value) {
    for (const SettingChoice& choice : def.choices)
        if (choice.value == value) return choice.name;
    if (def.kind == SettingKind::Character && value >= 32 && value < 127)
        return std::string(1, static_cast<char>(value));
    return std::to_string(value);
}

// 120 and 119 are the receive-type and send-type rows of kTable and must change together with
// them. The spans refer to static arrays, so callers may keep them.
std::span<const char* const> TypeNamesOfVxfr(uint16_t number) {
    if (number == 120) return kReceiveTypesOfVxfr;
    if (number == 119) return kSendTypesOfVxfr;
    return {};
}

// The classic values are themselves 0, so a caller must test whether the optional holds a value,
// not whether that value is nonzero.
std::optional<int32_t> ClassicForm(uint16_t number) {
    for (const auto& [classic, value] : kClassicForms)
        if (classic == number) return value;
    return std::nullopt;
}

// Overwrites these settings whatever their present source, because the store does not rank
// sources. It has to run before the sources that are meant to win: called after a --set of header
// to yes, it would put header back to 0.
void SetClassicForms(Settings& settings) {
    for (const auto& [number, value] : kClassicForms) settings.SetNumber(number, value, SettingSource::Classic);
}

// The switch has no default label, so a compiler can warn when a new source is left out. The
// return after it serves only a value outside the enumeration.
const char* SourceName(SettingSource source) {
    switch (source) {
    case SettingSource::Default: return "default";
    case SettingSource::Classic: return "classic";
    case SettingSource::Profile: return "profile";
    case SettingSource::System: return "system";
    case SettingSource::Command: return "command";
    case SettingSource::Option: return "option";
    case SettingSource::Set: return "--set";
    }
    return "default";
}

// Tries the forms in a fixed order: single character, text, named value, number. The result still
// has the source Default; Assign fills in the real one. An empty text is a valid value for a Text
// setting and is refused for the other kinds.
std::optional<SettingValue> ParseSettingValue(const SettingDef& def, std::string_view text,
                                              std::string& error) {
    SettingValue value;
    // One character stands for itself; names and numbers as for any number.
    if (def.kind == SettingKind::Character && text.size() == 1) {
        // This comes before names and numbers, so "9" for field-delimiter is the digit with code
        // 57, not the tab; the tab is given as "tab" or "0x9". The cast keeps a byte above 127
        // positive where char is signed: 0xE9 becomes 233, not -23. A character of several bytes
        // in UTF-8 does not get here, as its size is not 1.
        value.number = static_cast<uint8_t>(text[0]);
        return value;
    }
    if (def.kind == SettingKind::Text) {
        // The library reads at most size-1 characters; a longer text would be cut silently.
        if (text.size() >= def.size) {
            // The size includes the terminator: file-text has 51, so 50 bytes pass and 51 are
            // refused with a message naming 50.
            error = std::string("value of ") + def.name + " is longer than " +
                    std::to_string(def.size - 1) + " characters";
            return std::nullopt;
        }
        value.text = std::string(text);
        return value;
    }
    for (const SettingChoice& choice : def.choices) {
        // The lengths are compared first because strncasecmp looks at text.size() characters only:
        // without that test "com" would pass as "comma". The text is a view and need not end in a
        // zero, so its own length has to bound the comparison.
        if (text.size() == std::strlen(choice.name) &&
            strncasecmp(text.data(), choice.name, text.size()) == 0) {
            value.number = choice.value;
            return value;
        }
    }
    std::optional<int32_t> number = ParseNumber(text);
    if (number && InRange(def, *number)) {
        value.number = *number;
        return value;
    }
    // A number that was read but not allowed gets another message than a text that is no number.
    // For link-mode, 2 gives "value 2 is out of range for link-mode (one of: router=1 sample=3
    // nsrouter=4)", while "abc" gives "invalid value 'abc' for link-mode" and the same list.
    error = std::string(number ? "value " : "invalid value '") + std::string(text) +
            (number ? " is out of range for " : "' for ") + def.name;
    if (!def.choices.empty()) {
        error += " (one of:";
        for (const SettingChoice& choice : def.choices)
            error += std::string(" ") + choice.name + "=" + std::to_string(choice.value);
        // These names are listed without a number because they have none in the library's
        // numbering.
        for (const char* name : TypeNamesOfVxfr(def.number)) error += std::string(" ") + name;
        error += ")";
    } else {
        error += " (a number from " + std::to_string(def.minimum) + " to " +
                 std::to_string(def.maximum) + ")";
    }
    return std::nullopt;
}

// Gives every row an entry, so Find returns null only for numbers outside the table that nobody
// has set. Both number and text are filled whatever the kind; the source is Default from the
// struct's own initializer.
Settings::Settings() {
    for (const SettingDef& def : kTable) {
        SettingValue value;
        value.number = def.defaultNumber;
        value.text = def.defaultText;
        values_[def.number] = value;
    }
}

// Parses before it touches the store, so a refused text leaves the earlier value and source as
// they were. An accepted one replaces the entry whatever source it had: precedence comes only from
// the order in which callers apply the sources.
bool Settings::Assign(const SettingDef& def, std::string_view text, SettingSource source,
                      std::string& error) {
    std::optional<SettingValue> value = ParseSettingValue(def, text, error);
    if (!value) return false;
    value->source = source;
    values_[def.number] = *value;
    return true;
}

// Stores the number without InRange, so the caller answers for its being allowed. A number outside
// the table gets a new entry. The source changes even when the value stays the same.
void Settings::SetNumber(uint16_t number, int32_t value, SettingSource source) {
    SettingValue& entry = values_[number];
    entry.number = value;
    entry.source = source;
}

// Unlike Assign, this does not compare the length with the setting's size; that is left to the
// caller.
void Settings::SetText(uint16_t number, std::string text, SettingSource source) {
    SettingValue& entry = values_[number];
    entry.text = std::move(text);
    entry.source = source;
}

// A result of 0 may be a stored 0, a Text setting or an unknown number. Find tells these apart.
int32_t Settings::Number(uint16_t number) const {
    const SettingValue* value = Find(number);
    return value ? value->number : 0;
}

// The kind decides which half of the entry is read. A Character setting holding a comma reads as
// "44", not as the name DescribeNumber gives. An entry set outside the table has no kind and
// returns its text.
std::string Settings::Text(uint16_t number) const {
    const SettingValue* value = Find(number);
    if (!value) return {};
    const SettingDef* def = FindSetting(number);
    if (def && def->kind != SettingKind::Text) return std::to_string(value->number);
    return value->text;
}

// The pointer stays valid as long as this object, since map entries do not move when others are
// added and nothing here erases them. What it points to changes with the next assignment to the
// same setting.
const SettingValue* Settings::Find(uint16_t number) const {
    auto it = values_.find(number);
    return it == values_.end() ? nullptr : &it->second;
}

}  // namespace vxfr
