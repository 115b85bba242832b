// A file's record layout reckoned once per transfer: where each field stands, its bytes, its
// room in a decode scratch, and the byte table that reads its plain characters in one walk. A
// record is then one loop over the plan, with no per-row lookup of a field's layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"

namespace vxfrpcs::hostdb {

// Which per-record fast path a column's values may take before its kind's general code.
enum class ColumnPath { General, Character, Hex, Zoned, Packed, BinaryInteger };

struct ColumnPlan {
    HostField field;
    ColumnPath path = ColumnPath::General;
    size_t offset = 0;         // of the field's bytes in the record
    uint16_t length = 0;       // HostByteLength
    size_t scratchOffset = 0;  // of the field's room in a record's decode scratch
};

class RecordPlan {
public:
    RecordPlan(std::vector<HostField> fields, const DateTimeOptions& dateTime);

    const std::vector<ColumnPlan>& Columns() const { return columns_; }
    size_t RecordLength() const { return recordLength_; }
    size_t ScratchLength() const { return scratchLength_; }

    // For each byte of a character field in records of `options`, its character when the
    // field's text may be taken byte by byte, else codec::HostCharset::kNotAscii: host bytes
    // that read exactly, or PC bytes that translate to such ASCII. Null when there is no charset.
    const uint8_t* CharacterTable(const RecordOptions& options);

private:
    std::vector<ColumnPlan> columns_;
    size_t recordLength_ = 0;
    size_t scratchLength_ = 0;
    // The PC table, made for the charset and PC page it was last asked for.
    const codec::HostCharset* pcTableCharset_ = nullptr;
    const codec::CodePageTables* pcTablePage_ = nullptr;
    std::array<uint8_t, 256> pcToAscii_{};
};

// The field's bytes within `record` <-> its stored value, as EncodeStoredValue and
// DecodeStoredValue give them; plain ASCII characters take one walk of `characters` (see
// CharacterTable; null: none), numbers of the stored form are written and read with no text
// between, everything else takes the field's general code.
HostError EncodePlannedValue(const StoredValue& value, const ColumnPlan& column, const RecordOptions& options,
                             uint8_t* record);
// The fast paths alone, for an engine that has the value's text or integer at hand: true when
// the field's bytes are written, false when the value needs the general code (nothing promised
// of the bytes then).
bool EncodePlannedText(std::string_view text, const ColumnPlan& column, const RecordOptions& options,
                       uint8_t* record);
bool EncodePlannedInteger(int64_t integer, const ColumnPlan& column, uint8_t* record);
bool EncodePlannedBytes(std::string_view bytes, const ColumnPlan& column, uint8_t* record);
HostError DecodePlannedValue(const uint8_t* record, const ColumnPlan& column, const RecordOptions& options,
                             const uint8_t* characters, char* scratch, StoredValue& value);

}  // namespace vxfrpcs::hostdb
