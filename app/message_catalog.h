// vxfr's texts for every message and text id the library passes. The library sends ids only;
// a message is rendered from its template with the arguments of the call that shows it and
// printed as "vxfr: TEXT [ID]".
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/message_ids.h"

namespace vxfr {

using vxfrpcs::kMessageCancelled;
using vxfrpcs::kMessageFieldRefused;
using vxfrpcs::kMessageLineRefused;
using vxfrpcs::kMessageReplyCodeText;

// The arguments a message call may carry. A template names them as {text}, {code} (hexadecimal),
// {codetext} (" (…)" when not empty), {hosttext} and {context}.
struct MessageArgs {
    std::string text;
    int32_t code = 0;
    std::string codeText;
    std::string hostText;
    std::string context;
    std::string hint;  // what to do next, after the text
};

// What to do when a send meets host return code `code` (a missing library, file or member);
// empty for other codes.
std::string SendHint(int32_t code);

// The template of a message, or null when the catalog has none.
const char* MessageTemplate(uint16_t messageId);
// A text loaded by id (titles, prompts, step names, return-code texts), or null.
const char* CatalogText(uint16_t textId);

std::string RenderMessage(uint16_t messageId, const MessageArgs& args);
// "vxfr: TEXT [ID]"
std::string FormatMessageLine(uint16_t messageId, const MessageArgs& args);

std::span<const uint16_t> CatalogMessageIds();
std::span<const uint16_t> CatalogTextIds();

// The refusals of one field of a line, each naming line and field: a value that cannot be
// converted, a character without an equivalent, a text that does not fit whole, a PC file
// that is not in its encoding.
inline constexpr uint16_t kRefusalsNamingTheLine[] = {vxfrpcs::kMessageFieldRefused, vxfrpcs::kMessageUntranslatable,
                                                 vxfrpcs::kMessageNotWhole, vxfrpcs::kMessageNotUtf8};

}  // namespace vxfr
