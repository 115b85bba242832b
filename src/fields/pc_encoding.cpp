// Field translation by our PC Support's extended procedures, graphic fields' characters among
// them, and the refusals that name the line (or record), the field and the character.
#include "fields/pc_encoding.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/host.h"
#include "core/link_modes.h"
#include "core/message_ids.h"
#include "fields/field_list.h"
#include "fields/value_refusal.h"
#include "link/link_start.h"
#include "link/pc_file_types.h"
#include "link/procedure_table.h"
#include "link/report.h"

namespace vxfrpcs {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr uint16_t kNoticeStyle = 64;  // information, not an error

// "U+20AC", or "X'3F'" / "X'4A4B'" for host bytes that are no character at all.
void CharacterText(uint32_t fault, char (&text)[16]) {
    if (fault & kFaultHostCode) {
        uint32_t code = fault & ~kFaultHostCode;
        std::snprintf(text, sizeof text, code > 0xFF ? "X'%04X'" : "X'%02X'", code);
    } else {
        std::snprintf(text, sizeof text, "U+%04X", fault);
    }
}

// Where a text stops being well-formed UTF-8: the offset of its first bad byte, or its length.
uint32_t FirstNonUtf8Byte(const char* text, uint32_t length) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    for (uint32_t i = 0; i < length;) {
        uint8_t first = bytes[i];
        uint32_t extra = first < 0x80 ? 0 : first >= 0xC2 && first <= 0xDF ? 1 : first >= 0xE0 && first <= 0xEF ? 2
                         : first >= 0xF0 && first <= 0xF4 ? 3 : 4;
        if (extra == 4 || i + extra >= length) return i;  // not a first byte, or cut short
        // The second byte's range keeps out overlong forms, surrogates and code points past U+10FFFF.
        uint8_t low = first == 0xE0 ? 0xA0 : first == 0xF0 ? 0x90 : 0x80;
        uint8_t high = first == 0xED ? 0x9F : first == 0xF4 ? 0x8F : 0xBF;
        for (uint32_t k = 1; k <= extra; ++k) {
            uint8_t next = bytes[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return i;
        }
        i += extra + 1;
    }
    return length;
}

// "line 3, field NAME: byte X'E9' (byte 2 of the field) is not UTF-8" (4472): a PC file that is
// not in the encoding it was sent as.
void ReportNotUtf8(TransferClient& client, const FieldDescription& field, const ValuePlace& place,
                   const char* source, uint16_t length) {
    uint32_t offset = FirstNonUtf8Byte(source, length);
    unsigned byte = offset < length ? static_cast<uint8_t>(source[offset]) : 0;
    char detail[160];
    std::snprintf(detail, sizeof detail,
                  ": byte X'%02X' (byte %u of the field) is not UTF-8: the PC file is not in the PC encoding %s",
                  byte, offset + 1, client.pcEncodingName);
    ReportMessageText(client, kMessageNotUtf8, client.hwndFrame, (PlaceText(place, FieldName(field)) + detail).c_str());
}

// "line 3, field NAME: character U+20AC has no equivalent in the host's CCSID" (4460), or that
// the text does not fit whole (4462).
void ReportRefusal(TransferClient& client, bool send, const FieldDescription& field, const ValuePlace& place,
                   uint16_t result, uint32_t fault, uint16_t length, uint16_t hostLength) {
    std::string text = PlaceText(place, FieldName(field)) + ": ";
    char detail[120];
    if (result == kTranslateTooLong) {
        std::snprintf(detail, sizeof detail, "the text takes more than the field's %u bytes in the host's CCSID (%u bytes of PC text)",
                      hostLength, length);
        ReportMessageText(client, kMessageNotWhole, client.hwndFrame, (text + detail).c_str());
        return;
    }
    char character[16];
    CharacterText(fault, character);
    const uint16_t ccsid = procedureTable.recordCcsid ? procedureTable.recordCcsid() : 0;
    if (send && ccsid != 0) {
        std::snprintf(detail, sizeof detail, "character %s has no equivalent in the host's CCSID %u", character, ccsid);
    } else {
        std::snprintf(detail, sizeof detail, send ? "character %s has no equivalent in the host's CCSID"
                                                  : "character %s has no equivalent in the PC encoding",
                      character);
    }
    ReportMessageText(client, kMessageUntranslatable, client.hwndFrame, (text + detail).c_str());
}

bool IsFixedText(const TransferClient& client) {
    return client.receiveToFile == 0 || IsFixedTextType(client.receiveFileType);
}

// East Asian wide characters take two columns of a terminal.
bool IsWide(uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Terminal columns of a UTF-8 text.
uint32_t DisplayColumns(const char* text, uint32_t length) {
    uint32_t columns = 0;
    for (uint32_t i = 0; i < length;) {
        auto first = static_cast<uint8_t>(text[i]);
        uint32_t extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
        uint32_t c = extra == 0 ? first : first & (0x3Fu >> extra);
        for (uint32_t k = 1; k <= extra && i + k < length; ++k) c = c << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3Fu);
        columns += IsWide(c) ? 2 : 1;
        i += extra + 1;
    }
    return columns;
}

// Pads a fixed text column of `written` bytes to `characters` characters (on the display, as
// many terminal columns).
void PadFixedColumn(TransferClient& client, char* target, uint16_t room, uint16_t& written, uint32_t characters) {
    if (!IsFixedText(client)) return;
    uint32_t width = client.receiveToFile == 0 && IsMultiByteEncoding(client) ? DisplayColumns(target, written)
                                                                              : CharacterCount(client, target, written);
    while (width < characters && written < room) {
        target[written++] = ' ';
        ++width;
    }
}

// The PC encoding graphic characters take: setting 213's, or else the page of setting 197.
uint16_t GraphicEncoding(const TransferClient& client) {
    if (client.pcEncoding != 0) return client.pcEncoding;
    uint16_t maxBytes = 1;
    return procedureTable.pcEncoding ? procedureTable.pcEncoding(client.asciiTranslation != 0 ? "437" : "1252", &maxBytes)
                                     : 0;
}

}  // namespace

bool GraphicAsCharacters(const TransferClient& client, const FieldDescription& field, bool textFile) {
    return textFile && client.graphicCharacters != 0 && IsGraphicField(field) && procedureTable.graphicToPc &&
           procedureTable.pcToGraphic && procedureTable.pcEncoding;
}

uint16_t GraphicTextFromHost(TransferClient& client, const FieldDescription& field, const char* source,
                             uint16_t length, char* target, uint16_t room, uint16_t& written,
                             const ValuePlace& place) {
    uint32_t substituted = 0;
    uint32_t fault = 0;
    written = 0;
    uint16_t result = procedureTable.graphicToPc(client.hwndFrame, GraphicEncoding(client), client.substituteUntranslatable,
                                                 source, length, target, room, &written, &substituted, &fault);
    client.substitutedCount += substituted;
    if (result != 0 || written > room) {
        ReportRefusal(client, false, field, place, result == 0 ? kTranslateTooLong : result, fault, length, length);
        return 0;
    }
    // On the display a character may take two columns: the column keeps room for N wide ones.
    PadFixedColumn(client, target, room, written, client.receiveToFile == 0 ? length : length / 2u);
    return 1;
}

uint16_t GraphicTextToHost(TransferClient& client, const FieldDescription& field, const char* source,
                           uint16_t length, char* target, uint16_t hostLength, const ValuePlace& place) {
    uint32_t substituted = 0;
    uint32_t fault = 0;
    uint16_t written = 0;
    uint16_t result = procedureTable.pcToGraphic(client.hwndFrame, GraphicEncoding(client), client.substituteUntranslatable,
                                                 source, length, target, hostLength, &written, &substituted, &fault);
    client.substitutedCount += substituted;
    if (result == 0) return 1;
    while (length > 0 && source[length - 1] == ' ') --length;  // the text, not its padding
    if (result == kTranslateTooLong) {
        ReportValueRefused(client, place, &field, source, length, ("is longer than " + FieldTypeText(field)).c_str());
    } else if ((fault & kFaultHostCode) != 0 && IsMultiByteEncoding(client)) {
        ReportNotUtf8(client, field, place, source, length);
    } else if ((fault & kFaultHostCode) == 0) {
        char detail[120];
        std::snprintf(detail, sizeof detail, ": character U+%04X has no equivalent in CCSID 13488 (it holds U+0000 to U+FFFF)",
                      fault);
        ReportMessageText(client, kMessageUntranslatable, client.hwndFrame, (PlaceText(place, FieldName(field)) + detail).c_str());
    } else {
        ReportRefusal(client, true, field, place, result, fault, length, hostLength);
    }
    return 0;
}

uint16_t ChoosePcEncoding(TransferClient& client, bool send) {
    // The sample host's rows are plain ASCII, the same in every encoding, and it binds no
    // PC Support procedures.
    if (client.pcEncodingName[0] == '\0' ||
        Host().StateGetNumber(client.hState, kSettingLinkMode) == kLinkModeSample) {
        return 1;
    }
    uint16_t maxBytes = 1;
    uint16_t encoding = procedureTable.pcEncoding ? procedureTable.pcEncoding(client.pcEncodingName, &maxBytes) : 0;
    if (encoding == 0 || !procedureTable.ebcdicToPc || !procedureTable.pcToEbcdic) {
        ReportMessageText(client, kMessageUnknownEncoding, client.hwndFrame, client.pcEncodingName);
        return 0;
    }
    // A fixed binary record keeps the host layout: its character fields have byte lengths, so
    // with a multi-byte encoding it takes the single-byte page of setting 197 instead.
    uint16_t fileType = send ? client.sendFileType : client.receiveFileType;
    bool records = send || client.receiveToFile == 1;
    if (records && HasLayout(fileType, PcFileLayout::kPcRecords) && maxBytes > 1) {
        encoding = procedureTable.pcEncoding(client.asciiTranslation != 0 ? "437" : "1252", &maxBytes);
        if (encoding == 0) {
            ReportMessageText(client, kMessageUnknownEncoding, client.hwndFrame, client.pcEncodingName);
            return 0;
        }
    }
    client.pcEncoding = encoding;
    client.pcEncodingMaxBytes = maxBytes == 0 ? 1 : maxBytes;
    return 1;
}

uint16_t FieldTextFromHost(TransferClient& client, const FieldDescription& field, const char* source,
                           uint16_t length, char* target, uint16_t room, uint16_t& written,
                           const ValuePlace& place) {
    uint32_t substituted = 0;
    uint32_t fault = 0;
    written = 0;
    uint16_t result = procedureTable.ebcdicToPc(client.hwndFrame, client.pcEncoding, client.substituteUntranslatable,
                                                source, length, target, room, &written, &substituted, &fault);
    client.substitutedCount += substituted;
    if (result != 0 || written > room) {
        ReportRefusal(client, false, field, place, result == 0 ? kTranslateTooLong : result, fault, length, length);
        return 0;
    }
    // A column of fixed text is as many characters wide as its field has bytes (a double-byte
    // run and its shifts take fewer characters than bytes); on the display, as many terminal
    // columns, so that the columns stand aligned (a double-byte character takes two).
    if (IsMultiByteEncoding(client)) PadFixedColumn(client, target, room, written, length);
    return 1;
}

uint16_t FieldTextToHost(TransferClient& client, const FieldDescription& field, const char* source,
                         uint16_t length, char* target, uint16_t hostLength, const ValuePlace& place) {
    uint32_t substituted = 0;
    uint32_t fault = 0;
    uint16_t written = 0;
    uint16_t result = procedureTable.pcToEbcdic(client.hwndFrame, client.pcEncoding, client.substituteUntranslatable,
                                                source, length, target, hostLength, &written, &substituted, &fault);
    client.substitutedCount += substituted;
    if (result != 0) {
        while (length > 0 && source[length - 1] == ' ') --length;  // the text, not its padding
        if (result != kTranslateTooLong && (fault & kFaultHostCode) != 0 && IsMultiByteEncoding(client)) {
            ReportNotUtf8(client, field, place, source, length);
            return 0;
        }
        ReportRefusal(client, true, field, place, result, fault, length, hostLength);
        return 0;
    }
    return 1;
}

uint32_t CharacterSpan(const TransferClient& client, const char* text, uint32_t length, uint32_t characters) {
    if (!IsMultiByteEncoding(client)) return characters < length ? characters : length;
    uint32_t i = 0;
    for (uint32_t counted = 0; i < length && counted < characters; ++counted) {
        ++i;
        while (i < length && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) ++i;  // continuation bytes
    }
    return i;
}

uint32_t CharacterCount(const TransferClient& client, const char* text, uint32_t length) {
    if (!IsMultiByteEncoding(client)) return length;
    uint32_t count = 0;
    for (uint32_t i = 0; i < length; ++i) count += (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80;
    return count;
}

uint16_t WritePcFileStart(TransferClient& client) {
    if (!IsMultiByteEncoding(client) || client.writeByteOrderMark == 0 || client.receiveToFile != 1) return 1;
    // A byte-order mark begins text; the record types have none.
    if (!IsTextType(client.receiveFileType) && FindPcFileType(client.receiveFileType) != nullptr) return 1;
    if (Host().FileWrite(client.hPcFile, kByteOrderMark, kByteOrderMarkLength) == 0) {
        Host().FileReportError(client.hPcFile);
        return 0;
    }
    return 1;
}

uint16_t ByteOrderMarkLength(const TransferClient& client, const char* text, uint32_t length) {
    if (!IsMultiByteEncoding(client) || length < kByteOrderMarkLength) return 0;
    return std::memcmp(text, kByteOrderMark, kByteOrderMarkLength) == 0 ? kByteOrderMarkLength : 0;
}

void ReportSubstitutions(TransferClient& client, bool send) {
    if (client.substitutedCount == 0) return;
    char text[80];
    std::snprintf(text, sizeof text, "%u%s", client.substitutedCount, send ? " to the host" : " to the PC");
    Host().MessageByIdText(client.hConnection, client.hwndFrame, kMessageSubstituted, kNoticeStyle, 1, text);
}

}  // namespace vxfrpcs
