// Converting one received host record in place: into a text line for the text types and the
// text display, or into a fixed binary record in PC forms. Character fields go through the
// EBCDIC translation; numbers through FormatNumericField or the DOS transforms.
#include "fields/host_record_conversion.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/host.h"
#include "core/host_memory.h"
#include "core/link_modes.h"
#include "core/message_ids.h"
#include "fields/field_list.h"
#include "fields/pc_encoding.h"
#include "fields/text_format.h"
#include "fields/value_refusal.h"
#include "link/procedure_table.h"
#include "link/report.h"
#include "platform/platform.h"

namespace vxfrpcs {
namespace {

inline constexpr uint32_t kMaxArea = 0xFFFF;

struct LineStyle {
    bool display;
    uint16_t fileType;
    bool delimited;
    char separator;  // 0: none
    TextFormat form;
};

LineStyle StyleOf(const TransferClient& client) {
    LineStyle style{client.receiveToFile == 0, client.receiveFileType, false, 0,
                    ReceiveTextFormat(client)};
    style.separator = style.form.fieldSeparator;
    style.delimited = !style.display && style.separator != 0;
    return style;
}

// A record that ends inside a field does not match its field list: it is refused, naming the
// field, rather than read past the bytes received.
void ReportShortRecord(TransferClient& client, const FieldDescription& field,
                       uint32_t recordNumber) {
    ReportValueRefused(client, {"record", recordNumber}, &field, nullptr, 0,
                       "is cut short by the end of the record");
}

// A send cuts lines at CR, LF and the end-of-file mark: a character value holding one would come
// back as two lines, so a PC text file cannot keep it.
bool HoldsLineEnd(const char* text, uint32_t length) {
    return std::memchr(text, '\r', length) != nullptr || std::memchr(text, '\n', length) != nullptr ||
           std::memchr(text, 0x1A, length) != nullptr;
}

// The substitute character stored on the host (0x3F) reaches the PC as 0x1A, which ends a PC
// text file where it stands. With substitution asked for, and on the display, it becomes the
// PC's substitute sign (counted for a file); true when the text held none or they were replaced.
constexpr char kPcSubstituteByte = 0x1A;
constexpr std::string_view kPageSubstituteSign = "?";
constexpr std::string_view kUtf8SubstituteSign = "\xEF\xBF\xBD";

bool ReplaceSubstitutes(TransferClient& client, bool display, char* text, uint16_t& length) {
    const auto count = static_cast<uint32_t>(std::count(text, text + length, kPcSubstituteByte));
    if (count == 0) return true;
    if (!display && client.substituteUntranslatable == 0) return false;
    if (!display) client.substitutedCount += count;
    const std::string_view sign = IsMultiByteEncoding(client) ? kUtf8SubstituteSign : kPageSubstituteSign;
    // From the end, so that each byte moves once into the room the signs take.
    size_t to = length + count * (sign.size() - 1);
    length = static_cast<uint16_t>(to);
    for (size_t from = length - count * (sign.size() - 1); from-- > 0;) {
        if (text[from] != kPcSubstituteByte) {
            text[--to] = text[from];
            continue;
        }
        to -= sign.size();
        std::memcpy(text + to, sign.data(), sign.size());
    }
    return true;
}

// Room a numeric field's text may take, whatever its description says.
uint32_t NumericTextRoom(const FieldDescription& field) {
    int16_t decimals = 0;
    uint32_t width = FieldDisplayWidth(field, decimals);
    if (FieldType(field) == kFieldHex) return 2u * FieldByteLength(field, decimals) + 3u;
    if (FieldType(field) == kFieldBinary) return 24u + field.description[2];
    return width + 1u;
}

// The growing line of ConvertRecordToText.
struct LineArea {
    HostMemory memory;
    char* text = nullptr;
    uint32_t size = 0;
    uint32_t used = 0;
};

// Makes room for `need` more bytes, doubling the area. 0 after reporting why not.
bool Grow(TransferClient& client, LineArea& line, uint32_t need) {
    while (line.size - line.used < need) {
        if (line.size >= kMaxArea || line.used + need > kMaxArea) {
            ReportMessage(client, kMessageTooLong, client.hwndFrame);
            return false;
        }
        uint32_t grown = std::min(2 * line.size, kMaxArea);
        if (!line.memory.Resize(static_cast<uint16_t>(grown))) {
            ReportMessage(client, kMessageNoMemory, client.hwndFrame);
            return false;
        }
        line.text = line.memory.get();
        std::memset(line.text + line.size, 0, grown - line.size);
        line.size = grown;
    }
    return true;
}

inline bool Reserve(TransferClient& client, LineArea& line, uint32_t need) {
    return line.size - line.used >= need || Grow(client, line, need);
}

// The host text of a character field at the line's end, through the chosen PC encoding or the
// ASCII or ANSI translation of setting 197; `length` in, the length of the PC text out.
bool TranslateField(TransferClient& client, const FieldDescription& field, const char* source,
                    LineArea& line, uint16_t& length, const ValuePlace& place) {
    char* target = line.text + line.used;
    if (GraphicAsCharacters(client, field, true)) {
        auto room = static_cast<uint16_t>(std::min<uint32_t>(line.size - line.used - 1, 0xFFFF));
        return GraphicTextFromHost(client, field, source, length, target, room, length, place) != 0;
    }
    if (!UsesPcEncoding(client)) return TranslateFromHost(client, source, target, length, place, FieldName(field)) == 0;
    auto room = static_cast<uint16_t>(std::min<uint32_t>(line.size - line.used - 1, 0xFFFF));
    return FieldTextFromHost(client, field, source, length, target, room, length, place) != 0;
}

// Writes one character field at the line's end. False when the translation failed or the value
// cannot stand in a text line (reported).
bool AppendCharacterField(TransferClient& client, const LineStyle& style, LineArea& line,
                          const char* source, const FieldDescription& field, uint16_t byteLength,
                          bool sourceColumn, uint32_t recordNumber) {
    const bool quoteAll = !style.display && style.form.quoteAll;
    const char quote = style.form.quote;
    const ValuePlace place{"record", recordNumber};
    // A quoted value keeps its line ends for readers of RFC 4180 text, when the setting asks;
    // a stored substitute then stays the value's own 0x1A unless --substitute asks for the sign.
    const bool quotesLineEnds = client.quotedLineEnds != 0 && style.delimited && quote != 0 && !sourceColumn;
    const bool keepsSubstitutes = quotesLineEnds && client.substituteUntranslatable == 0;
    auto keepsLines = [&](char* text, uint16_t& length) {
        if (!keepsSubstitutes && !ReplaceSubstitutes(client, style.display, text, length)) {
            ReportValueRefused(client, place, &field, text, TrimTrailingBlanks(text, length),
                               "holds the substitute character (0x3F on the host), which a PC text file cannot keep "
                               "(--substitute writes it as the PC's substitute sign)");
            return false;
        }
        if (style.display || quotesLineEnds || !HoldsLineEnd(text, length)) return true;
        ReportValueRefused(client, place, &field, text,
                           TrimTrailingBlanks(text, length),
                           "holds a line end (CR, LF or 0x1A), which a PC text file cannot keep");
        return false;
    };
    if (sourceColumn && !quoteAll) {
        uint16_t length = byteLength;
        if (!TranslateField(client, field, source, line, length, place)) return false;
        if (!keepsLines(line.text + line.used, length)) return false;
        line.used += length;
        return true;
    }
    if (quoteAll) line.text[line.used++] = quote;
    char* text = line.text + line.used;
    uint16_t translated = byteLength;
    if (!TranslateField(client, field, source, line, translated, place)) return false;
    if (!keepsLines(text, translated)) return false;
    if (style.delimited) {
        uint32_t length = translated;
        if (style.form.trimTrailing) length = TrimTrailingBlanks(text, length);
        if (style.form.trimLeading) {
            uint32_t blanks = 0;
            while (blanks < length && text[blanks] == ' ') ++blanks;
            std::memmove(text, text + blanks, length - blanks);
            length -= blanks;
        }
        if (quoteAll) {
            // Every quote inside doubled, so that the text reads back whatever it holds.
            length = DoubleQuotes(text, length, quote);
            text[length++] = quote;
        } else if (quote == 0) {
            // Without a string delimiter a separator in the value would split it in two.
            if (std::memchr(text, style.separator, length) != nullptr) {
                ReportValueRefused(client, {"record", recordNumber}, &field, text, length,
                                   "holds the field delimiter, which text without a string delimiter cannot keep");
                return false;
            }
        } else if (ContainsEither(text, length, style.separator, quote) ||
                   (quotesLineEnds && HoldsLineEnd(text, length))) {
            std::memmove(text + 1, text, length);
            text[0] = quote;
            length = 1 + DoubleQuotes(text + 1, length, quote);
            text[length++] = quote;
        }
        line.used += length;
        return true;
    }
    // Fixed text keeps the column as wide as the field (in a multi-byte encoding the translation
    // padded it to as many characters); a graphic field has a character for two bytes, and on
    // the display two columns for each, as one may be wide.
    const uint16_t width = IsGraphicField(field) && !style.display ? static_cast<uint16_t>(byteLength / 2) : byteLength;
    if (translated < width) std::memset(text + translated, ' ', width - translated);
    line.used += std::max(translated, width);
    if (style.display && field.columnWidth > width) {
        std::memset(line.text + line.used, ' ', field.columnWidth - width);
        line.used += field.columnWidth - width;
    }
    return true;
}

void AppendNumericField(TransferClient& client, const LineStyle& style, char separator,
                        LineArea& line, const char* source, const FieldDescription& field) {
    char* text = line.text + line.used;
    auto capacity = static_cast<uint16_t>(line.size - line.used - 1);
    uint16_t length = FormatNumericField(client, separator, text, capacity, source, field);
    if (style.form.fullNumbers && style.delimited && FieldType(field) != kFieldHex) {
        length = WriteFullNumber(text, length, capacity, field.description[2], separator);
    } else if (style.form.fullNumbers && FieldType(field) != kFieldHex) {
        WriteFixedLeadingZero(text, length, separator);
    }
    if (style.display && field.columnWidth > length) {
        uint16_t pad = static_cast<uint16_t>(field.columnWidth - length);
        std::memmove(text + pad, text, length);
        std::memset(text, ' ', pad);
        length = field.columnWidth;
    }
    line.used += length;
}

}  // namespace

bool IsSourceDataColumn(const FieldDescription* fieldList) {
    return fieldList && !fieldList->next &&
           std::memcmp(fieldList->description + kFieldNameOffset, "SRCDTA", 6) == 0;
}

void ZonedToPcZoned(TransferClient&, char* target, const char* source, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        auto byte = static_cast<uint8_t>(source[i]);
        uint8_t zone = static_cast<uint8_t>(byte >> 4);
        bool negativeSign = i + 1 == count && (zone == 0xD || zone == 0xB);
        target[i] = static_cast<char>((negativeSign ? 0xB0 : 0x30) | (byte & 0x0F));
    }
}

uint16_t ConvertRecordToText(TransferClient& client, uint16_t& length, char* buffer,
                             const FieldDescription* fieldList, uint32_t recordNumber) {
    const uint16_t recordLength = length;
    const LineStyle style = StyleOf(client);
    LineArea line;
    line.size = std::min<uint32_t>(10u * recordLength + 2u, kMaxArea);
    line.memory = HostMemory(static_cast<uint16_t>(line.size), 1);
    line.text = line.memory.get();
    if (!line.text) {
        ReportMessage(client, kMessageNoMemory, client.hwndFrame);
        return 0;
    }
    const bool sourceColumn = IsSourceDataColumn(fieldList);
    // Setting 130 cannot change while one record is converted (nothing yields to the host
    // here), so it is read once, at the record's first number that shows it.
    char separator = 0;
    uint32_t read = 0;
    bool ok = true;
    for (const FieldDescription* field = fieldList; ok && field && read < recordLength;
         field = field->next) {
        int16_t decimals = 0;
        uint16_t byteLength = FieldByteLength(*field, decimals);
        if (read + byteLength > recordLength) {
            ReportShortRecord(client, *field, recordNumber);
            ok = false;
            break;
        }
        uint32_t need = std::max<uint32_t>(field->columnWidth + 2u, 4u * byteLength);
        if (decimals >= 0) need = std::max(need, NumericTextRoom(*field) + 2u);  // full form
        if (!Reserve(client, line, need + 1)) {
            ok = false;
            break;
        }
        if (field != fieldList && style.separator != 0) line.text[line.used++] = style.separator;
        if (decimals >= 0 && !GraphicAsCharacters(client, *field, true)) {
            if (separator == 0 && FieldType(*field) != kFieldHex) {
                separator = DecimalSeparatorChar(client);
            }
            AppendNumericField(client, style, separator, line, buffer + read, *field);
        } else {
            ok = AppendCharacterField(client, style, line, buffer + read, *field, byteLength,
                                      sourceColumn, recordNumber);
        }
        read += byteLength;
    }
    if (ok) {
        if (!style.delimited || style.form.trimTrailing) {
            line.used = TrimTrailingBlanks(line.text, line.used);
        }
        // A send skips empty lines; a record of blanks and zeros keeps one blank, which reads
        // back as the same record in every text type.
        if (line.used == 0 && !style.display && read > 0) line.text[line.used++] = ' ';
        if (line.used + 2 > kTransferBufferSize) {
            ReportMessage(client, kMessageTooLong, client.hwndFrame);
            ok = false;
        }
    }
    if (ok) {
        std::memcpy(buffer, line.text, line.used);
        length = static_cast<uint16_t>(line.used);
        if (!style.form.lineFeedOnly) buffer[length++] = '\r';
        buffer[length++] = '\n';
    }
    return ok ? 1 : 0;
}

uint16_t ConvertRecordToFixedFields(TransferClient& client, uint16_t& length, char* buffer,
                                    const FieldDescription* fieldList, uint32_t recordNumber) {
    const uint16_t recordLength = length;
    const HostMemory memory(recordLength, 1);
    char* area = memory.get();
    if (!area) {
        ReportMessage(client, kMessageNoMemory, client.hwndFrame);
        return 0;
    }
    uint32_t position = 0;
    for (const FieldDescription* field = fieldList; field && position < recordLength;
         field = field->next) {
        int16_t decimals = 0;
        uint16_t byteLength = FieldByteLength(*field, decimals);
        if (position + byteLength > recordLength) {
            ReportShortRecord(client, *field, recordNumber);
            return 0;
        }
        const char* source = buffer + position;
        char* target = area + position;
        uint8_t kind = decimals < 0 ? static_cast<uint8_t>(kFieldCharacter) : FieldType(*field);
        switch (kind) {
        case kFieldCharacter: {
            // A single-byte page only here: fixed records take setting 197's for a multi-byte one.
            uint16_t translated = byteLength;
            const ValuePlace place{"record", recordNumber};
            if (UsesPcEncoding(client) ? FieldTextFromHost(client, *field, source, byteLength, target,
                                                           byteLength, translated, place) == 0
                                       : TranslateFromHost(client, source, target, translated, place,
                                                           FieldName(*field)) != 0) {
                return 0;
            }
            break;
        }
        case kFieldBinary:
            ReverseBytes(client, target, source, byteLength);
            break;
        case kFieldZoned:
            if (client.linkMode == kLinkModeNsRouter) {
                ZonedToPcZoned(client, target, source, byteLength);
            } else {
                procedureTable.zonedToDos(client.hwndOwner, target, source, byteLength);
            }
            break;
        case kFieldPacked:
            procedureTable.packedToDos(client.hwndOwner, target, source, byteLength);
            break;
        default:
            std::memcpy(target, source, byteLength);
            break;
        }
        // The record keeps the host layout, so every field keeps its place.
        position += byteLength;
    }
    std::memcpy(buffer, area, position);
    length = static_cast<uint16_t>(position);
    return 1;
}

}  // namespace vxfrpcs
