// The PC file description file: written by a receive ("PCFDF", "PCFT", "PCFO" and one "PCFL"
// line per field), read by a send for its PC file type, date, time and decimal options and the
// field names of its replace statement.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "fields/field_description.h"

namespace vxfrpcs {

// The full name of a description file: at most 256 characters and a terminator.
inline constexpr uint16_t kDescriptionFullNameSize = 257;
// The caller's field name area of ReadDescriptionFile: 2816 characters and a terminator.
inline constexpr uint16_t kDescriptionNamesSize = 2817;
// One "PCFL" line with its CR LF and terminator.
inline constexpr uint16_t kFieldLineSize = 64;

// A file object named after `name`: unchanged when it has a drive or directory, else in the
// directory of the PC data file ("*.EXT" takes the data file's base name). `fullName`
// (kDescriptionFullNameSize bytes) receives the name used. 0 on failure, reported: 4001 (no file
// object) or 4411 (the full name does not fit).
Handle OpenDescriptionFile(TransferClient& client, const char* name, char* fullName);

// Writes the description of a receive into receiveDescriptionName. Failures are reported by the
// file service; the receive goes on.
void WriteDescriptionFile(TransferClient& client, const FieldDescription* fieldList);

// One "PCFL" line with its CR LF into `line` (kFieldLineSize bytes).
void FormatFieldLine(TransferClient& client, const FieldDescription& field, char* line);

// Reads sendDescriptionName: 1 with the names, comma-separated, in `names`
// (kDescriptionNamesSize bytes), and the client's sendFileType and date, time and decimal options
// taken from the file; 0 after reporting why.
uint16_t ReadDescriptionFile(TransferClient& client, char* names);

}  // namespace vxfrpcs
