// Transfer-function requests and the reporting of their return codes.
#include "link/stf_requests.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/host.h"
#include "link/procedure_table.h"
#include "link/report.h"
#include "core/message_ids.h"
#include "vxfrpcs/settings.h"

namespace vxfrpcs {

// Requests go to the bound transfer function through SendStfRequest, which copies the outcome into
// a reply record that CheckStfReply then turns into success or a reported failure. The end
// requests write into this thread-wide record, so a reply held here must be checked, and its data
// used, before either of them runs. BuildSystemClause prepares the clause a request may carry, and
// YieldToHost is independent of the exchange.
thread_local StfReply stfReply{};

// FindCodeText stops at the first code 0, so new pairs go before the last one. The size is fixed:
// 49 codes and the terminator fill the 50 places.
const ReturnCodeText returnCodeTable[50] = {
    {0x0103, 500}, {0x0300, 501}, {0x0302, 502}, {0x0400, 503}, {0x1FFF, 504}, {0x2000, 505},
    {0x2001, 506}, {0x2002, 507}, {0x2003, 508}, {0x2004, 509}, {0x2005, 510}, {0x2007, 511},
    {0x2008, 512}, {0x2009, 513}, {0x2010, 514}, {0x2011, 515}, {0x2012, 516}, {0x2013, 517},
    {0x2019, 518}, {0x2020, 519}, {0x2021, 520}, {0x2022, 521}, {0x2023, 522}, {0x2024, 523},
    {0x2025, 524}, {0x2026, 525}, {0x2027, 526}, {0x2028, 527}, {0x2029, 528}, {0x2030, 529},
    {0x3000, 530}, {0x3100, 531}, {0x5042, 532}, {0x5048, 533}, {0x5050, 534}, {0x5052, 535},
    {0x5054, 536}, {0x5056, 537}, {0x5058, 538}, {0x5060, 539}, {0x5062, 540}, {0x5064, 541},
    {0x5066, 542}, {0x5067, 543}, {0x5071, 544}, {0x5310, 545}, {0x5311, 546}, {0x5400, 547},
    {0x9999, 548}, {0, 0},
};

namespace {
constexpr uint16_t kCodeTextSize = 100;

// Linear search: 0x2003 gives text id 508, while a code not listed gives 0 and the caller then
// leaves its code text empty.
uint16_t FindCodeText(uint16_t code) {
    for (const ReturnCodeText* entry = returnCodeTable; entry->code != 0; ++entry) {
        if (entry->code == code) return entry->textId;
    }
    return 0;
}
}  // namespace

uint16_t SendStfRequest(TransferClient& client, uint8_t requestCode, uint16_t dataLength,
                        char* buffer, uint8_t flag, StfReply& reply, const char* systemClause) {
    char* returnedData = nullptr;
    uint16_t returnedLength = 0;
    uint16_t secondCount = 0;
    if (!procedureTable.transferFunction) {  // no link: nothing can answer
        // The whole reply is overwritten, so no data pointer or length from an earlier request
        // survives.
        reply = {kReturnSystemError, 0, nullptr};
        return kReturnSystemError;
    }
    uint16_t result = procedureTable.transferFunction(
        client.hwndFrame, client.stfCallback, &client.conversationHandle, requestCode, buffer,
        kTransferBufferSize, dataLength, systemClause, flag, &returnedData, &returnedLength,
        &secondCount);
    reply.returnCode = result;
    reply.dataLength = returnedLength;
    // Only the pointer is kept, not a copy of the bytes; dataLength is the bound to read them by.
    reply.data = returnedData;
    return result;
}

const char* BuildSystemClause(TransferClient& client) {
    // Blanks first, so that a short name stays padded to eight characters: "abc" becomes
    // "SYSTEM(ABC     )", with the parenthesis at index 15 and the zero at 16.
    std::memset(client.systemClause, ' ', sizeof client.systemClause);
    char name[221] = {};
    Host().StateGetString(client.hState, VXFR_SETTING_SYSTEM, name, sizeof name);
    name[sizeof name - 1] = '\0';
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    std::memcpy(client.systemClause, "SYSTEM(", 7);
    // A name longer than eight characters is cut, which keeps it clear of the closing parenthesis.
    std::memcpy(client.systemClause + 7, name, std::min<size_t>(std::strlen(name), 8));
    client.systemClause[15] = ')';
    client.systemClause[16] = '\0';
    // Without a system name the result is null, which the request passes on as no clause.
    // Otherwise it points into the client and holds until the next build.
    return name[0] == '\0' ? nullptr : client.systemClause;
}

uint16_t EndStfRequests(TransferClient& client) {
    return SendStfRequest(client, kRequestEnd, 0, client.transferBuffer, 0, stfReply, nullptr);
}

uint16_t AbandonStfRequests(TransferClient& client) {
    return SendStfRequest(client, kRequestEnd, 0, client.transferBuffer, 1, stfReply, nullptr);
}

uint16_t CheckStfReply(TransferClient& client, const StfReply& reply, uint16_t contextMessageId) {
    // Success leaves before the state service or the progress dialog is touched.
    if (reply.returnCode == 0) return 1;
    HostServices& host = Host();
    if (reply.returnCode == kReturnSystemError) {
        if (host.StateReportError(client.hState, kMessageSystemError) == 0) return 0;
        // The dialog is hidden while the message is up and shown again after it.
        host.ProgressHide(client.hProgress);
        host.MessageById(client.hConnection, client.hwndFrame, kMessageSystemError, kMessageStyle,
                         1);
        host.ProgressShow(client.hProgress);
        return 0;
    }
    // One byte more than StringLoad is told of, and zeroed, so the text stays terminated even when
    // all 100 are filled.
    char codeText[kCodeTextSize + 1] = {};
    if (uint16_t textId = FindCodeText(reply.returnCode); textId != 0) {
        host.StringLoad(textId, codeText, kCodeTextSize);
    }
    if (host.StateReportError(client.hState, kMessageReplyFailed) == 0) return 0;
    host.ProgressHide(client.hProgress);
    if (reply.dataLength != 0 && reply.data) {
        // The text ends at its first zero, if any.
        std::string hostText(reply.data, strnlen(reply.data, reply.dataLength));
        // For these two codes the host's text is shown by itself; any other code is shown with its
        // number and known text as well.
        if (reply.returnCode == kReturnHostMessage || reply.returnCode == kReturnHostMessage2) {
            host.MessageByIdText(client.hConnection, client.hwndFrame, kMessageHostText,
                                 kMessageStyle, 1, hostText.c_str());
        } else {
            host.MessageByIdCodeText(client.hConnection, client.hwndFrame, kMessageReplyCodeText,
                                     kMessageStyle, 1, reply.returnCode, codeText,
                                     hostText.c_str());
        }
    } else if (contextMessageId != 0) {
        char contextText[kCodeTextSize + 1] = {};
        host.StringLoad(contextMessageId, contextText, kCodeTextSize);
        host.MessageByIdCodeName(client.hConnection, client.hwndFrame, kMessageReplyFailed,
                                 kMessageStyle, 1, contextText, reply.returnCode, codeText);
    }
    host.StateEndReport(client.hState);
    host.ProgressShow(client.hProgress);
    return 0;
}

void YieldToHost(TransferClient& client) {
    // With a dialog open, setting its status (16, the value of kStatusWorking) takes the place of
    // pumping the command queue.
    if (client.hProgress != 0) {
        Host().ProgressSetStatus(client.hProgress, 16);
    } else {
        Host().CmdQueuePump(client.hCmdQueue, 1);
    }
}

}  // namespace vxfrpcs
