// Host EBCDIC to PC text through the translation procedures bound by the link start: used for
// the names of a listing and the character fields of a received record.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/transfer_client.h"
#include "link/value_place.h"

namespace vxfrpcs {

// Host EBCDIC to PC text by the client's translation (ASCII or ANSI); `length` in, the length the
// translation left out. Nonzero: untranslatable characters; the user has been warned, told the
// place and field when given.
uint16_t TranslateFromHost(TransferClient& client, const char* source, char* target,
                           uint16_t& length, const ValuePlace& place = {},
                           std::string_view field = {});

// The untranslatable-characters warning of either direction (a task-modal box without owner):
// "<text>: line 3, field NAME", or `text` alone when the place is not known.
void WarnUntranslatable(const char* text, const ValuePlace& place, std::string_view field);

}  // namespace vxfrpcs
