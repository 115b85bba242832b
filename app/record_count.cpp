// The counting wrapper of the transfer function.
#include "record_count.h"

#include <cstring>

#include "pcsupport/transfer_function.h"

namespace vxfr {
namespace {

int64_t sent = 0;
int64_t received = 0;

uint16_t CountingTransferFunction(vxfrpcs::Window window, vxfrpcs::StfCallbackProc callback,
                                  uint32_t* conversation, uint16_t requestCode, char* buffer,
                                  uint16_t bufferSize, uint16_t dataLength,
                                  const char* systemClause, uint16_t flag, char** returnedData,
                                  uint16_t* returnedLength, uint16_t* secondCount) {
    uint16_t code = vxfrpcs::pcsupport::TransferFunction(
        window, callback, conversation, requestCode, buffer, bufferSize, dataLength,
        systemClause, flag, returnedData, returnedLength, secondCount);
    // A count query's answer comes before the select: only data after the last request text
    // or field description request are the records of the transfer.
    if (requestCode == vxfrpcs::kRequestText ||
        requestCode == vxfrpcs::kRequestFieldDescriptions) {
        received = 0;
    }
    if (code == 0 && requestCode == vxfrpcs::kRequestData) ++received;
    if (code == 0 && requestCode == vxfrpcs::kRequestRecord) ++sent;
    return code;
}

vxfrpcs::ProcAddress LookupCountingProcedure(const char* procName) {
    if (procName && std::strcmp(procName, vxfrpcs::procname::kTransferFunction) == 0) {
        vxfrpcs::TransferFunctionProc procedure = CountingTransferFunction;
        return reinterpret_cast<vxfrpcs::ProcAddress>(procedure);
    }
    return nullptr;
}

}  // namespace

void RegisterCountingTransferModule() {
    vxfrpcs::RegisterModule(vxfrpcs::pcsupport::kTransferModule, LookupCountingProcedure);
}

void ResetRecordCount() {
    sent = 0;
    received = 0;
}

int64_t RecordsSent() { return sent; }
int64_t RecordsReceived() { return received; }

}  // namespace vxfr
