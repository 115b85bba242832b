// The page-by-page handshake of a text display with the user, and the wait for the user to close
// the window. Used by the receive display and the sample host.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"

namespace vxfrpcs {

inline constexpr uint16_t kDisplayPageLines = 20;
inline constexpr uint16_t kTextTitle = 370;
inline constexpr uint16_t kTextMorePrompt = 384;

// The display keeps the title's address from its creation record, so the texts outlive the
// call that loads them. One transfer runs at a time in the process.
struct DisplayTexts {
    char title[40];
    char morePrompt[80];
};
DisplayTexts& TheDisplayTexts();

// Called after each line appended; at a page end waits for the user. Nonzero when the display
// was closed (also when there is none): append nothing more.
uint16_t PageDisplay(TransferClient& client, uint16_t& lineCount);
// Ends the display and returns once the user has closed it (at once when there is none).
void FinishDisplay(TransferClient& client);

}  // namespace vxfrpcs
