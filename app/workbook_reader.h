// Reads one sheet of an xlsx workbook as rows of cells, each with its reference, its kind and
// its value as exact text: what a send from a workbook starts from. The package is opened with
// minizip and its parts are parsed with expat.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vxfr {

struct WorkbookCell {
    enum class Kind { Empty, Text, Number, Date, Time, Timestamp, Boolean, Error };
    std::string reference;  // "B7"
    Kind kind = Kind::Empty;
    // Text: the characters (UTF-8). Number: the shortest decimal that gives the cell's double
    // back. Date, Time, Timestamp: ISO text (2024-01-02, 08:30:00, 2024-01-02 08:30:00.123).
    // Boolean: TRUE or FALSE. Error: the error's text (#N/A).
    std::string value;
};

// Takes the cells of one row (row numbers count from 1; a row missing from the sheet is given
// no call, so a number may jump); cells[c] is the cell of column c + 1, missing ones Empty, and
// the row ends after its last cell that is not. False, with a reason, stops the reading.
using WorkbookRowSink =
    std::function<bool(size_t row, const std::vector<WorkbookCell>& cells, std::string& error)>;

// Reads `sheetName` (the first sheet when empty) of the workbook at `path` row by row, as its
// part inflates, so that a large sheet takes no more memory than a row; `name` is the sheet's
// name. False with a reason.
bool ReadWorkbookSheet(const std::string& path, const std::string& sheetName, std::string& name,
                       const WorkbookRowSink& sink, std::string& error);

// "A".."XFD" for columns 1..16384.
std::string ColumnLetters(size_t column);

}  // namespace vxfr
