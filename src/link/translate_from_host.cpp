// The EBCDIC to PC translation of the client's choice (ASCII or ANSI), and the one warning the
// user gets when a character has no PC equivalent.
#include "link/translate_from_host.h"

#include <string>

#include "link/procedure_table.h"
#include "platform/platform.h"

namespace vxfrpcs {

void WarnUntranslatable(const char* text, const ValuePlace& place, std::string_view field) {
    std::string message = text;
    if (std::string where = PlaceText(place, field); !where.empty()) message += ": " + where;
    CurrentPlatform().MessageBox(0, message.c_str(), "Vantorix", kTaskModalOk);
}

uint16_t TranslateFromHost(TransferClient& client, const char* source, char* target,
                           uint16_t& length, const ValuePlace& place, std::string_view field) {
    TranslateTextProc translate =
        client.asciiTranslation != 0 ? procedureTable.ebcdicToAscii : procedureTable.ebcdicToAnsi;
    uint16_t given = length;
    uint16_t result = translate(client.hwndFrame, source, target, length, &length);
    // A translation never lengthens the text; a count beyond the bytes given is not believed.
    if (length > given) length = given;
    if (result != 0) {
        WarnUntranslatable("Untranslatable characters found while attempting to convert from EBCDIC",
                           place, field);
    }
    return result;
}

}  // namespace vxfrpcs
