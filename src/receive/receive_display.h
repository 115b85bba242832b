// The text display of a receive: creation with the library's two notifications, the column
// heading and its underline, the page-by-page handshake with the user, and the wait for the user
// to close the window. Used by the receive driver and the sample host.
#pragma once

#include <cstdint>

#include "client/transfer_client.h"
#include "fields/field_description.h"

namespace vxfrpcs {

inline constexpr uint16_t kDisplayPageLines = 20;

// Creates the display into hTextDisplay and names the PC side in pcFileName. 1 when a display
// exists; 0 when the host gave none (4001 reported), since no notification could ever come.
uint16_t CreateReceiveDisplay(TransferClient& client);
// Lays the field names out in `buffer` (blank-filled, `size` bytes) and sets each field's
// columnWidth; returns the heading's length, which counts the blank after the last column.
uint16_t BuildColumnHeading(FieldDescription* fieldList, char* buffer, uint16_t size);
// Heading and underline to the display, through the transfer buffer; lineCount += 2.
void ShowColumnHeading(TransferClient& client, FieldDescription* fieldList, uint16_t& lineCount);
// Called after each line appended; at a page end waits for the user. Nonzero when the display
// was closed (also when there is none): append nothing more.
uint16_t PageDisplay(TransferClient& client, uint16_t& lineCount);
// Ends the display and returns once the user has closed it (at once when there is none).
void FinishDisplay(TransferClient& client);

}  // namespace vxfrpcs
