// Host EBCDIC to PC text through the translation procedures bound by the link start: used for
// the names of a listing and the character fields of a received record.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"

namespace vxfrpcs {

// Host EBCDIC to PC text by the client's translation (ASCII or ANSI); `length` in, the length the
// translation left out. Nonzero: untranslatable characters; the user has been warned.
uint16_t TranslateFromHost(TransferClient& client, const char* source, char* target,
                           uint16_t& length);

}  // namespace vxfrpcs
