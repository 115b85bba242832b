// The steps of the send driver that stand on their own: one text line sent as one host record,
// the question before a host file member is replaced, and the host warning that asks it.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "fields/field_description.h"
#include "link/stf_requests.h"
#include "core/message_ids.h"
#include "send/line_plan.h"
#include "vxfrpcs/settings.h"

namespace vxfrpcs {

inline constexpr uint16_t kQuestionStyle = 40;
inline constexpr uint16_t kAnswerYes = 10;
inline constexpr uint16_t kContextLine = 88;

// Converts the line (not zero-terminated; at most the transfer buffer's size) into a host record
// and sends it. Nonzero when the line was sent or skipped as empty, or refused (4441 with its
// line number) within the error limit; 0 when the send must stop (reported, a refused value
// naming `lineNumber`, 0 for none). With an error limit, the line that stops the send is
// reported as refused too, and the client keeps where and why it stopped.
uint16_t SendTextLine(TransferClient& client, const char* line, uint16_t lineLength,
                      uint16_t recordLength, const FieldDescription* fieldList,
                      uint32_t lineNumber = 0);

// The same with the send's plan, which knows the client, field list and record length.
uint16_t SendTextLine(LinePlan& plan, const char* line, uint16_t lineLength, uint32_t lineNumber);

// Shows how many lines were sent and how many refused (4442, not an error report); of a send
// that stopped, where and why, and that the member is as it was (4470 past the error limit,
// else 4471).
void ShowSendSummary(TransferClient& client, bool completed = true);

// Shows how many sent lines lacked trailing fields that were filled (4510, not an error report);
// nothing when none did.
void ShowFilledLines(TransferClient& client);

// 1 = go on replacing the member, 0 = stop. Asks when the statement created nothing, and with
// setting 198 at 1 also when it asked for creation.
uint16_t ConfirmReplace(TransferClient& client, const char* hostFileName);

// The statement's reply is the host's warning that the member exists ("IWS2036", "IWS2023").
bool ReplaceWarning(const StfReply& reply);

}  // namespace vxfrpcs
