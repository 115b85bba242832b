// The EBCDIC to PC translation of the client's choice (ASCII or ANSI), and the one warning the
// user gets when a character has no PC equivalent.
#include "link/translate_from_host.h"

#include "link/procedure_table.h"
#include "platform/platform.h"

namespace vxfrpcs {

uint16_t TranslateFromHost(TransferClient& client, const char* source, char* target,
                           uint16_t& length) {
    TranslateTextProc translate =
        client.asciiTranslation != 0 ? procedureTable.ebcdicToAscii : procedureTable.ebcdicToAnsi;
    uint16_t given = length;
    uint16_t result = translate(client.hwndFrame, source, target, length, &length);
    // A translation never lengthens the text; a count beyond the bytes given is not believed.
    if (length > given) length = given;
    if (result != 0) {
        CurrentPlatform().MessageBox(
            0, "Untranslatable characters found while attempting to convert from EBCDIC",
            "Vantorix", kTaskModalOk);
    }
    return result;
}

}  // namespace vxfrpcs
