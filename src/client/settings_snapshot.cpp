// The settings snapshot: read once per transfer, so that a change of settings while the
// transfer runs does not reach it. Numbers keep the low 16 bits of the 32-bit setting.
#include "client/settings_snapshot.h"

#include <cstddef>

#include "core/host.h"

namespace vxfrpcs {

namespace {

uint16_t Number(const TransferClient& client, uint16_t setting) {
    return static_cast<uint16_t>(Host().StateGetNumber(client.hState, setting));
}

uint16_t Flag(const TransferClient& client, uint16_t setting) {
    return Host().StateGetNumber(client.hState, setting) == 1 ? 1 : 0;
}

template <std::size_t N>
void Text(const TransferClient& client, uint16_t setting, char (&buffer)[N]) {
    Host().StateGetString(client.hState, setting, buffer, static_cast<uint16_t>(N));
}

}  // namespace

void TakeSettingsSnapshot(TransferClient& client) {
    client.sendUsesDescription = Flag(client, 117);
    client.receiveWritesDescription = Flag(client, 118);
    client.sendFileType = Number(client, 119);
    client.receiveFileType = Number(client, 120);
    client.hostFileType = Number(client, 121);
    client.publicAuthority = Number(client, 122);
    client.recordLength = Number(client, 123);
    client.timeFormat = Number(client, 124);
    client.dateFormat = Number(client, 125);
    client.timeSeparator = Number(client, 126);
    client.dateSeparator = Number(client, 127);
    client.ignoreDecimalErrors = Number(client, 128);
    client.decimalSeparator = Number(client, 130);
    client.receiveToFile = Number(client, 131);
    client.createMode = Number(client, 150);
    client.countRecords = Number(client, 196);
    client.asciiTranslation = Number(client, 197);
    client.headerRow = Flag(client, 201);
    client.skipLines = Number(client, 202);
    client.appendRecords = Flag(client, 203);
    client.fieldDelimiter = Number(client, 204);
    client.stringDelimiter = Number(client, 205);
    client.quoteMode = Number(client, 206);
    client.trimMode = Number(client, 207);
    client.numberForm = Number(client, 208);
    client.lineEnd = Number(client, 209);
    client.endOfFileMark = Number(client, 210);
    client.sendHostFields = Flag(client, 211);
    client.errorLimit = Number(client, 212);
    client.typedFieldCodes = Flag(client, 216);
    client.quotedLineEnds = Flag(client, 226);
    client.strictFields = Flag(client, 229);
    client.refusedLines = 0;
    client.leadingLines = 0;
    client.sentLines = 0;
    client.filledLines = 0;
    client.stopLine = 0;
    client.stopReason = nullptr;
    Text(client, 132, client.fileText);
    Text(client, 133, client.memberText);
    Text(client, 134, client.selectColumns);
    Text(client, 140, client.sendDescriptionName);
    Text(client, 141, client.receiveDescriptionName);
    Text(client, 151, client.referenceFile);
    Text(client, 149, client.sortSequence);
    Text(client, 213, client.pcEncodingName);
    client.writeByteOrderMark = Flag(client, 214);
    client.substituteUntranslatable = Flag(client, 215);
    client.graphicCharacters = Flag(client, 270);
    client.pcEncoding = 0;
    client.pcEncodingMaxBytes = 1;
    client.substitutedCount = 0;
}

}  // namespace vxfrpcs
