// PC text to EBCDIC for the send: the ASCII or ANSI translation as the connection chose, and the
// one warning the user gets when a character has no EBCDIC equivalent.
#include "fields/host_record_conversion.h"
#include "link/procedure_table.h"
#include "send/host_record_from_pc.h"

namespace vxfrpcs {

uint16_t TranslateTextToHost(TransferClient& client, const char* source, char* target,
                             uint16_t length, uint16_t& lengthOut, const FieldDescription* field) {
    TranslateTextProc translate = client.asciiTranslation != 0 ? procedureTable.asciiToEbcdic
                                                               : procedureTable.ansiToEbcdic;
    lengthOut = length;
    uint16_t result = translate(client.hwndFrame, source, target, length, &lengthOut);
    if (result != 0) {
        // A text type counts lines, the record types records.
        ShowUntranslatableWarning("Untranslatable characters found while attempting to convert to EBCDIC",
                                  client.sendFileType == 3 ? "record" : "line", client.pcLineNumber, field);
    }
    return result;
}

}  // namespace vxfrpcs
