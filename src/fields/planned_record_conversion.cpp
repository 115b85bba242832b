// A received record into its text line in one pass by the file's plan: a line writer made for
// the file's form translates or edits each field straight into the plan's line, with no
// procedure call and no setting tested per record; whatever the plan does not cover as it stands
// goes to ConvertRecordToText, whose bytes and refusals are the rule.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "fields/host_record_conversion.h"
#include "fields/numeric_text.h"
#include "fields/record_plan.h"
#include "fields/text_format.h"

namespace vxfrpcs {
namespace {

// The settings that hold for a whole file, as the writer's own constants.
template <bool Delimited, bool QuoteAll, bool TrimLeading, bool TrimTrailing, bool FullNumbers, bool LineFeedOnly>
struct LineForm {
    static constexpr bool kDelimited = Delimited;
    static constexpr bool kQuoteAll = QuoteAll;
    static constexpr bool kTrimLeading = TrimLeading;
    static constexpr bool kTrimTrailing = TrimTrailing;
    static constexpr bool kFullNumbers = FullNumbers;
    static constexpr bool kLineFeedOnly = LineFeedOnly;
};

constexpr uint32_t kHandOn = 0xFFFFFFFFu;  // a field's text the general code must write

// A host byte that becomes a blank and nothing else to look at.
bool IsPlainBlank(uint16_t entry) {
    return static_cast<char>(entry) == ' ' && (entry >> 8 & kByteToday) == 0;
}

// The length of the host text at `source` without the bytes that become trailing blanks; eight
// at a time where one host byte alone is the blank, since character fields are mostly padding,
// the last word that is not all blanks telling at once where its last other byte stands.
[[gnu::always_inline]] inline uint32_t TrimmedHostLength(const RecordPlan& plan, const uint8_t* source, uint32_t size) {
    if (plan.hostBlank >= 0) {
        const uint64_t blanks = 0x0101010101010101u * static_cast<uint8_t>(plan.hostBlank);
        for (uint64_t word; size >= 8; size -= 8) {
            std::memcpy(&word, source + size - 8, 8);
            if (const uint64_t others = word ^ blanks; others != 0) {
                const int blankBytes = std::endian::native == std::endian::little ? std::countl_zero(others) / 8
                                                                                  : std::countr_zero(others) / 8;
                return size - static_cast<uint32_t>(blankBytes);
            }
        }
        while (size > 0 && source[size - 1] == plan.hostBlank) --size;
        return size;
    }
    while (size > 0 && IsPlainBlank(plan.translation[source[size - 1]])) --size;
    return size;
}

// The host bytes that become leading blanks, found before anything is translated.
uint32_t LeadingHostBlanks(const RecordPlan& plan, const uint8_t* source, uint32_t size) {
    uint32_t blanks = 0;
    while (blanks < size && IsPlainBlank(plan.translation[source[blanks]])) ++blanks;
    return blanks;
}

// Eight host bytes into eight PC bytes with one store; their marks or-ed together.
[[gnu::always_inline]] inline uint32_t TranslateEight(const uint16_t* table, const uint8_t* in, char* out) {
    uint64_t word = 0;
    uint32_t marks = 0;
    for (unsigned k = 0; k < 8; ++k) {
        const uint16_t entry = table[in[k]];
        const unsigned shift = std::endian::native == std::endian::little ? 8u * k : 56u - 8u * k;
        word |= uint64_t{static_cast<uint8_t>(entry)} << shift;
        marks |= entry;
    }
    std::memcpy(out, &word, 8);
    return marks;
}

// The `size` host bytes at `in` into `out`, eight at a time (the last eight again, overlapping,
// rather than a byte loop); the marks of them all, checked once by the caller.
[[gnu::always_inline]] inline uint32_t Translate(const uint16_t* table, const uint8_t* in, uint32_t size, char* out) {
    uint32_t marks = 0;
    if (size < 8) {
        for (uint32_t i = 0; i < size; ++i) {
            const uint16_t entry = table[in[i]];
            out[i] = static_cast<char>(entry);
            marks |= entry;
        }
        return marks >> 8;
    }
    for (uint32_t i = 0; i + 8 <= size; i += 8) marks |= TranslateEight(table, in + i, out + i);
    if (size % 8 != 0) marks |= TranslateEight(table, in + size - 8, out + size - 8);
    return marks >> 8;
}

// A delimited value that holds a separator or a string delimiter: in quotes with its quotes
// doubled, or kHandOn where the form has no string delimiter.
uint32_t QuoteMarkedValue(const RecordPlan& plan, char* text, uint32_t size) {
    const char quote = plan.quote;
    if (quote == 0) return std::memchr(text, plan.separator, size) == nullptr ? size : kHandOn;
    if (!ContainsEither(text, size, plan.separator, quote)) return size;
    std::memmove(text + 1, text, size);
    text[0] = quote;
    size = 1 + DoubleQuotes(text + 1, size, quote);
    text[size++] = quote;
    return size;
}

template <class Form>
[[gnu::always_inline]] inline uint32_t WriteCharacterField(const RecordPlan& plan, const uint8_t* source, uint32_t size, char* __restrict out) {
    // Blanks that the value loses are found in the host bytes, not translated.
    if constexpr (Form::kTrimTrailing) size = TrimmedHostLength(plan, source, size);
    if constexpr (Form::kTrimLeading) {
        const uint32_t blanks = LeadingHostBlanks(plan, source, size);
        source += blanks;
        size -= blanks;
    }
    char* text = Form::kQuoteAll ? out + 1 : out;
    const uint32_t marks = Translate(plan.translation, source, size, text);
    if ((marks & kByteToday) != 0) return kHandOn;
    if constexpr (Form::kQuoteAll) {
        out[0] = plan.quote;
        if ((marks & kByteQuoted) != 0) size = DoubleQuotes(text, size, plan.quote);
        text[size++] = plan.quote;
        return size + 1;
    } else if constexpr (Form::kDelimited) {
        return (marks & kByteQuoted) != 0 ? QuoteMarkedValue(plan, text, size) : size;
    }
    return size;
}

// The two digit characters of 0..99.
constexpr std::array<std::array<char, 2>, 100> kDigitPairs = [] {
    std::array<std::array<char, 2>, 100> pairs{};
    for (int i = 0; i < 100; ++i) pairs[i] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
    return pairs;
}();

template <class Word>
int64_t BigEndian(const uint8_t* source) {
    Word word;
    std::memcpy(&word, source, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof word == 2) word = __builtin_bswap16(word);
        else if constexpr (sizeof word == 4) word = __builtin_bswap32(word);
        else word = __builtin_bswap64(word);
    }
    return static_cast<std::make_signed_t<Word>>(word);
}

int64_t BigEndianWord(const uint8_t* source, uint16_t length) {
    switch (length) {
    case 2: return BigEndian<uint16_t>(source);
    case 4: return BigEndian<uint32_t>(source);
    default: return BigEndian<uint64_t>(source);
    }
}

// The number of decimal digits of `magnitude`, without a loop: from its bit length, then one
// compare with the power of ten at that count.
uint32_t DigitCount(uint64_t magnitude) {
    static constexpr std::array<uint64_t, 20> kPowers = [] {
        std::array<uint64_t, 20> powers{};
        uint64_t power = 1;
        for (uint64_t& each : powers) {
            each = power;
            power *= 10;
        }
        return powers;
    }();
    const uint64_t counted = magnitude | 1;  // zero has one digit
    const auto bits = static_cast<uint32_t>(std::bit_width(counted));
    const uint32_t guess = bits * 1233u >> 12;  // 1233 / 4096 is just above log10(2)
    return guess + (counted >= kPowers[guess] ? 1u : 0u);
}

// The digits of `magnitude` two at a time from the right, ending at `end`.
template <class Unsigned>
void WriteDigitsBefore(Unsigned magnitude, char* end) {
    while (magnitude >= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs[magnitude % 100].data(), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        std::memcpy(end - 2, kDigitPairs[magnitude].data(), 2);
    } else {
        end[-1] = static_cast<char>('0' + magnitude);
    }
}

// A delimited binary integer without places, written where it stands in the line with no
// scratch to copy from; most fit 32 bits, whose divisions are the cheaper.
[[gnu::always_inline]] inline uint32_t WriteDelimitedWord(const uint8_t* source, uint16_t length,
                                                          char* __restrict out) {
    const int64_t value = BigEndianWord(source, length);
    const uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    out[0] = '-';
    const uint32_t size = DigitCount(magnitude) + (value < 0 ? 1u : 0u);
    if (magnitude <= UINT32_MAX) {
        WriteDigitsBefore(static_cast<uint32_t>(magnitude), out + size);
    } else {
        WriteDigitsBefore(magnitude, out + size);
    }
    return size;
}

// Two hexadecimal digits a byte, each byte's pair from a table.
uint32_t WriteHexDigits(bool quoted, const uint8_t* source, uint16_t length, char* __restrict out) {
    static constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
        constexpr char kDigits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> pairs{};
        for (int byte = 0; byte < 256; ++byte) pairs[byte] = {kDigits[byte >> 4], kDigits[byte & 0x0F]};
        return pairs;
    }();
    out[0] = '"';
    char* digits = out + (quoted ? 1 : 0);
    for (uint16_t i = 0; i < length; ++i) std::memcpy(digits + 2 * i, kHexPairs[source[i]].data(), 2);
    digits[2 * length] = '"';
    return 2u * length + (quoted ? 2u : 0u);
}

template <class Form>
[[gnu::always_inline]] inline uint32_t WriteNumberField(const RecordPlan& plan, const uint8_t* source, const PlannedField& field,
                          char* __restrict out, uint16_t capacity) {
    const char separator = plan.decimalSeparator;
    uint16_t length = 0;
    switch (field.kind) {
    case PlannedKind::kHex:
        // The line's room holds every field's longest text: the fit is settled with the plan.
        return WriteHexDigits(plan.quotesHex, source, field.length, out);
    case PlannedKind::kBinaryWord:
        if constexpr (Form::kDelimited) {
            length = static_cast<uint16_t>(WriteDelimitedWord(source, field.length, out));
            break;
        }
        [[fallthrough]];
    case PlannedKind::kBinary:
        length = WriteBinaryText(Form::kDelimited, separator, out, capacity, source, field.length, field.places);
        break;
    default: {
        const int edited = field.kind == PlannedKind::kPacked
                               ? WriteEditedDecimalAs<true, Form::kDelimited>(source, field.digits, field.places,
                                                                              separator, out, field.sixteenReadable)
                               : WriteEditedDecimalAs<false, Form::kDelimited>(source, field.digits, field.places,
                                                                               separator, out, field.sixteenReadable);
        if (edited < 0) return kHandOn;  // the edited-text procedure's own rule for bad data
        length = static_cast<uint16_t>(edited);
    }
    }
    if constexpr (Form::kFullNumbers && Form::kDelimited) {
        length = WriteFullNumber(out, length, capacity, field.places, separator);
    } else if constexpr (Form::kFullNumbers) {
        WriteFixedLeadingZero(out, length, separator);
    }
    return length;
}

template <class Form>
uint32_t WriteLine(const RecordPlan& plan, const uint8_t* record, char* __restrict line) {
    const auto room = static_cast<uint32_t>(plan.line.size());
    uint32_t used = 0;
    for (const PlannedField& field : plan.fields) {
        const uint8_t* source = record + field.offset;
        const uint32_t written =
            field.kind == PlannedKind::kCharacter
                ? WriteCharacterField<Form>(plan, source, field.length, line + used)
                : WriteNumberField<Form>(plan, source, field, line + used,
                                         static_cast<uint16_t>(std::min<uint32_t>(room - used - 1, 0xFFFF)));
        if (written == kHandOn) return 0;
        used += written;
        // Each field's separator after it; the last one's place takes the line end.
        if constexpr (Form::kDelimited) line[used++] = plan.separator;
    }
    if constexpr (Form::kDelimited) --used;
    if constexpr (!Form::kDelimited || Form::kTrimTrailing) used = TrimTrailingBlanks(line, used);
    // A send skips empty lines; a record of blanks and zeros keeps one blank.
    if (used == 0) line[used++] = ' ';
    if (used + 2 > kTransferBufferSize) return 0;
    if constexpr (!Form::kLineFeedOnly) line[used++] = '\r';
    line[used++] = '\n';
    return used;
}

// The writers of every form, by the form's six settings as the bits of the index.
template <size_t Index>
uint32_t WriteLineOfForm(const RecordPlan& plan, const uint8_t* record, char* line) {
    using Form = LineForm<(Index & 1) != 0, (Index & 2) != 0, (Index & 4) != 0, (Index & 8) != 0, (Index & 16) != 0,
                          (Index & 32) != 0>;
    return WriteLine<Form>(plan, record, line);
}

template <size_t... Index>
constexpr std::array<PlannedLineWriter, sizeof...(Index)> MakeWriters(std::index_sequence<Index...>) {
    return {&WriteLineOfForm<Index>...};
}

constexpr auto kLineWriters = MakeWriters(std::make_index_sequence<64>());

}  // namespace

PlannedLineWriter ChooseLineWriter(const RecordPlan& plan) {
    // A fixed line has no quotes and keeps its columns: only its numbers and line end vary.
    const bool delimited = plan.delimited;
    const size_t index = (delimited ? 1u : 0u) | (delimited && plan.quoteAll ? 2u : 0u) |
                         (delimited && plan.trimLeading ? 4u : 0u) | (delimited && plan.trimTrailing ? 8u : 0u) |
                         (plan.fullNumbers ? 16u : 0u) | (plan.lineFeedOnly ? 32u : 0u);
    return kLineWriters[index];
}

const char* ConvertPlannedRecordInto(TransferClient& client, RecordPlan& plan, uint16_t& length,
                                     char* buffer, uint32_t recordNumber, char* line) {
    if (length == plan.recordLength) {
        if (const uint32_t size = plan.writeLine(plan, reinterpret_cast<const uint8_t*>(buffer), line); size != 0) {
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
