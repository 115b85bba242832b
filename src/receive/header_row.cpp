// The header row of a received delimited file.
#include "receive/header_row.h"

#include <cstring>

#include "fields/text_format.h"
#include "core/message_ids.h"
#include "link/report.h"
#include "receive/receive_driver.h"

namespace vxfrpcs {
uint16_t WriteHeaderRow(TransferClient& client, const FieldDescription* fieldList) {
    const TextFormat form = ReceiveTextFormat(client);
    if (client.headerRow == 0 || client.receiveToFile != 1 || form.fieldSeparator == 0) return 1;
    char* line = client.transferBuffer;
    uint32_t used = 0;
    for (const FieldDescription* field = fieldList; field != nullptr; field = field->next) {
        // A name, its quotes and a separator; the transfer buffer holds a whole record's line.
        if (used + kFieldNameSize + 4 > kTransferBufferSize) {
            // The check comes before each field and the row is written only at the end, so a list
            // too long leaves no partial row in the file.
            ReportMessage(client, kMessageTooLong, client.hwndFrame);
            return 0;
        }
        // Placed before each field but the first, so none trails: A and B, quoted and with a
        // comma, give "A","B".
        if (field != fieldList) line[used++] = form.fieldSeparator;
        if (form.quoteAll) line[used++] = form.quote;
        const auto* name = reinterpret_cast<const char*>(field->description + kFieldNameOffset);
        // A name that fills its whole field has no blank or NUL after it, so the size bound must
        // come first.
        for (uint16_t i = 0; i < kFieldNameSize && name[i] != ' ' && name[i] != '\0'; ++i) {
            line[used++] = name[i];
        }
        if (form.quoteAll) line[used++] = form.quote;
    }
    if (!form.lineFeedOnly) line[used++] = '\r';
    line[used++] = '\n';
    return WriteReceivedData(client, line, static_cast<uint16_t>(used));
}

}  // namespace vxfrpcs
