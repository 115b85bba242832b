// The xlsx send: the fixed text form, and the sheet written in it.
#include "table_input.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <unistd.h>

#include "interrupt.h"

namespace vxfr {
namespace {

struct FixedSetting {
    const char* name;
    const char* value;
};
// SetTableSend looks each name up and dereferences the result unchecked, so a name here must be
// one the setting table knows. CsvText and HostDateTimeText write the form these values announce:
// change them together.
constexpr FixedSetting kSheetTextForm[] = {
    {"send-type", "csv"},         {"decimal-separator", "period"}, {"date-format", "iso"},
    {"time-format", "iso"},       {"date-separator", "dft"},       {"time-separator", "dft"},
    {"header", "yes"},            {"field-delimiter", "type"},     {"string-delimiter", "type"},
};

// A text field of comma-separated text: quoted, its quotes doubled, when it holds the
// separator, a quote or a blank at either end (which an unquoted field would lose to trimming).
std::string CsvText(const std::string& text) {
    // A line end needs no test, since CellText refuses it before calling. The empty check guards
    // front() and back(), which are undefined on an empty string.
    bool quote = text.find_first_of(",\"") != std::string::npos ||
                 (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return text;
    std::string out = "\"";
    for (char c : text) {
        // The text a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// ISO dates stay; a time's and a timestamp's clock takes the host's periods (08.30.00), and a
// timestamp's date and clock are joined by a hyphen with six places of seconds.
std::string HostDateTimeText(const WorkbookCell& cell) {
    std::string text = cell.value;
    if (cell.kind == WorkbookCell::Kind::Date) return text;
    for (char& c : text)
        if (c == ':') c = '.';
    if (cell.kind == WorkbookCell::Kind::Timestamp) {
        text[10] = '-';
        size_t point = text.find('.', 19);
        std::string places = point == std::string::npos ? "" : text.substr(point + 1);
        text = text.substr(0, 19) + "." + (places + "000000").substr(0, 6);
    }
    return text;
}

// Only text cells go through CsvText; numbers and the date kinds are written unquoted. On false
// `error` names the cell and `text` keeps its former content, so the caller must not use it.
bool CellText(const WorkbookCell& cell, std::string& text, std::string& error) {
    switch (cell.kind) {
    case WorkbookCell::Kind::Empty: text.clear(); return true;
    case WorkbookCell::Kind::Number: text = cell.value; return true;
    case WorkbookCell::Kind::Date:
    case WorkbookCell::Kind::Time:
    case WorkbookCell::Kind::Timestamp: text = HostDateTimeText(cell); return true;
    case WorkbookCell::Kind::Text:
        // Quoting would not help here: Row counts on exactly one line of text for each sheet row.
        if (cell.value.find_first_of("\r\n\x1a") != std::string::npos) {
            error = "cell " + cell.reference + " holds a line end (CR, LF or 0x1A), which a line of text cannot carry";
            return false;
        }
        text = CsvText(cell.value);
        return true;
    case WorkbookCell::Kind::Boolean:
        error = "cell " + cell.reference + " holds the truth value " + cell.value +
                ", which no host field holds (make it a number or a text)";
        return false;
    case WorkbookCell::Kind::Error:
        error = "cell " + cell.reference + " holds the error " + cell.value + " instead of a value";
        return false;
    }
    return false;
}

}  // namespace

// Settings are assigned while the table is walked, so a refusal midway leaves the earlier ones
// changed. The caller must give up the send on false.
bool SetTableSend(const Invocation& invocation, Settings& settings, std::string& error) {
    if (invocation.pcFile == "-") {
        error = "an xlsx workbook cannot come from standard input: name the file";
        return false;
    }
    for (const FixedSetting& fixed : kSheetTextForm) {
        const SettingDef& def = *FindSetting(std::string_view(fixed.name));
        const SettingValue* value = settings.Find(def.number);
        // Only these two sources count as the user's own choice. A value from another source, such
        // as a default, is replaced without a message.
        if (value && (value->source == SettingSource::Option || value->source == SettingSource::Set)) {
            error = std::string("--") + fixed.name +
                    " does not apply to a send from an xlsx workbook: its cells say what each value is";
            return false;
        }
        if (!settings.Assign(def, fixed.value, SettingSource::Command, error)) return false;
    }
    // Replaces even a PC encoding the user chose, because it describes the text vxfr writes, not a
    // file of the user's.
    settings.SetText(kPcEncoding, "utf-8", SettingSource::Command);
    return true;
}

// Expects rows in rising order under their sheet numbers. `rows_` is the last row taken and equals
// the number of its line in the text. It advances before the cells are converted, so after a false
// the writer must not be used further.
bool SheetTextWriter::Row(size_t row, const std::vector<WorkbookCell>& cells, std::string& error) {
    if (row == 1) {
        for (const WorkbookCell& cell : cells) {
            if (cell.kind != WorkbookCell::Kind::Text) {
                error = "cell " + cell.reference + " of the header row holds no field name";
                return false;
            }
        }
        // Every cell up to here was text, so the width has no gaps. `lastName_` holds the cell's
        // reference, not the field name, for the message further down.
        width_ = cells.size();
        lastName_ = cells.back().reference;
    } else if (rows_ == 0) {
        error = "the sheet has no header row: row 1 names the fields";
        return false;
    } else if (row != rows_ + 1) {
        // After row 4 a row 6 fails the test 6 != 5, and row 5 is named. Accepting the gap would
        // shift all later lines against their row numbers.
        error = "row " + std::to_string(rows_ + 1) + " of the sheet is empty: delete it, or fill it, so that each row is one record";
        return false;
    } else if (cells.size() > width_) {
        // With names in A to C the width is 3, so `cells[3]` is the first cell too far, D.
        error = "cell " + cells[width_].reference + " is right of the last named field (" + lastName_ + ")";
        return false;
    }
    rows_ = row;
    line_.clear();
    // Runs over the header's width, not the row's cells: one cell "a" under three names becomes
    // "a,,".
    for (size_t c = 0; c < width_; ++c) {
        if (c) line_ += ',';
        if (c >= cells.size()) continue;
        if (!CellText(cells[c], text_, error)) return false;
        line_ += text_;
    }
    line_ += '\n';
    if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size()) {
        error = std::string("cannot write the sheet's text: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// A header without records passes. `error` must be empty on entry, since text left in it turns the
// result false.
bool SheetTextWriter::Finish(std::string& error) {
    if (rows_ == 0) error = "the sheet has no header row: row 1 names the fields";
    return error.empty();
}

// On success the file exists under `text` and the caller must end with RemoveSheetText; on failure
// it is already removed and `text` is empty.
bool PrepareTableSend(const Invocation& invocation, Settings& settings, std::string& text,
                      std::string& error) {
    // A private name: the temporary folder is shared with every other user.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vxfr-sheet-XXXXXX";
    // mkstemp writes the final name over the X's, so it needs a writable buffer ending in a null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot make a temporary file in " + pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
        return false;
    }
    text = name.data();
    TrackTemporaryFile(text.c_str());
    std::unique_ptr<FILE, int (*)(FILE*)> out(::fdopen(fd, "wb"), std::fclose);
    SheetTextWriter writer(out.get());
    std::string sheetName;
    bool written = out && ReadWorkbookSheet(invocation.pcFile, invocation.sheet, sheetName,
                                            [&](size_t row, const std::vector<WorkbookCell>& cells, std::string& why) {
                                                return writer.Row(row, cells, why);
                                            }, error) &&
                   writer.Finish(error);
    if (!out) {
        ::close(fd);
        error = std::string("cannot write the sheet's text: ") + std::strerror(errno);
    }
    if (std::fclose(out.release()) != 0 && written) {
        error = std::string("cannot write the sheet's text: ") + std::strerror(errno);
        written = false;
    }
    if (!written) {
        error = invocation.pcFile + ": " + (sheetName.empty() ? "" : "sheet " + sheetName + ": ") + error;
        RemoveSheetText(text);
        return false;
    }
    // Set last, so that a failed preparation leaves the PC file name as it was.
    settings.SetText(kPcFileName, text, SettingSource::Command);
    return true;
}

// A second call does nothing, because the first clears the name. The file is deleted before it is
// untracked, so it never exists without being tracked.
void RemoveSheetText(std::string& text) {
    if (text.empty()) return;
    ::unlink(text.c_str());
    UntrackTemporaryFile(text.c_str());
    text.clear();
}

}  // namespace vxfr
