// PC text to EBCDIC for the send: the ASCII or ANSI translation as the connection chose, and the
// one warning the user gets when a character has no EBCDIC equivalent; or the chosen PC
// encoding's translation, which names the line, field and character itself.
#include "fields/pc_encoding.h"
#include "link/procedure_table.h"
#include "platform/platform.h"
#include "send/host_record_from_pc.h"

namespace vxfrpcs {

uint16_t TranslateTextToHost(TransferClient& client, const char* source, char* target,
                             uint16_t length, uint16_t& lengthOut) {
    TranslateTextProc translate = client.asciiTranslation != 0 ? procedureTable.asciiToEbcdic
                                                               : procedureTable.ansiToEbcdic;
    lengthOut = length;
    uint16_t result = translate(client.hwndFrame, source, target, length, &lengthOut);
    if (result != 0) {
        CurrentPlatform().MessageBox(
            0, "Untranslatable characters found while attempting to convert to EBCDIC", "Vantorix",
            kTaskModalOk);
    }
    return result;
}

uint16_t TranslateFieldToHost(TransferClient& client, const FieldDescription& field,
                              const char* source, uint16_t length, char* target, uint16_t hostLength) {
    if (UsesPcEncoding(client)) return FieldTextToHost(client, field, source, length, target, hostLength) != 0 ? 0 : 1;
    uint16_t translated = hostLength;
    return TranslateTextToHost(client, source, target, hostLength, translated);
}

}  // namespace vxfrpcs
