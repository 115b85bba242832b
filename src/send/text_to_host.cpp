// PC text to EBCDIC for the send: the ASCII or ANSI translation as the connection chose, and the
// one warning the user gets when a character has no EBCDIC equivalent.
#include "fields/value_refusal.h"
#include "link/procedure_table.h"
#include "link/translate_from_host.h"
#include "send/host_record_from_pc.h"

namespace vxfrpcs {

uint16_t TranslateTextToHost(TransferClient& client, const char* source, char* target,
                             uint16_t length, uint16_t& lengthOut, const ValuePlace& place,
                             const FieldDescription* field) {
    TranslateTextProc translate = client.asciiTranslation != 0 ? procedureTable.asciiToEbcdic
                                                               : procedureTable.ansiToEbcdic;
    lengthOut = length;
    uint16_t result = translate(client.hwndFrame, source, target, length, &lengthOut);
    if (result != 0) {
        WarnUntranslatable("Untranslatable characters found while attempting to convert to EBCDIC",
                           place, field != nullptr ? FieldName(*field) : std::string_view{});
    }
    return result;
}

}  // namespace vxfrpcs
