// The records a transfer moved, counted where they cross to the host: the transfer function is
// made known under its DLL name through a wrapper that counts the records the host took and the
// records it handed out, so that the end of a transfer can say how many there were.
#pragma once

#include <cstdint>

namespace vxfr {

// Registers the counting transfer function in place of the plain one (with our PC Support only).
void RegisterCountingTransferModule();

// From the start of a transfer: records the host took (request 6) and records of the select
// it handed out (request 3 after the last request text or field description request).
void ResetRecordCount();
int64_t RecordsSent();
int64_t RecordsReceived();

}  // namespace vxfr
