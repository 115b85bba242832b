// A send's line plan: the field list read once into steps, the settings that hold for every line,
// and the work blocks taken once instead of at each line.
#include "send/line_plan.h"

#include <algorithm>

#include "core/message_ids.h"
#include "fields/field_list.h"
#include "fields/pc_encoding.h"
#include "link/report.h"
#include "send/host_record_from_pc.h"

namespace vxfrpcs {

LinePlan::LinePlan(TransferClient& sender, const FieldDescription* list, uint16_t length)
    : client(sender),
      fieldList(list),
      recordLength(length),
      translate(sender.hostFileType == kHostFileSource || SendsHostForm(sender)),
      // In a multi-byte encoding a character field's text may take up to four bytes a character.
      blockSize(static_cast<uint16_t>(IsMultiByteEncoding(sender) ? std::min<uint32_t>(4u * length, 0xFFFF)
                                                                   : length)),
      delimited(IsDelimitedType(sender.sendFileType)),
      sourceMember(sender.hostFileType == kHostFileSource),
      form(SendTextFormat(sender)),
      type(FindPcFileType(sender.sendFileType)) {
    for (const FieldDescription* field = list; field != nullptr; field = field->next) {
        int16_t decimals = 0;
        const uint16_t bytes = FieldByteLength(*field, decimals);
        steps.push_back({field, bytes, decimals, GraphicAsCharacters(sender, *field, !sourceMember)});
    }
}

bool LinePlan::Prepare() {
    if (record != nullptr) return true;
    recordMemory_ = HostMemory(recordLength, 1);
    if (translate) blockMemory_ = HostMemory(blockSize, 1);
    if (recordMemory_.get() == nullptr || (translate && blockMemory_.get() == nullptr)) {
        recordMemory_ = HostMemory();
        blockMemory_ = HostMemory();
        ReportMessage(client, kMessageNoMemory, client.hwndFrame);
        return false;
    }
    record = recordMemory_.get();
    block = blockMemory_.get();
    return true;
}

char LinePlan::DecimalChar() {
    if (decimalChar_ == 0) decimalChar_ = SendDecimalChar(client);
    return decimalChar_;
}

}  // namespace vxfrpcs
