// The host's field list of one transfer (fetched with request code 2, one description per
// reply), the length and width rules derived from a description, and the constant code tables
// that translate between description-file codes and the connection's transfer settings.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "fields/field_description.h"

namespace vxfrpcs {

// One row of a code table: a code (never 0) and its value, 3 bytes as stored. A row with code 0
// ends a table.
#pragma pack(push, 1)
struct TypeMapRow {
    uint8_t code;
    uint16_t value;
};
#pragma pack(pop)
static_assert(sizeof(TypeMapRow) == 3);

using TypeMapTable = const TypeMapRow*;

// "PCFO" items 1 to 5 <-> settings 124, 126, 125, 127 and 130.
extern const TypeMapRow TimeFormatMap[8];
extern const TypeMapRow TimeSeparatorMap[7];
extern const TypeMapRow DateFormatMap[11];
extern const TypeMapRow DateSeparatorMap[8];
extern const TypeMapRow DecimalSeparatorMap[3];
// Host field type -> "PCFL" field code, for the line types, the PC-record and the host-record type.
extern const TypeMapRow TextFieldTypeMap[9];
extern const TypeMapRow TypedTextFieldTypeMap[9];
extern const TypeMapRow FixedFieldTypeMap[9];
extern const TypeMapRow RawFieldTypeMap[9];

// The options-clause texts of the four format and separator maps, row by row in the order of
// their maps ("HMS", "':'", "MDY", "'/'", ...).
extern const char* const TimeFormatKeywords[7];
extern const char* const TimeSeparatorKeywords[6];
extern const char* const DateFormatKeywords[10];
extern const char* const DateSeparatorKeywords[7];

// The text a setting value selects in the options clause: the keyword of the map's first row
// holding the value, "DFT" when no row holds it.
const char* TimeFormatKeyword(uint16_t value);
const char* TimeSeparatorKeyword(uint16_t value);
const char* DateFormatKeyword(uint16_t value);
const char* DateSeparatorKeyword(uint16_t value);

// The code of the first row holding `value`, or -1.
int16_t MapValueToCode(TypeMapTable table, uint16_t value);
// The value of the first row holding `code`, or -1 (always -1 for code 0).
int16_t MapCodeToValue(TypeMapTable table, uint8_t code);

// Fetches every field description of the pending request, in record order. Null when there is
// none. A failure (no memory: 4001; a transfer-function error: reported by the reply check)
// ends the fetch with the list built so far.
FieldDescription* FetchFieldList(TransferClient& client);
void FreeFieldList(TransferClient& client, FieldDescription* list);

// The host record length of the list's fields (0 for a null list), modulo 2^16.
uint16_t FieldListRecordLength(TransferClient& client, const FieldDescription* list);

// Bytes the field takes in the host record; `decimals` gets 0 or more for the numeric types
// (0, 1, 3, 4), -1 for character fields (every other type).
uint16_t FieldByteLength(const FieldDescription& field, int16_t& decimals);
// Characters of the field's text form (sign, digits and decimal separator; two per hex byte).
uint16_t FieldDisplayWidth(const FieldDescription& field, int16_t& decimals);
// Characters of a binary field's fixed-column text without decimal places: a sign and ten
// digits for a halfword or a word, a sign and nineteen digits for a doubleword (8 bytes).
uint16_t BinaryTextWidth(uint16_t byteLength);

}  // namespace vxfrpcs
