// A received record into its text line in one pass by the file's plan: each field translated
// or edited straight into the plan's line, with no procedure call; whatever the plan does not
// cover as it stands goes to ConvertRecordToText, whose bytes and refusals are the rule.
#include <cstring>

#include "fields/host_record_conversion.h"
#include "fields/numeric_text.h"
#include "fields/record_plan.h"
#include "fields/text_format.h"

namespace vxfrpcs {
namespace {

// A delimited value after its translation at `text`, its trailing blanks trimmed already where
// the form trims them: trimmed at the front, and quoted where the form asks. False when the value
// needs the general code (a separator in a value with no string delimiter).
bool DelimitValue(const RecordPlan& plan, uint32_t marks, char* text, uint32_t& size) {
    if (plan.trimLeading) {
        uint32_t blanks = 0;
        while (blanks < size && text[blanks] == ' ') ++blanks;
        std::memmove(text, text + blanks, size - blanks);
        size -= blanks;
    }
    const char quote = plan.quote;
    if (plan.quoteAll) {
        if ((marks & kByteQuoted) != 0) size = DoubleQuotes(text, size, quote);
        text[size++] = quote;
        return true;
    }
    if ((marks & kByteQuoted) == 0) return true;
    if (quote == 0) return std::memchr(text, plan.separator, size) == nullptr;
    if (ContainsEither(text, size, plan.separator, quote)) {
        std::memmove(text + 1, text, size);
        text[0] = quote;
        size = 1 + DoubleQuotes(text + 1, size, quote);
        text[size++] = quote;
    }
    return true;
}

// A host byte that becomes a blank and nothing else to look at.
bool IsPlainBlank(uint16_t entry) {
    return static_cast<char>(entry) == ' ' && (entry >> 8 & kByteToday) == 0;
}

// The length of the host text at `source` without the bytes that become trailing blanks; eight
// at a time where one host byte alone is the blank, since character fields are mostly padding.
uint32_t TrimmedHostLength(const RecordPlan& plan, const uint8_t* source, uint32_t size) {
    if (plan.hostBlank >= 0) {
        const uint64_t blanks = 0x0101010101010101u * static_cast<uint8_t>(plan.hostBlank);
        for (uint64_t word; size >= 8; size -= 8) {
            std::memcpy(&word, source + size - 8, 8);
            if (word != blanks) break;
        }
        while (size > 0 && source[size - 1] == plan.hostBlank) --size;
        return size;
    }
    while (size > 0 && IsPlainBlank(plan.translation[source[size - 1]])) --size;
    return size;
}

bool WriteCharacterField(const RecordPlan& plan, const uint8_t* source, uint16_t length, char* __restrict out,
                         uint32_t& written) {
    char* text = plan.quoteAll ? out + 1 : out;
    uint32_t size = length;
    // Trailing blanks that the value loses are found in the host bytes, not translated.
    if (plan.delimited && plan.trimTrailing) size = TrimmedHostLength(plan, source, size);
    uint32_t marks = 0;
    for (uint32_t i = 0; i < size; ++i) {
        const uint16_t entry = plan.translation[source[i]];
        text[i] = static_cast<char>(entry);
        marks |= entry;
    }
    marks >>= 8;
    if ((marks & kByteToday) != 0) return false;
    if (plan.delimited) {
        if (plan.quoteAll) out[0] = plan.quote;
        if (!DelimitValue(plan, marks, text, size)) return false;
    }
    written = size + (plan.delimited && plan.quoteAll ? 1u : 0u);
    return true;
}

bool WriteNumberField(const RecordPlan& plan, const uint8_t* source, const PlannedField& field, char* __restrict out,
                      uint16_t capacity, uint32_t& written) {
    const char separator = plan.decimalSeparator;
    uint16_t length = 0;
    switch (field.kind) {
    case PlannedKind::kHex:
        written = WriteHexText(plan.quotesHex, out, capacity, source, field.length);
        return true;
    case PlannedKind::kBinary:
        length = WriteBinaryText(plan.numbersDelimited, separator, out, capacity, source, field.length,
                                 field.places);
        break;
    default: {
        const int edited = WriteEditedDecimal(field.kind == PlannedKind::kPacked, source, field.digits,
                                              field.places, plan.numbersDelimited, separator, out,
                                              field.sixteenReadable);
        if (edited < 0) return false;  // the edited-text procedure's own rule for bad data
        length = static_cast<uint16_t>(edited);
    }
    }
    if (plan.fullNumbers && plan.delimited) {
        length = WriteFullNumber(out, length, capacity, field.places, separator);
    } else if (plan.fullNumbers) {
        WriteFixedLeadingZero(out, length, separator);
    }
    written = length;
    return true;
}

// The line's length with its line end, 0 when the record goes to the general code.
uint32_t WriteLine(const RecordPlan& plan, const uint8_t* record, char* __restrict line) {
    const auto room = static_cast<uint32_t>(plan.line.size());
    uint32_t used = 0;
    for (size_t i = 0; i < plan.fields.size(); ++i) {
        const PlannedField& field = plan.fields[i];
        if (i > 0 && plan.separator != 0) line[used++] = plan.separator;
        uint32_t written = 0;
        const uint8_t* source = record + field.offset;
        const bool ok = field.kind == PlannedKind::kCharacter
                            ? WriteCharacterField(plan, source, field.length, line + used, written)
                            : WriteNumberField(plan, source, field, line + used,
                                               static_cast<uint16_t>(std::min<uint32_t>(room - used - 1, 0xFFFF)),
                                               written);
        if (!ok) return 0;
        used += written;
    }
    if (!plan.delimited || plan.trimTrailing) used = TrimTrailingBlanks(line, used);
    // A send skips empty lines; a record of blanks and zeros keeps one blank.
    if (used == 0) line[used++] = ' ';
    if (used + 2 > kTransferBufferSize) return 0;
    if (!plan.lineFeedOnly) line[used++] = '\r';
    line[used++] = '\n';
    return used;
}

}  // namespace

const char* ConvertPlannedRecordInto(TransferClient& client, RecordPlan& plan, uint16_t& length,
                                     char* buffer, uint32_t recordNumber, char* line) {
    if (length == plan.recordLength) {
        if (const uint32_t size = WriteLine(plan, reinterpret_cast<const uint8_t*>(buffer), line); size != 0) {
            length = static_cast<uint16_t>(size);
            return line;
        }
    }
    return ConvertRecordToText(client, length, buffer, plan.fieldList, recordNumber) != 0 ? buffer : nullptr;
}

const char* ConvertPlannedRecord(TransferClient& client, RecordPlan& plan, uint16_t& length,
                                 char* buffer, uint32_t recordNumber) {
    return ConvertPlannedRecordInto(client, plan, length, buffer, recordNumber, plan.line.data());
}

}  // namespace vxfrpcs
