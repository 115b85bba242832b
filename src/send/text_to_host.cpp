// PC text to EBCDIC for the send: the ASCII or ANSI translation as the connection chose, and the
// one warning the user gets when a character has no EBCDIC equivalent; or the chosen PC
// encoding's translation, which names the place, field and character itself.
#include "fields/pc_encoding.h"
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

uint16_t TranslateFieldToHost(TransferClient& client, const FieldDescription& field, const char* source,
                              uint16_t length, char* target, uint16_t hostLength, const ValuePlace& place) {
    if (UsesPcEncoding(client)) {
        return FieldTextToHost(client, field, source, length, target, hostLength, place) != 0 ? 0 : 1;
    }
    uint16_t translated = hostLength;
    return TranslateTextToHost(client, source, target, hostLength, translated, place, &field);
}

}  // namespace vxfrpcs
