// Sends from a PC file type that vxfr reads itself: an xlsx workbook. The sheet is read with its
// cell types and written as comma-separated text in the form vxfr fixes for the library (header
// row of field names, numbers with a period, ISO dates and times, UTF-8), under a temporary name;
// the library sends that text. A cell that text cannot carry is refused with its reference.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "workbook_reader.h"

namespace vxfr {

// Sets the text form the library reads for such a send. False, with a reason, when an option
// given fixes a part of that form (status 2).
bool SetTableSend(const Invocation& invocation, Settings& settings, std::string& error);

// Writes the rows of a sheet as the text SetTableSend describes: row 1, the header, names the
// fields; each later row is one line, so that a line the library refuses is the row of that
// number. A cell that text cannot carry, an empty row between rows, a cell right of the last
// name: refused naming the cell or row.
class SheetTextWriter {
public:
    explicit SheetTextWriter(FILE* out) : out_(out) {}
    bool Row(size_t row, const std::vector<WorkbookCell>& cells, std::string& error);
    // After the last row: false when there was none.
    bool Finish(std::string& error);

private:
    FILE* out_;
    size_t width_ = 0, rows_ = 0;
    std::string lastName_, line_, text_;
};

// Reads the workbook the send names, writes its sheet as text under a new temporary name
// (`text`) and makes that the PC file of the send; false with a reason.
bool PrepareTableSend(const Invocation& invocation, Settings& settings, std::string& text,
                      std::string& error);
// Removes the text once the send is over.
void RemoveSheetText(std::string& text);

}  // namespace vxfr
