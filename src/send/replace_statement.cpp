// The replace statement of a send, in the host's request syntax:
//   REPLACE <fields> into <host file name> <creation>
//   <fields>    the header line's or the description file's field names joined by "," (a data
//               file), or "*" (a source file, or the host file's own fields)
//   <creation>  createMode 0: CRTFILE(YES) FILETYPE(DATA|SOURCE) [RCDLEN(<n>) | REFFILE(<ref>) ]
//                 PUBAUT(ALL|READ|READ/WRITE|NONE) [FILETEXT('<text>') ] CRTMBR(YES)
//                 [MBRTEXT('<text>') ]
//               createMode 1: CRTFILE(NO) CRTMBR(YES) [MBRTEXT('<text>') ]
//               any other: nothing
//   and MBROPT(*ADD) when the records are added to the member's own instead of replacing them.
// Every group ends in one blank. <n> is the record length as a signed 16-bit decimal. The file
// and member texts are placed as stored between apostrophes with each apostrophe inside doubled,
// so a text reads back as data and cannot end early; names are placed as given, for the host to
// validate. A statement longer than statementText is refused, never cut.
#include "send/replace_statement.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/host.h"
#include "core/host_memory.h"
#include "core/message_ids.h"
#include "fields/description_file.h"
#include "link/pc_file_types.h"
#include "link/report.h"
#include "link/text_builder.h"
#include "receive/query_builder.h"
#include "send/leading_lines.h"

namespace vxfrpcs {

namespace {


// KEYWORD('text') with the text's apostrophes doubled.
void AppendQuotedGroup(TextBuilder& statement, std::string_view keyword, std::string_view value) {
    statement.Append(keyword);
    statement.AppendQuoted(value);
    statement.Append(") ");
}

const char* AuthorityText(uint16_t publicAuthority) {
    switch (publicAuthority) {
        case 0: return "ALL) ";
        case 2: return "READ) ";
        case 3: return "READ/WRITE) ";
        default: return "NONE) ";
    }
}

// The field names of the description file; false when they could not be had (reported).
bool AppendDescriptionFields(TransferClient& client, TextBuilder& statement) {
    const HostMemory memory(kDescriptionNamesSize, 0);
    char* names = memory.get();
    if (names == nullptr) {
        ReportMessage(client, kMessageNoMemory, client.hwndFrame);
        return false;
    }
    const bool read = ReadDescriptionFile(client, names) != 0;
    if (read) statement.Append(BoundedText(names, kDescriptionNamesSize - 1));
    return read;
}

void AppendCreation(TransferClient& client, TextBuilder& statement) {
    const std::string_view memberText = BoundedText(client.memberText, sizeof client.memberText - 1);
    switch (client.createMode) {
        case 0: {
            statement.Append("CRTFILE(YES) FILETYPE(");
            statement.Append(client.hostFileType == kHostFileData ? "DATA) " : "SOURCE) ");
            const std::string_view reference =
                BoundedText(client.referenceFile, sizeof client.referenceFile - 1);
            if (client.hostFileType == kHostFileSource) {
                char recordLength[sizeof "RCDLEN(-32768) "];
                std::snprintf(recordLength, sizeof recordLength, "RCDLEN(%d) ",
                              static_cast<int16_t>(client.recordLength));
                statement.Append(recordLength);
            } else if (!reference.empty()) {
                statement.Append("REFFILE(");
                statement.Append(reference);
                statement.Append(") ");
            }
            statement.Append("PUBAUT(");
            statement.Append(AuthorityText(client.publicAuthority));
            const std::string_view fileText =
                BoundedText(client.fileText, sizeof client.fileText - 1);
            if (!fileText.empty()) AppendQuotedGroup(statement, "FILETEXT(", fileText);
            statement.Append("CRTMBR(YES) ");
            if (!memberText.empty()) AppendQuotedGroup(statement, "MBRTEXT(", memberText);
            break;
        }
        case 1:
            statement.Append("CRTFILE(NO) CRTMBR(YES) ");
            if (!memberText.empty()) AppendQuotedGroup(statement, "MBRTEXT(", memberText);
            break;
        default:
            break;
    }
}

}  // namespace

uint16_t BuildReplaceStatement(TransferClient& client) {
    // Built in a local copy, so that a refused statement leaves statementText as it was.
    char statementText[sizeof client.statementText];
    TextBuilder statement(statementText, sizeof statementText);
    statement.Append("REPLACE ");
    // A description file describes a data file, whatever the setting says.
    if (client.sendUsesDescription != 0) client.hostFileType = kHostFileData;
    // The description file comes first: it may change the PC file type, and so how the header
    // line reads.
    const bool fromDescription = client.hostFileType == kHostFileData &&
                                 (client.sendUsesDescription != 0 || client.sendHostFields == 0);
    char described[sizeof client.statementText];
    TextBuilder fields(described, sizeof described);
    if (fromDescription && !AppendDescriptionFields(client, fields)) return 0;
    if (fields.tooLong()) {
        ReportMessage(client, kMessageTooLong, client.hwndFrame);
        return 0;
    }
    char header[kDescriptionNamesSize];
    if (ReadLeadingLines(client, header, sizeof header) == 0) return 0;
    if (client.hostFileType == kHostFileData && header[0] != '\0') {
        statement.Append(header);
    } else if (fromDescription) {
        statement.Append(std::string_view(fields.text(), fields.length()));
    } else {
        statement.Append("*");
    }
    statement.Append(" into ");
    statement.Append(BoundedText(client.hostFileName, sizeof client.hostFileName - 1));
    statement.Append(" ");
    AppendCreation(client, statement);
    if (client.appendRecords != 0) statement.Append("MBROPT(*ADD) ");

    if (statement.tooLong()) {
        ReportMessage(client, kMessageTooLong, client.hwndFrame);
        return 0;
    }
    std::memcpy(client.statementText, statement.text(), statement.length() + 1);
    return 1;
}

}  // namespace vxfrpcs
