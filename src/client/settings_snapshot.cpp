// The settings snapshot: read once per transfer, so that a change of settings while the
// transfer runs does not reach it. Numbers keep the low 16 bits of the 32-bit setting.
#include "client/settings_snapshot.h"

#include <cstddef>

#include "core/host.h"
#include "vxfrpcs/settings.h"

namespace vxfrpcs {

namespace {

// Copies a transfer's settings from the host services into the client's fields and resets the
// values that a transfer builds up. Three small readers fetch numbers, yes/no flags and texts
// through the client's state handle; host services must be installed first, since Host()
// dereferences the installed pointer. RunTransfer takes the snapshot before it checks the names,
// chooses the encoding and creates the PC file. It then overrides receiveFileType in some cases,
// which a later snapshot would undo.
uint16_t Number(const TransferClient& client, uint16_t setting) {
    return static_cast<uint16_t>(Host().StateGetNumber(client.hState, setting));
}

// Exactly 1 means yes; 2 or -1 give 0. The full 32-bit value is compared, so 65537 is no here,
// while Number would cut it down to 1.
uint16_t Flag(const TransferClient& client, uint16_t setting) {
    return Host().StateGetNumber(client.hState, setting) == 1 ? 1 : 0;
}

// The size is deduced from the array, so it cannot drift from the field's declaration, and a plain
// pointer does not compile. A buffer has to stay below 65536 bytes, because the cast would turn
// that size into 0.
template <std::size_t N>
void Text(const TransferClient& client, uint16_t setting, char (&buffer)[N]) {
    Host().StateGetString(client.hState, setting, buffer, static_cast<uint16_t>(N));
}

}  // namespace

void TakeSettingsSnapshot(TransferClient& client) {
    client.sendUsesDescription = Flag(client, VXFR_SETTING_SEND_USES_FDF);
    client.receiveWritesDescription = Flag(client, VXFR_SETTING_RECEIVE_WRITES_FDF);
    client.sendFileType = Number(client, VXFR_SETTING_SEND_TYPE);
    client.receiveFileType = Number(client, VXFR_SETTING_RECEIVE_TYPE);
    client.hostFileType = Number(client, VXFR_SETTING_HOST_FILE_TYPE);
    client.publicAuthority = Number(client, VXFR_SETTING_AUTHORITY);
    client.recordLength = Number(client, VXFR_SETTING_RECORD_LENGTH);
    client.timeFormat = Number(client, VXFR_SETTING_TIME_FORMAT);
    client.dateFormat = Number(client, VXFR_SETTING_DATE_FORMAT);
    client.timeSeparator = Number(client, VXFR_SETTING_TIME_SEPARATOR);
    client.dateSeparator = Number(client, VXFR_SETTING_DATE_SEPARATOR);
    client.ignoreDecimalErrors = Number(client, VXFR_SETTING_IGNORE_DECIMAL_ERRORS);
    client.decimalSeparator = Number(client, VXFR_SETTING_DECIMAL_SEPARATOR);
    // Read as a number because RunTransfer tells more than two cases apart: 0 clears the receive
    // file type, 1 creates a PC file for a receive, and another value does neither.
    client.receiveToFile = Number(client, VXFR_SETTING_RECEIVE_OUTPUT);
    client.createMode = Number(client, VXFR_SETTING_CREATE);
    client.countRecords = Number(client, VXFR_SETTING_COUNT_ROWS);
    client.asciiTranslation = Number(client, VXFR_SETTING_TRANSLATION);
    client.headerRow = Flag(client, VXFR_SETTING_HEADER);
    client.skipLines = Number(client, VXFR_SETTING_SKIP_LINES);
    client.appendRecords = Flag(client, VXFR_SETTING_APPEND);
    client.fieldDelimiter = Number(client, VXFR_SETTING_FIELD_DELIMITER);
    client.stringDelimiter = Number(client, VXFR_SETTING_STRING_DELIMITER);
    client.quoteMode = Number(client, VXFR_SETTING_QUOTE);
    client.trimMode = Number(client, VXFR_SETTING_TRIM);
    client.numberForm = Number(client, VXFR_SETTING_NUMBERS);
    client.lineEnd = Number(client, VXFR_SETTING_EOL);
    client.endOfFileMark = Number(client, VXFR_SETTING_EOF_MARK);
    client.sendHostFields = Flag(client, VXFR_SETTING_SEND_FIELDS);
    client.errorLimit = Number(client, VXFR_SETTING_ERROR_LIMIT);
    client.typedFieldCodes = Flag(client, VXFR_SETTING_TYPED_FDF);
    client.quotedLineEnds = Flag(client, VXFR_SETTING_QUOTED_LINE_ENDS);
    client.strictFields = Flag(client, VXFR_SETTING_STRICT_FIELDS);
    // The client outlives a transfer, so without these resets a second one would start from the
    // first one's line counts and stop reason. RunTransfer itself clears the cancel flag, the
    // completed flag and the record count.
    client.refusedLines = 0;
    client.leadingLines = 0;
    client.sentLines = 0;
    client.filledLines = 0;
    client.stopLine = 0;
    client.stopReason = nullptr;
    Text(client, VXFR_SETTING_FILE_TEXT, client.fileText);
    Text(client, VXFR_SETTING_MEMBER_TEXT, client.memberText);
    Text(client, VXFR_SETTING_SELECT, client.selectColumns);
    Text(client, VXFR_SETTING_SEND_FDF, client.sendDescriptionName);
    Text(client, VXFR_SETTING_RECEIVE_FDF, client.receiveDescriptionName);
    Text(client, VXFR_SETTING_REFFILE, client.referenceFile);
    Text(client, VXFR_SETTING_SORT_SEQUENCE, client.sortSequence);
    Text(client, VXFR_SETTING_PC_ENCODING, client.pcEncodingName);
    client.writeByteOrderMark = Flag(client, VXFR_SETTING_BYTE_ORDER_MARK);
    client.substituteUntranslatable = Flag(client, VXFR_SETTING_SUBSTITUTE);
    client.graphicCharacters = Flag(client, VXFR_SETTING_GRAPHIC_FORM);
    // Starting values, set before RunTransfer calls ChoosePcEncoding; taking the snapshot after
    // that call would wipe out whatever it had stored in these fields.
    client.pcEncoding = 0;
    client.pcEncodingMaxBytes = 1;
    client.substitutedCount = 0;
}

}  // namespace vxfrpcs
