// The xlsx workbook of a receive, with libxlsxwriter. Linked into the vxfr program only.
#include "workbook_writer.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <xlsxwriter.h>

namespace vxfr {
namespace {

// The date of "2024-01-02", the time of "08.30.00", both of "2024-01-02-08.30.00.000001";
// false for a text of another form, or a date before the workbook's first day (1900-01-01).
bool ParseDateTime(const ReceivedField& field, const std::string& text, lxw_datetime& when) {
    // Runs of digits become the parts, whatever separates them, so dates, times and timestamps
    // share one split.
    std::vector<int> parts;
    std::string digits;
    // The added space ends the last run of digits, which would otherwise never reach the parts.
    for (char c : text + " ") {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (!digits.empty()) {
            parts.push_back(std::atoi(digits.c_str()));
            // The seventh part is the fraction of a second, brought to six places as microseconds:
            // "5" gives 500000 and "000001" gives 1.
            if (parts.size() == 7) parts.back() = std::atoi((digits + "000000").substr(0, 6).c_str());
            digits.clear();
        }
    }
    when = lxw_datetime{};
    switch (field.kind) {
    case ReceivedField::Kind::Date:
        if (parts.size() != 3) return false;
        when = {parts[0], parts[1], parts[2], 0, 0, 0};
        break;
    case ReceivedField::Kind::Time:
        if (parts.size() != 3) return false;
        // With a zero date the library stores only the fraction of a day: 08.30.00 becomes about
        // 0.354167.
        when = {0, 0, 0, parts[0], parts[1], static_cast<double>(parts[2])};
        break;
    default:
        // The workbook keeps milliseconds: a timestamp with finer places goes as its text.
        if (parts.size() != 7 || parts[6] % 1000 != 0) return false;
        // Seconds carry the fraction: 30 and 123000 give 30.123. A timestamp without a fraction
        // has six parts and was refused above.
        when = {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5] + parts[6] / 1e6};
        break;
    }
    // A time has year 0, so the range of years is not asked of it.
    return field.kind == ReceivedField::Kind::Time || (when.year >= 1900 && when.year <= 9999);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A cell's text as the workbook must hold it: a reader takes _xHHHH_ as the character HHHH, so
// a text that spells one has its underscore escaped (_x005F_) and reads back as it is.
// libxlsxwriter writes the control characters themselves as _xHHHH_.
std::string CellText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // All seven characters must lie within the text; the length is tested before any of them
        // is read.
        const bool spelled = text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && IsHexDigit(text[i + 2]) &&
                             IsHexDigit(text[i + 3]) && IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5]) &&
                             text[i + 6] == '_';
        // The escape lacks its closing underscore because the text's own follows: "_x0041_"
        // becomes "_x005F_x0041_". The scan then moves on by one character, so an underscore
        // shared by two such spellings is tested again.
        out += spelled ? "_x005F" : "";
        out += text[i];
    }
    return out;
}

lxw_error WriteText(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t column, const std::string& text,
                    lxw_format* format) {
    // An empty text without a format writes no cell; one beyond the library's limit of 32767
    // characters returns an error, which ends the writing.
    return worksheet_write_string(worksheet, row, column, CellText(text).c_str(), format);
}

// Shares one format among all cells of a pattern. The workbook owns the formats and frees them
// when it closes, so no pointer from here may be used after that.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}
    lxw_format* Number(int scale) {
        // Scale 2 gives "0.00"; zero or a negative scale gives "0", which also keeps a negative
        // from becoming a huge length.
        std::string pattern = scale > 0 ? "0." + std::string(static_cast<size_t>(scale), '0') : "0";
        return Get(pattern);
    }
    lxw_format* Get(const std::string& pattern) {
        auto it = formats_.find(pattern);
        if (it != formats_.end()) return it->second;
        lxw_format* format = workbook_add_format(workbook_);
        format_set_num_format(format, pattern.c_str());
        return formats_[pattern] = format;
    }

private:
    lxw_workbook* workbook_;
    std::map<std::string, lxw_format*> formats_;
};

}  // namespace

bool WriteWorkbook(const std::string& path, const std::string& sheet, const std::vector<ReceivedField>& fields,
                   ReceivedRows& rows, std::string& error) {
    lxw_workbook_options options{};
    // A row is flushed once a later one begins, so rows must be written in ascending order.
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (!workbook) {
        error = "cannot create the workbook " + path;
        return false;
    }
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.c_str());
    Formats formats(workbook);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_error failed = LXW_NO_ERROR;
    for (size_t i = 0; i < fields.size(); ++i) {
        auto column = static_cast<lxw_col_t>(i);
        // The width follows the heading's bytes, not the values: 12 bytes give 14, and short names
        // get 10.
        worksheet_set_column(worksheet, column, column, std::max<double>(10, static_cast<double>(fields[i].name.size() + 2)), nullptr);
        if (!failed) failed = WriteText(worksheet, 0, column, fields[i].name, bold);
    }
    worksheet_freeze_panes(worksheet, 1, 0);
    std::vector<std::string> values;
    // A failed write is tested first, so no further record is fetched and Record() still names the
    // one that failed. Next also ends the loop by returning false with a reason in error.
    while (!failed && rows.Next(values, error)) {
        // Row 0 holds the headings, so the record number serves directly as the zero-based row.
        auto row = static_cast<lxw_row_t>(rows.Record());
        for (size_t i = 0; i < fields.size() && !failed; ++i) {
            const ReceivedField& field = fields[i];
            // Each record must bring at least as many values as there are fields, in the same
            // order.
            const std::string& value = values[i];
            auto column = static_cast<lxw_col_t>(i);
            lxw_datetime when{};
            switch (field.kind) {
            case ReceivedField::Kind::Number:
                // A double keeps 15 significant digits; a longer number stays exact as text.
                if (TooManyDigitsForDouble(value)) {
                    failed = WriteText(worksheet, row, column, value, nullptr);
                } else {
                    failed = worksheet_write_number(worksheet, row, column, std::strtod(value.c_str(), nullptr),
                                                    formats.Number(field.scale));
                }
                break;
            case ReceivedField::Kind::Date:
            case ReceivedField::Kind::Time:
            case ReceivedField::Kind::Timestamp:
                // A value that does not parse is kept as text and does not stop the receive.
                if (ParseDateTime(field, value, when)) {
                    const char* pattern = field.kind == ReceivedField::Kind::Date ? "yyyy-mm-dd"
                                          : field.kind == ReceivedField::Kind::Time ? "hh:mm:ss"
                                                                                    : "yyyy-mm-dd hh:mm:ss.000";
                    failed = worksheet_write_datetime(worksheet, row, column, &when, formats.Get(pattern));
                } else {
                    failed = WriteText(worksheet, row, column, value, nullptr);
                }
                break;
            default:
                failed = WriteText(worksheet, row, column, value, nullptr);
            }
        }
    }
    if (failed) error = "record " + std::to_string(rows.Record()) + ": " + lxw_strerror(failed);
    // Closing also frees the workbook, so it must run after a failure too.
    lxw_error closed = workbook_close(workbook);
    // An earlier reason is kept, as it is nearer the cause.
    if (closed && error.empty()) error = std::string("cannot write the workbook: ") + lxw_strerror(closed);
    // Success is read from the text alone, so the caller must pass error in empty.
    return error.empty();
}

}  // namespace vxfr
