// The receive's per-file plan of a text line: each field's kind, place and form fixed once from
// the field list and the settings, and the host-to-PC byte table taken once from our PC
// Support's translation, so that a record becomes its line in one pass with no procedure calls.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/transfer_client.h"
#include "fields/field_description.h"

namespace vxfrpcs {

// kBinaryWord: a binary integer of 2, 4 or 8 bytes without places, the common case.
enum class PlannedKind : uint8_t { kCharacter, kZoned, kPacked, kBinary, kBinaryWord, kHex };

struct PlannedField {
    PlannedKind kind;
    uint16_t offset;
    uint16_t length;  // bytes in the host record
    uint8_t digits;   // the description's length byte (zoned digits, packed bytes)
    uint8_t places;
    bool sixteenReadable;  // the record holds 16 bytes from the field's start
};

// Marks of a host byte in the plan's table.
enum : uint8_t {
    kByteToday = 1,      // the line's general code decides (untranslatable, a line end, 0x1A)
    kByteQuoted = 2,     // translates to the separator or the string delimiter
};

struct RecordPlan;
// A line writer made for one line form: the line's length with its line end, 0 when the record
// goes to the general code.
using PlannedLineWriter = uint32_t (*)(const RecordPlan& plan, const uint8_t* record, char* line);

struct RecordPlan {
    const FieldDescription* fieldList = nullptr;
    PlannedLineWriter writeLine = nullptr;  // chosen once for the file's form
    std::vector<PlannedField> fields;
    uint16_t recordLength = 0;
    // By host byte: the PC byte in the low half, its marks in the high half, so that one load
    // a byte gives both.
    uint16_t translation[256] = {};
    int hostBlank = -1;  // the one host byte that becomes a plain blank; -1: none or several
    bool delimited = false;
    char separator = 0;  // between fields; 0: fixed columns
    char quote = 0;
    bool quoteAll = false;
    bool trimLeading = false;
    bool trimTrailing = false;
    bool fullNumbers = false;
    bool lineFeedOnly = false;
    bool quotesHex = false;
    char decimalSeparator = '.';
    std::vector<char> line;  // room for the longest line the fields can make
};

// The plan for the receive's text file, or null where the record-by-record conversion serves
// the file: the display, another PC Support (its edited-text or extended translations absent),
// graphic fields as characters, the source column, a translation whose bytes depend on their
// neighbours. Host bytes that do not become one PC byte each (in UTF-8, all but ASCII) are left
// to the record-by-record conversion, record by record.
std::unique_ptr<RecordPlan> MakeRecordPlan(TransferClient& client, const FieldDescription* fieldList);

// The writer made for the plan's form: delimited or fixed, quote-all, trims, full numbers and the
// line end are settled for the file, so that no record tests them.
PlannedLineWriter ChooseLineWriter(const RecordPlan& plan);

// ConvertRecordToText's line for the `length` bytes at `buffer` by `plan`: its text, and its
// length in `length`. A record the plan does not cover as it is (another length, a value that
// needs quoting rules beyond the plan, bytes the table hands back, a decimal data error) goes to
// ConvertRecordToText whole, so bytes and refusals stay that code's: the line is then in
// `buffer`. Null after a reported refusal, the buffer as it was.
const char* ConvertPlannedRecord(TransferClient& client, RecordPlan& plan, uint16_t& length,
                                 char* buffer, uint32_t recordNumber);
// The same with the plan's line written at `line` (room for plan.line.size() bytes), so that a
// caller gathering lines for one write has each made where it is to stand.
const char* ConvertPlannedRecordInto(TransferClient& client, RecordPlan& plan, uint16_t& length,
                                     char* buffer, uint32_t recordNumber, char* line);

}  // namespace vxfrpcs
