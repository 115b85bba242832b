// Requests to the transfer function: the request operation every driver uses, the reply record,
// the SYSTEM clause, the end request, the check that reports a failing return code, and the yield
// that lets the host application run during long loops.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs {

// Context texts naming the step that failed.
inline constexpr uint16_t kContextRequestText = 350;
inline constexpr uint16_t kContextListingBlock = 351;

struct StfReply {
    uint16_t returnCode;
    uint16_t dataLength;
    char* data;
};

// Each thread's own: two clients may run their transfers on two threads at once.
extern thread_local StfReply stfReply;

struct ReturnCodeText {
    uint16_t code;
    uint16_t textId;
};
// The known return codes and their text ids, ended by a pair with code 0.
extern const ReturnCodeText returnCodeTable[50];

uint16_t SendStfRequest(TransferClient& client, uint8_t requestCode, uint16_t dataLength,
                        char* buffer, uint8_t flag, StfReply& reply, const char* systemClause);
const char* BuildSystemClause(TransferClient& client);
uint16_t EndStfRequests(TransferClient& client);
// The end request with flag 1: the host drops what this exchange sent instead of keeping it.
uint16_t AbandonStfRequests(TransferClient& client);
// 1 when the return code is 0; 0 when it failed (reported as far as the state service asked).
uint16_t CheckStfReply(TransferClient& client, const StfReply& reply, uint16_t contextMessageId);
void YieldToHost(TransferClient& client);

}  // namespace vxfrpcs
