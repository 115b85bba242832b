// The query of a receive: the tail from the word from onward, kept in the client's statementText
// between the driver's two calls, and the select and row-count statements composed from it in
// the transfer buffer.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"

namespace vxfrpcs {

// Shown when a statement would not fit statementText: such a statement is refused, never cut,
// because a cut condition would select other rows (or replace other data) than the user asked.

// stopAfterWhere: build the from and where parts only. whereDone: keep statementText and append
// the group by, having and order by parts. Both false: everything. 1 = built; 0 = refused (no
// work block: 4001; too long: kMessageTooLong), reported, statementText unchanged.
uint16_t BuildQueryText(TransferClient& client, uint16_t stopAfterWhere, uint16_t whereDone);
// "select " + the trimmed column list (or "* ") + statementText, into the transfer buffer.
void BuildSelectStatement(TransferClient& client);
// Sends "select count(*)" + statementText and reads the count; 0 when a request failed (reported).
uint32_t CountQueryRecords(TransferClient& client);

// Only the blank (code 32) is trimmed; tabs and other white space stay.
void TrimLeadingBlanks(char* text);
void TrimTrailingBlanks(char* text);

}  // namespace vxfrpcs
