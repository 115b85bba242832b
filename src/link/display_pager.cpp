// Paging a text display: the flags it waits on are set by the notification entry points while
// the host runs in a yield.
#include "link/display_pager.h"

#include "core/host.h"
#include "link/stf_requests.h"

namespace vxfrpcs {

namespace {

DisplayTexts displayTexts{};

// A text not loaded yet for this display (the sample host pages without a heading) is loaded
// when first shown.
const char* Loaded(char* text, uint16_t textId, uint16_t size) {
    if (text[0] == '\0') Host().StringLoad(textId, text, size);
    return text;
}

}  // namespace

DisplayTexts& TheDisplayTexts() { return displayTexts; }

uint16_t PageDisplay(TransferClient& client, uint16_t& lineCount) {
    // Without a window no notification can come: waiting would never end.
    if (client.hTextDisplay == 0) return 1;
    HostServices& host = Host();
    if (lineCount >= kDisplayPageLines - 1) {
        lineCount = 0;
        client.moreAcknowledged = 0;
        host.TextDisplayPause(client.hTextDisplay,
                              Loaded(displayTexts.morePrompt, kTextMorePrompt,
                                     sizeof displayTexts.morePrompt));
    } else {
        ++lineCount;
    }
    while (client.moreAcknowledged == 0 && client.displayClosed == 0) YieldToHost(client);
    if (client.displayClosed != 0) return 1;
    client.moreAcknowledged = 1;
    host.TextDisplayPause(client.hTextDisplay,
                          Loaded(displayTexts.title, kTextTitle, sizeof displayTexts.title));
    return 0;
}

void FinishDisplay(TransferClient& client) {
    if (client.hTextDisplay == 0) return;
    Host().TextDisplayEnd(client.hTextDisplay);
    while (client.displayClosed == 0) YieldToHost(client);
}

}  // namespace vxfrpcs
