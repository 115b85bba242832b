// Receives into PC file types that vxfr writes itself, not the library: an Excel workbook (xlsx)
// and JSON lines (jsonl). The library receives the records as comma-separated text with a typed
// description file under temporary names (received_table.h); once the transfer ended clean, vxfr
// writes the workbook or the lines from them and puts the file in place, as for any receive.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "received_table.h"

namespace vxfr {

// Writes a workbook at `path`: a header row of the field names, frozen; numbers as numbers with
// a number format of their scale, dates and times as such, character and hex fields as text.
// The workbook writer is linked into the vxfr program only; main() hands it over.
using WorkbookWriter = bool (*)(const std::string& path, const std::string& sheet,
                                const std::vector<ReceivedField>& fields, ReceivedRows& rows,
                                std::string& error);
void SetWorkbookWriter(WorkbookWriter writer);

// JSON lines: one object a record, the field names as keys.
bool WriteJsonLines(FILE* out, const std::vector<ReceivedField>& fields, ReceivedRows& rows,
                    std::string& error);

// The type vxfr handles itself: of a receive "xlsx" or "jsonl", of a send "xlsx", from --type
// (taken out of the options, since the library has no such type) or from the PC file's
// extension; empty for the library's types.
void TakeOutputType(Invocation& invocation);

// Sets what the library writes for such a receive: the PC file and the description file the
// library writes (never put in place) and the text form vxfr reads. False, with a reason, when
// an option given fixes a part of that form (status 2).
bool SetTableReceive(const Invocation& invocation, Settings& settings, std::string& error);

// After a clean transfer: writes the output from the files the library left under
// `receivedText` and `receivedDescription`; false with a reason.
bool WriteTableOutput(const Invocation& invocation, const Settings& settings,
                      const std::string& receivedText, const std::string& receivedDescription,
                      std::string& error);

// The PC file and description file names the library gets for such a receive.
std::string ReceivedTextName(const Invocation& invocation);
std::string ReceivedDescriptionName(const Invocation& invocation);

}  // namespace vxfr
