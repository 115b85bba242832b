// Fetching and freeing the field list of a transfer, and the length and width rules of a field
// description.
#include "fields/field_list.h"

#include <algorithm>
#include <cstring>

#include "core/host.h"
#include "core/message_ids.h"
#include "link/report.h"
#include "link/stf_requests.h"

namespace vxfrpcs {
namespace {

uint16_t Length16(const FieldDescription& field) {
    return static_cast<uint16_t>(field.description[1] | (field.description[2] << 8));
}

// These types keep decimal places in byte 2, so only byte 1 is their length. A packed field of 5
// bytes with 2 places would read as 5 + 2 * 256 = 517 through Length16.
bool HasByteLength(uint8_t type) {
    return type == kFieldBinary || type == kFieldZoned || type == kFieldPacked;
}

}  // namespace

FieldDescription* FetchFieldList(TransferClient& client) {
    FieldDescription* head = nullptr;
    FieldDescription* tail = nullptr;
    for (;;) {
        // Each pass asks for one description, and the same stfReply takes every answer, so its
        // data has to be copied into a node before the next request.
        SendStfRequest(client, kRequestFieldDescriptions, 0, client.transferBuffer, 0, stfReply,
                       BuildSystemClause(client));
        // Tested ahead of the error check, so that the normal end of the list is not reported as a
        // failure.
        if (stfReply.returnCode == kReturnEndOfData) return head;
        if (stfReply.returnCode != 0) {
            CheckStfReply(client, stfReply, 0);
            return head;
        }
        auto* node = static_cast<FieldDescription*>(Host().MemAlloc(sizeof(FieldDescription), 1));
        if (!node) {
            ReportMessage(client, kMessageNoMemory, client.hwndFrame);
            return head;
        }
        // A short description leaves the rest zero; a longer one is cut to the record.
        uint16_t size = std::min(stfReply.dataLength, kFieldDescriptionSize);
        if (stfReply.data) std::memcpy(node->description, stfReply.data, size);
        // Appending at the tail keeps record order, which the record conversions need: they find
        // each field by adding up the lengths of those before it.
        if (tail) {
            tail->next = node;
        } else {
            head = node;
        }
        tail = node;
    }
}

void FreeFieldList(TransferClient&, FieldDescription* list) {
    while (list) {
        // The link is read before its node is freed.
        FieldDescription* next = list->next;
        Host().MemFree(list);
        list = next;
    }
}

uint16_t FieldListRecordLength(TransferClient&, const FieldDescription* list) {
    uint16_t total = 0;
    int16_t decimals = 0;
    for (; list; list = list->next) {
        total = static_cast<uint16_t>(total + FieldByteLength(*list, decimals));
    }
    return total;
}

uint16_t FieldByteLength(const FieldDescription& field, int16_t& decimals) {
    uint8_t type = FieldType(field);
    if (type == kFieldHex) {
        decimals = 0;
        return Length16(field);
    }
    if (HasByteLength(type)) {
        decimals = field.description[2];
        return field.description[1];
    }
    // The -1 sends dates, times and other such types down the character path of the record
    // conversions.
    decimals = -1;
    return Length16(field);
}

uint16_t FieldDisplayWidth(const FieldDescription& field, int16_t& decimals) {
    uint8_t length = field.description[1];
    uint8_t places = field.description[2];
    uint16_t point = places > 0 ? 1 : 0;
    switch (FieldType(field)) {
    case kFieldHex:
        decimals = 0;
        // Length 4 gives 8 hex digits.
        return static_cast<uint16_t>(2 * Length16(field));
    case kFieldBinary:
        decimals = places;
        return BinaryTextWidth(length);
    case kFieldZoned:
        decimals = places;
        // One digit per byte plus a sign: length 5 with 2 places gives 5 + 1 + 1 = 7.
        return static_cast<uint16_t>(length + 1 + point);
    case kFieldPacked:
        decimals = places;
        // Two half-bytes per byte, the last being the sign: length 3 with 2 places holds five
        // digits and gives 6 + 1 = 7.
        return static_cast<uint16_t>(2 * length + point);
    default:
        decimals = -1;
        return Length16(field);
    }
}

uint16_t BinaryTextWidth(uint16_t byteLength) { return byteLength > 4 ? 20 : 11; }

}  // namespace vxfrpcs
