// Conversion of the PC side of a send into host records: a text line of one of the text types,
// or a fixed binary record, laid out field by field along the host's field list. Numbers go
// through the PC Support conversions, character fields through its EBCDIC translation.
#pragma once

#include <cstdint>

#include "core/link_modes.h"
#include "core/transfer_client.h"
#include "fields/field_description.h"
#include "link/pc_file_types.h"
#include "link/value_place.h"

namespace vxfrpcs {

// The decimal character of the lines: the description file's when the send read one (it says
// how the file was written), else setting 130's.
char SendDecimalChar(TransferClient& client);

// The line stands at the start of `line` (the transfer buffer); on 1 the host record of
// `recordLength` bytes stands there instead. 0: refused, the cause was reported (a refused value
// with 4418 naming `lineNumber`, the field and the text; 0 leaves the line number out).
// `filled`, when given, tells whether a delimited line lacked trailing fields that were filled.
uint16_t ConvertLineToHost(TransferClient& client, char* line, uint16_t lineLength,
                           uint16_t recordLength, const FieldDescription* fieldList,
                           uint32_t lineNumber = 0, bool* filled = nullptr);

// Converts the number that starts at `text` (`available` characters of the line from there on;
// beyond them every position reads as a blank) into the field's bytes at `output`. Returns the
// bytes written (the field's host length), 0 when the text is no number or its value cannot be
// stored in the field unchanged. `consumed` receives the line characters the field occupied,
// also when refused. `decimalChar` is what DecimalSeparatorChar gave for this line.
uint16_t ConvertNumberToHost(TransferClient& client, char decimalChar,
                             const FieldDescription& field, const char* text, uint16_t available,
                             char* output, uint16_t& consumed);

// The same for a caller that knows the field's bytes and scale and the line's separator (0 for
// fixed columns), as a send's plan does.
struct NumberPlace {
    char decimalChar;
    char separator;
};
uint16_t ConvertFieldNumber(TransferClient& client, const NumberPlace& place, const FieldDescription& field,
                            uint16_t length, int16_t decimals, const char* text, uint16_t available, char* output,
                            uint16_t& consumed);

// Converts a fixed binary record (host layout, numbers in DOS form) into host form in place;
// `recordNumber` (0: not known) names the record in a refusal.
uint16_t ConvertDosRecordToHost(TransferClient& client, char* record, uint16_t recordLength,
                                const FieldDescription* fieldList, uint32_t recordNumber = 0);
// The send form of a fixed binary record: into host form where records go in host form
// (SendsHostForm), else as it was read, for the transfer function to convert.
uint16_t ConvertPcRecordToHost(TransferClient& client, char* record, uint16_t recordLength,
                               const FieldDescription* fieldList, uint32_t recordNumber);

// PC text to EBCDIC; 0 = translated, nonzero = untranslatable characters (the user was told,
// with the place and the field when they are given).
uint16_t TranslateTextToHost(TransferClient& client, const char* source, char* target,
                             uint16_t length, uint16_t& lengthOut, const ValuePlace& place = {},
                             const FieldDescription* field = nullptr);
// One character field's PC text (`length` bytes) into its `hostLength` bytes, through the chosen
// PC encoding or the ASCII or ANSI translation. 0 = translated; nonzero = refused (reported, naming
// the place, field and character).
uint16_t TranslateFieldToHost(TransferClient& client, const FieldDescription& field, const char* source,
                              uint16_t length, char* target, uint16_t hostLength, const ValuePlace& place);

// Records go in host form (numbers too, sent with conversion flag 0) with the NS Router, and
// whenever a PC encoding beyond the ASCII and ANSI pages was chosen: the host knows only those pages.
inline bool SendsHostForm(const TransferClient& client) {
    return client.linkMode == kLinkModeNsRouter || client.pcEncoding != 0;
}

}  // namespace vxfrpcs
