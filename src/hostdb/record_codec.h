// Host fields in their three forms: the value the database stores, the bytes of a host record
// (EBCDIC, zoned, packed, big-endian binary, dates as formatted text) and the PC form that the
// library sends with conversion flag 1 (PC characters, DOS zoned, little-endian binary).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/date_time_format.h"
#include "codec/host_charset.h"
#include "hostdb/host_error.h"
#include "hostdb/host_field.h"
#include "codec/code_pages.h"

namespace vxfrpcs::hostdb {

struct RecordOptions {
    DateTimeOptions dateTime;
    bool ignoreDecimalErrors = false;
    const codec::HostCharset* charset = nullptr;  // the host's EBCDIC
    // Set for a PC-form record: its character fields are still PC text of these tables (see
    // PcRecordToHost), read in one pass by DecodeStoredValue.
    const codec::CodePageTables* pcCharacters = nullptr;
    int64_t recordNumber = 0;  // of the record sent or selected, for the refusals that name it
};

// Bytes the field takes in a host record.
uint16_t HostByteLength(const HostField& field, const DateTimeOptions& options);
// The 40-byte field description record: type, length (bytes; zoned digits), decimals, name.
void BuildFieldDescription(const HostField& field, std::string_view name,
                           const DateTimeOptions& options, uint8_t description[40]);

// A value in the stored form, as a view, whatever engine holds it: characters without their
// trailing blanks, hex as its bytes, integers of binary fields as integers, other numbers, dates
// and times as their stored text. Text and bytes live where the value came from.
struct StoredValue {
    enum class Type { Null, Integer, Float, Text, Blob };
    Type type = Type::Null;
    int64_t integer = 0;
    double real = 0;
    std::string_view text;  // Text: the characters; Blob: the bytes
};
// Host-command values (text) <-> stored values; `room` holds the parsed value's text.
HostError ParseTextValue(const HostField& field, std::string_view text, std::string& room, StoredValue& value);
std::string StoredValueText(const StoredValue& value, const HostField& field);

// Stored value -> the field's bytes of a host record.
HostError EncodeStoredValue(const StoredValue& value, const HostField& field, const RecordOptions& options,
                            uint8_t* out);
// The field's bytes of a host record -> the stored value, whose text or bytes are written to
// `scratch` (room: DecodeScratchLength), which must hold them while the value is used (an
// engine binds it without a copy until its statement has run).
size_t DecodeScratchLength(const HostField& field, const DateTimeOptions& options);
HostError DecodeStoredValue(const uint8_t* in, const HostField& field, const RecordOptions& options,
                            char* scratch, StoredValue& value);
// The same for a field whose bytes in the record (`length`: HostByteLength) are reckoned already.
HostError EncodeStoredValue(const StoredValue& value, const HostField& field, uint16_t length,
                            const RecordOptions& options, uint8_t* out);
HostError DecodeStoredValue(const uint8_t* in, const HostField& field, uint16_t length, const RecordOptions& options,
                            char* scratch, StoredValue& value);

// A PC-form record -> host form in place, field by field along `fields`; character fields are
// left as PC text for DecodeStoredValue with `pcCharacters` set, which translates them on the way.
HostError PcRecordToHost(uint8_t* record, const std::vector<HostField>& fields,
                         const RecordOptions& options, const codec::CodePageTables& tables);

}  // namespace vxfrpcs::hostdb
