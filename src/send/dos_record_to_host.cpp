// A fixed binary record (the host record's layout, numbers in DOS form, text in the PC character
// set) turned into host form in place, for the NS Router, which takes records in host form.
#include <cstring>

#include "core/host.h"
#include "core/host_memory.h"
#include "core/message_ids.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "link/procedure_table.h"
#include "link/report.h"
#include "send/host_record_from_pc.h"

namespace vxfrpcs {

uint16_t ConvertDosRecordToHost(TransferClient& client, char* record, uint16_t recordLength,
                                const FieldDescription* fieldList, uint32_t recordNumber) {
    HostMemory owner(recordLength, 1);
    char* block = owner.get();
    if (block == nullptr) {
        ReportMessage(client, kMessageNoMemory, client.hwndFrame);
        return 0;
    }
    uint16_t position = 0;
    for (const FieldDescription* field = fieldList; field != nullptr; field = field->next) {
        int16_t decimals = 0;
        uint16_t length = FieldByteLength(*field, decimals);
        // The record length is the sum of the field lengths; a list that says otherwise is cut.
        if (length > recordLength - position) length = static_cast<uint16_t>(recordLength - position);
        char* source = record + position;
        char* target = block + position;
        if (decimals < 0) {
            if (TranslateFieldToHost(client, *field, source, length, target, length, {"record", recordNumber}) != 0) {
                return 0;
            }
        } else {
            switch (FieldType(*field)) {
            case kFieldBinary:
                ReverseBytes(client, target, source, length);
                break;
            case kFieldZoned:
                procedureTable.dosToZoned(client.hwndOwner, target, source, length);
                break;
            case kFieldPacked:
                procedureTable.dosToPacked(client.hwndOwner, target, source, length);
                break;
            default:
                std::memcpy(target, source, length);
                break;
            }
        }
        // Every field keeps its place in the record, whatever length a translation reports.
        position = static_cast<uint16_t>(position + length);
    }
    std::memcpy(record, block, position);
    return 1;
}

uint16_t ConvertPcRecordToHost(TransferClient& client, char* record, uint16_t recordLength,
                               const FieldDescription* fieldList, uint32_t recordNumber) {
    if (!SendsHostForm(client)) return 1;
    return ConvertDosRecordToHost(client, record, recordLength, fieldList, recordNumber);
}

}  // namespace vxfrpcs
