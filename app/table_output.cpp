// xlsx and jsonl receives: the form asked of the library, and the output written from it.
#include "table_output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupt.h"

namespace vxfr {
namespace {

// Stays null until SetWorkbookWriter is called; WriteTableOutput tests it and reports an xlsx
// receive without a writer as an error.
WorkbookWriter workbookWriter = nullptr;

// The form vxfr reads: each setting and its value. An option that sets one of them is refused.
struct FixedSetting {
    const char* name;
    const char* value;
};
// Each name must exist in the setting table, since SetTableReceive dereferences the lookup
// unchecked. There is no header line because the field names come from the typed description, so
// the first line is already a record.
constexpr FixedSetting kTableForm[] = {
    {"receive-type", "csv"},      {"decimal-separator", "period"}, {"date-format", "iso"},
    {"time-format", "iso"},       {"date-separator", "dft"},       {"time-separator", "dft"},
    {"header", "no"},             {"field-delimiter", "type"},     {"string-delimiter", "type"},
    {"quote", "type"},            {"trim", "type"},                {"numbers", "full"},
    {"eol", "lf"},                {"eof-mark", "none"},            {"receive-writes-fdf", "yes"},
    {"typed-fdf", "yes"},          {"quoted-line-ends", "yes"},
};

// Compares bytes, so capitals matter: .XLSX does not match .xlsx.
bool EndsWith(const std::string& text, const char* end) {
    size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Every control character as its escape, DEL and the C1 controls (UTF-8 C2 80 to C2 9F) too,
// which JSON would take raw: the same string, and a terminal shown the file obeys none of them.
void JsonString(std::string& out, const std::string& text) {
    out += '"';
    char escaped[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Zero at the end of the text lies outside 80 to 9F, so a final C2 byte is copied as it
        // is.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c == 0xC2 ? text[++i] & 0xFF : c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// The digit groups of a date, time or timestamp as the host writes them in ISO form
// (2024-01-02, 08.30.00, 2024-01-02-08.30.00.000000).
std::vector<std::string> DigitGroups(const std::string& text) {
    // The last group is the open one. A separator starts a new group only when the open one has
    // digits, so leading or doubled separators add nothing, and a trailing one leaves an empty
    // group that is dropped. A host timestamp gives seven groups, a time three.
    std::vector<std::string> groups(1);
    for (char c : text) {
        if (c >= '0' && c <= '9') groups.back() += c;
        else if (!groups.back().empty()) groups.emplace_back();
    }
    if (groups.back().empty()) groups.pop_back();
    return groups;
}

// ISO 8601: 08:30:00, 2024-01-02T08:30:00.000000; the text as it came when it is not of that form.
std::string IsoText(const ReceivedField& field, const std::string& text) {
    std::vector<std::string> g = DigitGroups(text);
    // Only the number of groups is tested, not their lengths. A date is already in ISO form and
    // falls through unchanged, as does a timestamp without a fraction, which has six groups.
    if (field.kind == ReceivedField::Kind::Time && g.size() == 3) return g[0] + ":" + g[1] + ":" + g[2];
    if (field.kind == ReceivedField::Kind::Timestamp && g.size() == 7)
        return g[0] + "-" + g[1] + "-" + g[2] + "T" + g[3] + ":" + g[4] + ":" + g[5] + "." + g[6];
    return text;
}

// MYLIB/ORDERS(JAN) first loses its library, then everything from the parenthesis on, leaving
// ORDERS. Excel accepts at most 31 characters in a sheet name.
std::string SheetName(const std::string& hostFile) {
    std::string name = hostFile.substr(hostFile.find('/') == std::string::npos ? 0 : hostFile.find('/') + 1);
    name = name.substr(0, name.find('('));
    return name.empty() ? "Sheet1" : name.substr(0, 31);
}

// Must name the encoding the library wrote the text in, or ReceivedRows would decode it wrongly.
// SetTableReceive turns any chosen encoding into utf-8, so testing for a non-empty value is
// enough.
std::string CodePageOf(const Settings& settings) {
    if (!settings.Text(kPcEncoding).empty()) return "UTF-8";  // as SetTableReceive chose
    return settings.Number(kTranslation) == 1 ? "IBM437" : "CP1252";  // setting 197: ascii, else ansi
}

}  // namespace

void SetWorkbookWriter(WorkbookWriter writer) { workbookWriter = writer; }

// Next returns false both at the end and on failure, and only `error` tells them apart. It must
// therefore be empty on entry. Each record must supply a value for every field, as `values` is
// indexed by field.
bool WriteJsonLines(FILE* out, const std::vector<ReceivedField>& fields, ReceivedRows& rows,
                    std::string& error) {
    std::vector<std::string> values;
    std::string line;
    while (rows.Next(values, error)) {
        line = "{";
        for (size_t i = 0; i < fields.size(); ++i) {
            const ReceivedField& field = fields[i];
            if (i) line += ", ";
            JsonString(line, field.name);
            line += ": ";
            // A number a double cannot hold goes as its exact text.
            if (field.kind == ReceivedField::Kind::Number && !TooManyDigitsForDouble(values[i])) {
                // Unquoted, which relies on the period that kTableForm asks for: a decimal comma
                // would break the JSON.
                line += values[i];
            } else {
                JsonString(line, IsoText(field, values[i]));
            }
        }
        line += "}\n";
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) {
            error = std::string("cannot write: ") + std::strerror(errno);
            return false;
        }
    }
    return error.empty();
}

void TakeOutputType(Invocation& invocation) {
    bool receive = invocation.command == "receive";
    if (!receive && invocation.command != "send") return;
    for (auto it = invocation.options.begin(); it != invocation.options.end();) {
        if (receive ? it->first == "receive-type" && (it->second == "xlsx" || it->second == "jsonl")
                    : it->first == "send-type" && it->second == "xlsx") {
            invocation.outputType = it->second;
            // erase returns the following element, so the loop must not advance here. When the
            // option is repeated, all such entries go and the last one counts.
            it = invocation.options.erase(it);
        } else {
            ++it;
        }
    }
    // A type taken from the options wins over the extension: jsonl asked for with out.xlsx stays
    // jsonl.
    if (invocation.outputType.empty()) {
        if (EndsWith(invocation.pcFile, ".xlsx")) invocation.outputType = "xlsx";
        if (receive && EndsWith(invocation.pcFile, ".jsonl")) invocation.outputType = "jsonl";
    }
}

std::string ReceivedTextName(const Invocation& invocation) {
    // Standard output has no folder: the text waits in the temporary folder.
    if (invocation.pcFile == "-") {
        const char* tmp = std::getenv("TMPDIR");
        // The process id keeps simultaneous runs apart, yet repeated calls in one run agree.
        // Process 4711 without TMPDIR gets /tmp/vxfr-4711.csv, and its description the same name
        // with .fdf added.
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/vxfr-" + std::to_string(::getpid()) + ".csv";
    }
    return invocation.pcFile;
}

std::string ReceivedDescriptionName(const Invocation& invocation) {
    return ReceivedTextName(invocation) + ".fdf";
}

bool SetTableReceive(const Invocation& invocation, Settings& settings, std::string& error) {
    if (invocation.outputType == "xlsx" && invocation.pcFile == "-") {
        error = "an xlsx workbook cannot go to standard output: name the file";
        return false;
    }
    const SettingDef& fdf = *FindSetting(kReceiveFdfName);
    const SettingValue* given = settings.Find(kReceiveFdfName);
    // Has to come before the SetText below, which fills this same setting with vxfr's own name.
    if (given && given->source != SettingSource::Default && !given->text.empty()) {
        error = "--fdf does not apply to an " + invocation.outputType + " receive: the field names are in the file";
        return false;
    }
    for (const FixedSetting& fixed : kTableForm) {
        const SettingDef& def = *FindSetting(std::string_view(fixed.name));
        const SettingValue* value = settings.Find(def.number);
        if (value && (value->source == SettingSource::Option || value->source == SettingSource::Set)) {
            error = std::string("--") + fixed.name + " does not apply to an " + invocation.outputType +
                    " receive: vxfr writes that file in its own form";
            return false;
        }
        if (!settings.Assign(def, fixed.value, SettingSource::Command, error)) return false;
    }
    // Workbooks and JSON are Unicode: with any PC encoding chosen the text vxfr reads back is
    // UTF-8, which holds every character the host sends.
    if (!settings.Text(kPcEncoding).empty()) settings.SetText(kPcEncoding, "utf-8", SettingSource::Command);
    settings.SetText(kPcFileName, ReceivedTextName(invocation), SettingSource::Command);
    settings.SetText(fdf.number, ReceivedDescriptionName(invocation), SettingSource::Command);
    return true;
}

// The description is read first because its fields tell ReceivedRows how to read the text. Both
// inputs are opened before any output is made, so a failure there leaves the target untouched.
bool WriteTableOutput(const Invocation& invocation, const Settings& settings,
                      const std::string& receivedText, const std::string& receivedDescription,
                      std::string& error) {
    std::vector<ReceivedField> fields;
    if (!ReadTypedDescription(receivedDescription, fields, error)) return false;
    ReceivedRows rows(fields, CodePageOf(settings));
    if (!rows.Open(receivedText, error)) return false;
    if (invocation.pcFile == "-") {
        bool written = WriteJsonLines(stdout, fields, rows, error);
        // The flush stands first so that it runs even when writing failed.
        return std::fflush(stdout) == 0 && written;
    }
    // Built under a temporary name in the target's folder and put in place whole.
    const std::string& target = invocation.pcFile;
    size_t slash = target.rfind('/');
    // The same folder matters because rename cannot cross file systems. The target out/a.xlsx
    // gives out/.vxfr-XXXXXX, and a bare name gives a file in the current folder.
    std::string pattern = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".vxfr-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write '" + target + "': " + std::strerror(errno);
        return false;
    }
    const std::string temporary = name.data();
    TrackTemporaryFile(temporary.c_str());
    struct stat existing {};
    // mkstemp creates the file for its owner only, so the mode is set here: that of the file being
    // replaced, or the usual one for a new file. umask can be read only by setting it, hence the
    // call that puts it back. A mask of 022 gives 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~mask);
    bool written = false;
    if (invocation.outputType == "xlsx") {
        ::close(fd);
        written = workbookWriter != nullptr &&
                  workbookWriter(temporary, SheetName(invocation.hostFile), fields, rows, error);
        if (!workbookWriter) error = "this vxfr was built without the workbook writer";
    } else {
        FILE* out = ::fdopen(fd, "wb");
        written = out != nullptr && WriteJsonLines(out, fields, rows, error);
        // Buffered bytes may fail only at the close, so its result counts too. Testing `written`
        // keeps an earlier reason from being overwritten.
        if (out && std::fclose(out) != 0 && written) {
            error = "cannot write '" + target + "': " + std::strerror(errno);
            written = false;
        }
    }
    // The old target stays whole until this step and is replaced in one go.
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot put '" + target + "' in place: " + std::strerror(errno);
        written = false;
    }
    // After a successful rename the temporary name is gone, so only a failure has something to
    // delete.
    if (!written) ::unlink(temporary.c_str());
    UntrackTemporaryFile(temporary.c_str());
    return written;
}

}  // namespace vxfr
