// A PC text line (fixed-column, quoted comma-, comma- or tab-separated) cut into its field texts
// and assembled into one host record. A field whose text would reach the host as a different
// value than the line holds refuses the line.
#include <algorithm>
#include <cstring>

#include "client/host.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fields/pc_encoding.h"
#include "link/message_ids.h"
#include "link/report.h"
#include "send/host_record_from_pc.h"

namespace vxfrpcs {

namespace {

inline constexpr uint16_t kFieldNameInMessage = 10;

bool IsDelimitedType(uint16_t fileType) { return fileType == 1 || fileType == 2 || fileType == 5; }

void ReportFieldRefused(TransferClient& client, const FieldDescription& field) {
    char name[kFieldNameInMessage + 1];
    std::memcpy(name, field.description + kFieldNameOffset, kFieldNameInMessage);
    name[kFieldNameInMessage] = '\0';
    ReportMessageText(client, kMessageFieldRefused, client.hwndFrame, name);
}

struct Line {
    const char* text;
    uint16_t length;
    bool Is(uint32_t index, char c) const { return index < length && text[index] == c; }
    // A quote that closes a quoted field of comma- or tab-separated text (not a doubled one).
    bool ClosingQuote(uint32_t index) const { return Is(index, '"') && !Is(index + 1, '"'); }
    // The closing quote of quoted comma-separated text: followed by a comma or the line end.
    bool QuotedCsvClose(uint32_t index) const {
        return Is(index, '"') && (index + 1 >= length || text[index + 1] == ',');
    }
    uint32_t SkipBlanks(uint32_t index) const {
        while (Is(index, ' ')) ++index;
        return index;
    }
};

// Takes the text of one character field into `block` (already blank, `capacity` bytes) and
// moves `in` past it. False when the text is longer than the field: cutting it would lose what
// does not fit. A fixed column is `length` characters wide; in a multi-byte encoding a
// delimited text may take more bytes than the field, and its translation decides whether it fits.
bool TakeCharacterField(const TransferClient& client, const Line& line, uint32_t& in,
                        char* block, uint16_t length, uint16_t capacity) {
    uint16_t taken = 0;
    const uint32_t rest = in < line.length ? line.length - in : 0;
    const uint32_t span = CharacterSpan(client, line.text + in, rest, length);
    auto copyFixed = [&] {
        for (uint32_t i = 0; i < span && i < capacity; ++i) block[i] = line.text[in + i];
    };
    if (client.hostFileType == 1) {
        // A source member takes the line as it stands; text past the field would be lost.
        copyFixed();
        for (uint32_t i = in + span; i < line.length; ++i) {
            if (line.text[i] != ' ') return false;
        }
        return true;
    }
    switch (client.sendFileType) {
    case 2:
    case 5:
        if (line.Is(in, '"')) {
            ++in;
            while (taken < capacity && in < line.length) {
                if (line.text[in] == '"') {
                    if (!line.Is(in + 1, '"')) break;
                    ++in;  // a doubled quote is one quote of data
                }
                block[taken++] = line.text[in++];
            }
            if (taken == capacity && in < line.length && !line.ClosingQuote(in)) {
                uint32_t close = line.SkipBlanks(in);
                if (close < line.length && !line.ClosingQuote(close)) return false;
                in = close;
            }
            ++in;  // the closing quote
        } else {
            char separator = client.sendFileType == 5 ? '\t' : ',';
            while (taken < capacity && in < line.length && line.text[in] != separator) {
                block[taken++] = line.text[in++];
            }
        }
        return true;
    case 1:
        // Every character field stands in quotes; without them its first character would be
        // taken for the quote.
        if (in < line.length && line.text[in] != '"') return false;
        ++in;
        while (taken < capacity && in < line.length && !line.QuotedCsvClose(in)) {
            block[taken++] = line.text[in++];
        }
        if (taken == capacity && in < line.length && !line.QuotedCsvClose(in)) {
            uint32_t close = line.SkipBlanks(in);
            if (close < line.length && !line.QuotedCsvClose(close)) return false;
            in = close;
        }
        ++in;  // the closing quote
        return true;
    default:
        copyFixed();
        // Past the line's end every position reads as a blank, one character each.
        in += IsMultiByteEncoding(client) ? span + (length - CharacterCount(client, line.text + in, span)) : length;
        return true;
    }
}

}  // namespace

uint16_t ConvertLineToHost(TransferClient& client, char* line, uint16_t lineLength,
                           uint16_t recordLength, const FieldDescription* fieldList) {
    HostServices& host = Host();
    const bool translate = client.hostFileType == 1 || SendsHostForm(client);
    // A character field is taken into a work block only when it is translated afterwards; in a
    // multi-byte encoding its text may take up to four bytes a character.
    const auto blockSize = static_cast<uint16_t>(
        IsMultiByteEncoding(client) ? std::min<uint32_t>(4u * recordLength, 0xFFFF) : recordLength);
    char* record = static_cast<char*>(host.MemAlloc(recordLength, 1));
    char* block = translate ? static_cast<char*>(host.MemAlloc(blockSize, 1)) : nullptr;
    if (record == nullptr || (translate && block == nullptr)) {
        ReportMessage(client, kMessageNoMemory, client.hwndFrame);
        if (record != nullptr) host.MemFree(record);
        if (block != nullptr) host.MemFree(block);
        return 0;
    }
    auto release = [&] {
        host.MemFree(record);
        if (block != nullptr) host.MemFree(block);
    };
    auto fail = [&] {
        release();
        return uint16_t{0};
    };

    const Line text{line, lineLength};
    const bool delimited = IsDelimitedType(client.sendFileType);
    const char separator = client.sendFileType == 5 ? '\t' : ',';
    // Without a translation here a character field's text goes straight into the record, so the
    // record is blanked once instead of the work block once per field.
    if (!translate) std::memset(record, ' ', recordLength);
    // Setting 130 cannot change while one line is converted: read once, at the first number
    // that uses it.
    char decimalChar = 0;
    uint32_t in = 0;
    uint16_t out = 0;
    for (const FieldDescription* field = fieldList; field != nullptr; field = field->next) {
        if (field != fieldList && delimited) ++in;  // the separator
        int16_t decimals = 0;
        uint16_t length = FieldByteLength(*field, decimals);
        if (length > recordLength - out) {
            ReportFieldRefused(client, *field);
            return fail();
        }
        bool moves = true;
        if (decimals >= 0) {
            uint32_t start = in < lineLength ? in : lineLength;
            uint16_t consumed = 0;
            if (decimalChar == 0 && FieldType(*field) != kFieldHex) {
                decimalChar = DecimalSeparatorChar(client);
            }
            uint16_t n = ConvertNumberToHost(client, decimalChar, *field, line + start,
                                             static_cast<uint16_t>(lineLength - start),
                                             record + out, consumed);
            if (n == 0) {
                ReportFieldRefused(client, *field);
                return fail();
            }
            out = static_cast<uint16_t>(out + n);
            in += consumed;
        } else {
            char* taken = translate ? block : record + out;
            const uint16_t capacity = translate && IsMultiByteEncoding(client)
                                          ? static_cast<uint16_t>(std::min<uint32_t>(4u * length, blockSize))
                                          : length;
            if (translate) std::memset(block, ' ', capacity);
            if (!TakeCharacterField(client, text, in, taken, length, capacity)) {
                ReportFieldRefused(client, *field);
                return fail();
            }
            moves = client.hostFileType != 1;
            if (translate && TranslateFieldToHost(client, *field, block, capacity, record + out, length) != 0) {
                return fail();
            }
            // Every field keeps its place in the record, whatever length a translation reports.
            out = static_cast<uint16_t>(out + length);
        }
        // A field's text ends at the separator; anything else between would be lost or taken
        // for the next field.
        if (delimited && moves) {
            in = text.SkipBlanks(in);
            if (in < lineLength && line[in] != separator) {
                ReportFieldRefused(client, *field);
                return fail();
            }
        }
    }
    std::memcpy(line, record, out);
    release();
    return 1;
}

}  // namespace vxfrpcs
