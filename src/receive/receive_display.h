// The text display of a receive: creation with the library's two notifications, the column
// heading and its underline, the page-by-page handshake with the user, and the wait for the user
// to close the window. The paging itself, which the sample host shares, is link/display_pager.h.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "fields/field_description.h"
#include "link/display_pager.h"

namespace vxfrpcs {

// Creates the display into hTextDisplay and names the PC side in pcFileName. 1 when a display
// exists; 0 when the host gave none (4001 reported), since no notification could ever come.
uint16_t CreateReceiveDisplay(TransferClient& client);
// Lays the field names out in `buffer` (blank-filled, `size` bytes) and sets each field's
// columnWidth; returns the heading's length, which counts the blank after the last column.
uint16_t BuildColumnHeading(FieldDescription* fieldList, char* buffer, uint16_t size);
// Heading and underline to the display, through the transfer buffer; lineCount += 2.
void ShowColumnHeading(TransferClient& client, FieldDescription* fieldList, uint16_t& lineCount);

}  // namespace vxfrpcs
