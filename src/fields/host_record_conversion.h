// Conversion of one received host record, in place in the transfer buffer, into what the PC
// file type asks for: a text line ending in CR LF (the line types and the text display) or a
// fixed binary record in PC forms (the PC-record type); the receive forms of link/pc_file_types.h.
// DecimalSeparatorChar and ReverseBytes also serve the send direction.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "fields/field_description.h"
#include "link/pc_file_types.h"
#include "link/translate_from_host.h"

namespace vxfrpcs {

// `buffer` is the client's transfer buffer (kTransferBufferSize bytes) holding `length` bytes of
// one host record, number `recordNumber` of the receive (0: not known). On 1 it holds the
// converted line or record and `length` its length. On 0 the buffer is unchanged and the cause
// was reported: 4001 (no memory), 4410 (the line would not fit the transfer buffer), 4418 with
// the record, field and value (the record ends inside that field, or a character value holds a
// line end that a text line cannot keep), or the untranslatable-characters warning.
uint16_t ConvertRecordToText(TransferClient& client, uint16_t& length, char* buffer,
                             const FieldDescription* fieldList, uint32_t recordNumber = 0);
uint16_t ConvertRecordToFixedFields(TransferClient& client, uint16_t& length, char* buffer,
                                    const FieldDescription* fieldList, uint32_t recordNumber = 0);

// Writes the text form of a numeric field (types 0, 1, 3, 4) for the receive's PC file type at
// `text`, which has room for `capacity` characters and a terminator; `source` is the field's
// bytes, `separator` what DecimalSeparatorChar gave for this record. Returns the text's length;
// 0 for a character field or when the text would not fit.
uint16_t FormatNumericField(TransferClient& client, char separator, char* text,
                            uint16_t capacity, const char* source, const FieldDescription& field);

// A source member's one column (SRCDTA), whose lines are kept as they are.
bool IsSourceDataColumn(const FieldDescription* fieldList);

// ',' when setting 130 is 2, else '.'; read anew on every call.
char DecimalSeparatorChar(TransferClient& client);

// target[i] = source[count - 1 - i]; target and source must not overlap.
void ReverseBytes(TransferClient& client, char* target, const char* source, uint16_t count);

// Host zoned to the NS Router's PC zoned form: 0x30 | digit, the last byte 0xB0 | digit when the
// sign zone is negative (0xD or 0xB).
void ZonedToPcZoned(TransferClient& client, char* target, const char* source, uint16_t count);

}  // namespace vxfrpcs
