// A PC text line (fixed-column, quoted comma-, comma- or tab-separated) cut into its field texts
// and assembled into one host record. A line that would reach the host as other values than it
// holds is refused, naming the line, the field and the text: a field too long, a number that is
// none or does not fit, fields left over. Trailing fields a delimited line leaves out are blank.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/host.h"
#include "core/link_modes.h"
#include "core/message_ids.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fields/pc_encoding.h"
#include "fields/text_format.h"
#include "fields/value_refusal.h"
#include "link/report.h"
#include "send/host_record_from_pc.h"
#include "send/line_plan.h"

namespace vxfrpcs {

namespace {

inline constexpr uint16_t kDecimalComma = 2;

inline constexpr const char* kTooLong = "is longer than the field";
inline constexpr const char* kNoClosingQuote = "has no closing quote";

struct Line {
    const char* text;
    uint16_t length;
    char quote;  // 0: no string delimiter
    char separator;
    bool Is(uint32_t index, char c) const { return index < length && text[index] == c; }
    uint32_t SkipBlanks(uint32_t index) const {
        while (Is(index, ' ')) ++index;
        return index;
    }
    // The end of the delimited field text that starts at `index`: the next separator or the
    // line end.
    uint32_t FieldEnd(uint32_t index) const {
        while (index < length && text[index] != separator) ++index;
        return index;
    }
    // Only blanks from `index` to the separator or the line end.
    bool BlanksToSeparator(uint32_t index) const {
        index = SkipBlanks(index);
        return index >= length || text[index] == separator;
    }
};

// The hex digits of a delimited graphic value with its trailing blanks (U+0020, "0020") made up,
// as a receive leaves them out when it trims; empty when nothing is missing or the digits are no
// whole characters, so that the value goes as it stands.
std::string PaddedGraphicDigits(const char* text, uint32_t count, uint16_t byteLength) {
    if (count >= 2u * byteLength || count % 4 != 0) return {};
    std::string padded(text, count);
    while (padded.size() < 2u * byteLength) padded += "0020";
    return padded;
}

// Copies `c` into the field block; a character past the field's length may only be a blank.
inline bool Put(char* block, uint16_t length, uint16_t& taken, char c) {
    if (taken < length) {
        block[taken++] = c;
        return true;
    }
    return c == ' ';
}

// A quoted field from the quote at `in`. Doubled: "" is one quote of data. Either way a quote
// before the separator or the line end (blanks between allowed) closes, and any other quote is
// data; `lone` tells whether there was such a quote. A text too long for the field is read on to
// see whether this reading closes it; `cut` receives where it overflowed (0: it fits).
const char* TakeQuotedAs(const Line& line, uint32_t& in, char* block, uint16_t length, bool doubled,
                         uint32_t& cut, bool& lone) {
    uint16_t taken = 0;
    cut = 0;
    lone = false;
    ++in;
    while (in < line.length) {
        const uint32_t at = in;
        char c = line.text[in];
        if (c == line.quote && doubled && line.Is(in + 1, line.quote)) {
            ++in;
        } else if (c == line.quote && line.BlanksToSeparator(in + 1)) {
            ++in;  // the closing quote
            return cut == 0 ? nullptr : kTooLong;
        } else if (c == line.quote) {
            lone = true;
        }
        if (!Put(block, length, taken, c) && cut == 0) cut = at;
        ++in;
    }
    return kNoClosingQuote;
}

// Older writers left quotes inside a value undoubled ("say "hi"",7). A field is read their way,
// where a quote before the separator or the line end closes it, when the doubling reading does
// not close it, or meets a quote that is neither doubled nor closing, which no doubling writer
// puts ("say "hi"","Paris" would otherwise swallow the next field). That way closes whenever the
// doubling one does. When neither closes, the field is refused where the doubling reading fails.
const char* TakeQuoted(const Line& line, uint32_t& in, char* block, uint16_t length) {
    const uint32_t open = in;
    uint32_t doubledCut = 0;
    bool lone = false;
    const char* why = TakeQuotedAs(line, in, block, length, true, doubledCut, lone);
    if (why != kNoClosingQuote && !lone) return why;
    std::memset(block, ' ', length);
    in = open;
    uint32_t cut = 0;
    why = TakeQuotedAs(line, in, block, length, false, cut, lone);
    if (why != kNoClosingQuote) return why;
    if (doubledCut == 0) return kNoClosingQuote;
    in = doubledCut;
    return kTooLong;
}

// The value of a quoted delimited field that holds a number, a date or hexadecimal digits, its
// quotes taken off as for text, so that any field may stand in quotes; `in` moves past the
// closing quote. Null, or why the quotes do not close.
const char* TakeQuotedValue(const Line& line, uint32_t& in, std::string& value) {
    value.assign(line.length - in, ' ');
    if (const char* why = TakeQuoted(line, in, value.data(), static_cast<uint16_t>(value.size()))) {
        return why;
    }
    value.erase(value.find_last_not_of(' ') + 1);
    return nullptr;
}

// A number written with digit groups ("1,234.50", "1.234,50" under the decimal comma) is one
// value that no numeric field takes: named as such rather than cut at the group mark. A group
// mark stands before three digits that end the whole part; "1.5" under the comma is a wrong
// decimal character instead.
const char* NumberRefusal(const char* text, size_t size, char decimalChar) {
    const char grouping = decimalChar == ',' ? '.' : ',';
    auto isDigit = [&](size_t i) { return i < size && text[i] >= '0' && text[i] <= '9'; };
    for (size_t i = 0; i < size; ++i) {
        if (text[i] != grouping || i == 0 || !isDigit(i - 1)) continue;
        if (isDigit(i + 1) && isDigit(i + 2) && isDigit(i + 3) && !isDigit(i + 4)) {
            return "is a number with a grouping separator: write its digits without one";
        }
    }
    return nullptr;
}

// Takes the text of one character field into `block` (already blank, `capacity` bytes) and
// moves `in` past it. Null, or why the text cannot be stored in the field unchanged. A fixed
// column is `length` characters wide; in a multi-byte encoding a delimited text may take more
// bytes than the field, and its translation decides whether it fits.
const char* TakeCharacterField(const TransferClient& client, const PcFileType* type, const Line& line,
                               uint32_t& in, char* block, uint16_t length, uint16_t capacity) {
    const uint32_t rest = in < line.length ? line.length - in : 0;
    const uint32_t span = CharacterSpan(client, line.text + in, rest, length);
    auto copyFixed = [&] {
        for (uint32_t i = 0; i < span && i < capacity; ++i) block[i] = line.text[in + i];
    };
    if (client.hostFileType == kHostFileSource) {
        // A source member takes the line as it stands; text past the field would be lost.
        copyFixed();
        for (uint32_t i = in + span; i < line.length; ++i) {
            if (line.text[i] != ' ') return kTooLong;
        }
        return nullptr;
    }
    // Quoted comma-separated text with another quote or quoting only where needed reads as
    // comma-separated: a field may stand without quotes.
    if (type == nullptr || !type->IsDelimited()) {
        copyFixed();
        // Past the line's end every position reads as a blank, one character each.
        in += IsMultiByteEncoding(client) ? span + (length - CharacterCount(client, line.text + in, span)) : length;
        return nullptr;
    }
    if (type->quotesEveryCharacterField && line.quote == '"' && client.quoteMode == kQuoteTypeOwn) {
        // Every character field stands in quotes; without them its first character would be
        // taken for the quote.
        if (!line.Is(in, '"')) return "is not in quotes, as quoted comma-separated text has it";
        return TakeQuoted(line, in, block, capacity);
    }
    if (line.quote != 0 && line.Is(in, line.quote)) return TakeQuoted(line, in, block, capacity);
    uint16_t taken = 0;
    for (; in < line.length && line.text[in] != line.separator; ++in) {
        if (!Put(block, capacity, taken, line.text[in])) return kTooLong;
    }
    return nullptr;
}

// A graphic field written as its characters: taken as a character field of as many characters,
// then turned into its UTF-16BE. Null when stored; else why the text is refused, or kReported
// when the translation has told already.
inline constexpr const char* kReported = "";
const char* TakeGraphicField(TransferClient& client, const PcFileType* type, const Line& line, uint32_t& in,
                             const FieldDescription& field, uint16_t length, char* target, const ValuePlace& place) {
    const auto characters = static_cast<uint16_t>(length / 2);
    const auto capacity = static_cast<uint16_t>(IsMultiByteEncoding(client) ? 4u * characters : characters);
    std::string taken(capacity, ' ');
    if (const char* why = TakeCharacterField(client, type, line, in, taken.data(), characters, capacity)) return why;
    return GraphicTextToHost(client, field, taken.data(), capacity, target, length, place) != 0 ? nullptr : kReported;
}

// Through the PC Support router the transfer function translates character fields; the same
// translation into a scratch area tells first whether every character has an EBCDIC
// equivalent, so that the line and field are named rather than a substitute stored.
bool TranslatesToHost(TransferClient& client, const char* text, uint16_t length,
                      const ValuePlace& place, const FieldDescription& field) {
    char scratch[kTransferBufferSize];
    uint16_t translated = length;
    return length > sizeof scratch ||
           TranslateTextToHost(client, text, scratch, length, translated, place, &field) == 0;
}

}  // namespace

char SendDecimalChar(TransferClient& client) {
    if (client.sendUsesDescription != 0) {
        return client.decimalSeparator == kDecimalComma ? ',' : '.';
    }
    return DecimalSeparatorChar(client);
}

namespace {

// One line's conversion: the line, the record taking shape and where each stands, so that every
// kind of field is a step of its own. A step returns false after reporting why the line is
// refused. The work blocks are the plan's.
struct LineConversion {
    LinePlan& plan;
    TransferClient& client;
    char* line;
    uint16_t lineLength;
    ValuePlace place;
    Line text;
    char* record;
    char* block;
    bool delimited;
    uint32_t in = 0;
    uint16_t out = 0;

    // The text the refused field has in the line: [from, to), cut to the line.
    bool Refuse(const FieldDescription* field, uint32_t from, uint32_t to, const char* reason) {
        if (to > lineLength) to = lineLength;
        if (from > to) from = to;
        ReportValueRefused(client, place, field, line + from, to - from, reason);
        return false;
    }
    bool StepOverSeparator(bool first, const FieldDescription& field, bool& missing, bool* filled);
    bool TakeGraphic(const FieldDescription& field, uint16_t length, uint32_t start);
    bool TakeNumber(const FieldDescription& field, uint16_t length, int16_t decimals, uint32_t start);
    bool TakeCharacters(const FieldDescription& field, uint16_t length, uint32_t start, bool missing);
    bool TakeField(const FieldStep& step, bool first, bool* filled);
};

bool LineConversion::StepOverSeparator(bool first, const FieldDescription& field, bool& missing,
                                       bool* filled) {
    missing = false;
    if (first || !delimited) return true;
    if (in < lineLength) {
        ++in;  // the separator
        return true;
    }
    if (client.strictFields != 0) return Refuse(&field, in, in, "is missing: the line ends before it");
    missing = true;
    if (filled != nullptr) *filled = true;
    return true;
}

bool LineConversion::TakeGraphic(const FieldDescription& field, uint16_t length, uint32_t start) {
    if (const char* why = TakeGraphicField(client, plan.type, text, in, field, length, record + out, place)) {
        if (why == kReported) return false;
        uint32_t end = delimited ? text.FieldEnd(in) : start + length / 2u;
        if (end < in) end = in;
        std::string reason = why == kTooLong ? "is longer than " + FieldTypeText(field) : why;
        return Refuse(&field, start, end, reason.c_str());
    }
    out = static_cast<uint16_t>(out + length);
    return true;
}

bool LineConversion::TakeNumber(const FieldDescription& field, uint16_t length, int16_t decimals, uint32_t start) {
    uint32_t begin = in < lineLength ? in : lineLength;
    uint16_t consumed = 0;
    const char decimalChar = FieldType(field) != kFieldHex ? plan.DecimalChar() : 0;
    // The field's value: its quotes taken off, or the line's text to the separator.
    std::string value;
    const char* valueText = line + begin;
    auto available = static_cast<uint16_t>(lineLength - begin);
    const bool quoted = delimited && text.quote != 0 && text.Is(text.SkipBlanks(begin), text.quote);
    uint32_t quotedEnd = text.SkipBlanks(begin);
    if (quoted) {
        if (const char* why = TakeQuotedValue(text, quotedEnd, value)) return Refuse(&field, start, lineLength, why);
        valueText = value.data();
        available = static_cast<uint16_t>(value.size());
    }
    const uint32_t valueSize = delimited && !quoted ? text.FieldEnd(begin) - begin : available;
    std::string graphic;
    if (delimited && IsGraphicField(field)) graphic = PaddedGraphicDigits(valueText, valueSize, length);
    const NumberPlace numberPlace{decimalChar, plan.form.fieldSeparator};
    uint16_t n = graphic.empty() ? ConvertFieldNumber(client, numberPlace, field, length, decimals, valueText,
                                                      available, record + out, consumed)
                                 : ConvertFieldNumber(client, numberPlace, field, length, decimals, graphic.data(),
                                                      static_cast<uint16_t>(graphic.size()), record + out, consumed);
    if (!graphic.empty()) consumed = static_cast<uint16_t>(valueSize);
    // A fixed column that the line end cuts: the part that is there is not the value.
    if (!delimited && begin + consumed > lineLength && text.SkipBlanks(begin) < lineLength) {
        return Refuse(&field, begin, lineLength, "is cut short by the line end");
    }
    // A quoted value is taken whole: a separator inside it is no end of the number.
    if (quoted && consumed < value.size()) n = 0;
    if (n == 0) {
        uint32_t end = quoted ? quotedEnd : delimited ? text.FieldEnd(start) : start + consumed;
        const char* why = FieldType(field) == kFieldHex ? nullptr : NumberRefusal(valueText, valueSize, decimalChar);
        return Refuse(&field, start, end, why);
    }
    if (quoted) consumed = static_cast<uint16_t>(quotedEnd - in);
    out = static_cast<uint16_t>(out + n);
    in += consumed;
    return true;
}

bool LineConversion::TakeCharacters(const FieldDescription& field, uint16_t length, uint32_t start,
                                    bool missing) {
    const bool translate = plan.translate;
    char* taken = translate ? block : record + out;
    const uint16_t capacity = translate && IsMultiByteEncoding(client)
                                  ? static_cast<uint16_t>(std::min<uint32_t>(4u * length, plan.blockSize))
                                  : length;
    if (translate) std::memset(block, ' ', capacity);
    const char* why = missing ? nullptr : TakeCharacterField(client, plan.type, text, in, taken, length, capacity);
    if (why != nullptr) {
        uint32_t end = delimited ? text.FieldEnd(in) : start + length;
        if (end < in) end = in;
        std::string reason = why;
        if (why == kTooLong) reason = "is longer than " + FieldTypeText(field);
        return Refuse(&field, start, end, reason.c_str());
    }
    if (translate) {
        if (TranslateFieldToHost(client, field, block, capacity, record + out, length, place) != 0) return false;
    } else if (!TranslatesToHost(client, record + out, length, place, field)) {
        return false;  // the transfer function would send the substitute instead
    }
    // Every field keeps its place in the record, whatever length a translation reports.
    out = static_cast<uint16_t>(out + length);
    return true;
}

bool LineConversion::TakeField(const FieldStep& step, bool first, bool* filled) {
    const FieldDescription& field = *step.field;
    bool missing = false;
    if (!StepOverSeparator(first, field, missing, filled)) return false;
    const uint32_t start = in;
    const int16_t decimals = step.decimals;
    const uint16_t length = step.length;
    if (length > plan.recordLength - out) return Refuse(&field, in, in, "does not fit the record");
    bool moves = true;
    const bool graphicText = step.graphicText;
    // A missing hexadecimal field is zeros; a missing graphic one is blanks, as its text reads.
    if (missing && FieldType(field) == kFieldHex && !IsGraphicField(field)) {
        std::memset(record + out, 0, length);
        out = static_cast<uint16_t>(out + length);
    } else if (graphicText) {
        if (!TakeGraphic(field, length, start)) return false;
    } else if (decimals >= 0) {
        if (!TakeNumber(field, length, decimals, start)) return false;
    } else {
        if (!TakeCharacters(field, length, start, missing)) return false;
        moves = !plan.sourceMember;
    }
    // A field's text ends at the separator; anything else between would be lost or taken for
    // the next field.
    if (delimited && moves) {
        in = text.SkipBlanks(in);
        if (in < lineLength && line[in] != text.separator) {
            return Refuse(&field, start, text.FieldEnd(in),
                          decimals < 0 || graphicText ? "has text after its closing quote" : nullptr);
        }
    }
    return true;
}

}  // namespace

uint16_t ConvertPlannedLine(LinePlan& plan, char* line, uint16_t lineLength, uint32_t lineNumber,
                            bool* filled) {
    if (!plan.Prepare()) return 0;
    TransferClient& client = plan.client;
    // Without a translation here a character field's text goes straight into the record, so the
    // record is blanked once instead of the work block once per field.
    std::memset(plan.record, plan.translate ? 0 : ' ', plan.recordLength);
    LineConversion conversion{plan, client, line, lineLength, ValuePlace{"line", lineNumber},
                              Line{line, lineLength, plan.form.quote, plan.form.fieldSeparator},
                              plan.record, plan.block, plan.delimited};
    if (filled != nullptr) *filled = false;
    for (const FieldStep& step : plan.steps) {
        if (!conversion.TakeField(step, &step == plan.steps.data(), filled)) return 0;
    }
    // What follows the last field would be dropped: only blanks may.
    const uint32_t in = conversion.in;
    if (!plan.sourceMember && !plan.steps.empty() && in < lineLength &&
        conversion.text.SkipBlanks(in) < lineLength) {
        conversion.Refuse(plan.steps.back().field, in, lineLength, "follows the last field");
        return 0;
    }
    std::memcpy(line, conversion.record, conversion.out);
    return 1;
}

uint16_t ConvertLineToHost(TransferClient& client, char* line, uint16_t lineLength,
                           uint16_t recordLength, const FieldDescription* fieldList,
                           uint32_t lineNumber, bool* filled) {
    LinePlan plan(client, fieldList, recordLength);
    return ConvertPlannedLine(plan, line, lineLength, lineNumber, filled);
}

}  // namespace vxfrpcs
