// The host file listing: "EXTRACT TABLES(PHY)" or "EXTRACT COLUMNS" opens it, every data request
// brings one EBCDIC name into the transfer buffer, translated into the caller's record.
#include "link/host_file_listing.h"

#include <algorithm>
#include <cstring>

#include "core/message_ids.h"
#include "link/report.h"
#include "link/translate_from_host.h"

namespace vxfrpcs {

namespace {

constexpr uint16_t kFieldNameLength = 10;
constexpr uint16_t kMaxNameLength = sizeof(HostFileNameRecord::name) - 1;

// Request 3 for the next name, into a cleared buffer, with the SYSTEM clause.
uint16_t RequestNextName(TransferClient& client, HostFileNameRecord& record) {
    std::memset(client.transferBuffer, 0, kTransferBufferSize);
    SendStfRequest(client, kRequestData, 0, client.transferBuffer, 0, stfReply,
                   BuildSystemClause(client));
    return StoreHostFileName(client, stfReply, record);
}

}  // namespace

uint16_t FirstHostFileName(TransferClient& client, const char* pattern,
                           HostFileNameRecord& record) {
    // The buffer is missing only when replacing it after a link-mode change failed (reported).
    if (!client.transferBuffer) return kListingFailed;
    const char* keyword =
        record.kind == kListingKindFields ? "EXTRACT COLUMNS" : "EXTRACT TABLES(PHY)";
    size_t keywordLength = std::strlen(keyword);
    size_t patternLength = strnlen(pattern, kTransferBufferSize);
    size_t length = keywordLength + (patternLength ? 1 + patternLength : 0);
    // A cut pattern would list other names than asked for, so a pattern that leaves no room for
    // the terminator is refused before anything is sent.
    if (length >= kTransferBufferSize) {
        ReportMessage(client, kMessageNoMemory, client.hwndFrame);
        return kListingFailed;
    }
    char* text = client.transferBuffer;
    std::memcpy(text, keyword, keywordLength);
    if (patternLength) {
        text[keywordLength] = ' ';
        std::memcpy(text + keywordLength + 1, pattern, patternLength);
    }
    text[length] = '\0';
    SendStfRequest(client, kRequestText, static_cast<uint16_t>(length), text, 0, stfReply,
                   BuildSystemClause(client));
    if (!CheckStfReply(client, stfReply, kContextRequestText)) {
        if (stfReply.returnCode != kReturnEndOfData) EndStfRequests(client);
        return kListingFailed;
    }
    return RequestNextName(client, record);
}

uint16_t NextHostFileName(TransferClient& client, HostFileNameRecord& record) {
    if (!client.transferBuffer) return kListingFailed;
    return RequestNextName(client, record);
}

uint16_t StoreHostFileName(TransferClient& client, StfReply& reply, HostFileNameRecord& record) {
    if (reply.returnCode == 0) {
        bool fields = record.kind == kListingKindFields;
        // The record holds 256 characters; a longer name is cut there.
        uint16_t length = fields ? kFieldNameLength : std::min(reply.dataLength, kMaxNameLength);
        // The translation says how long the name came out; other names end there, field names
        // are always ten characters.
        TranslateFromHost(client, client.transferBuffer, record.name, length);
        if (!fields) reply.dataLength = length;
        uint16_t end = fields ? kFieldNameLength : std::min(length, kMaxNameLength);
        record.name[end] = '\0';
        record.returnCode = 0;
        return kListingName;
    }
    uint16_t code = reply.returnCode;
    if (code != kReturnEndOfData) CheckStfReply(client, reply, kContextListingBlock);
    record.returnCode = code;
    record.name[0] = '\0';
    if (code != kReturnEndOfData) EndStfRequests(client);
    return code == kReturnEndOfData ? kListingEnd : kListingFailed;
}

}  // namespace vxfrpcs
