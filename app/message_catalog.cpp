// The message and text catalog: one switch of message templates, one table of texts.
#include "message_catalog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "core/message_ids.h"

namespace vxfr {
namespace {

// Turns message ids, text ids and host return codes into the words vxfr shows. Message templates
// come from the switch in MessageText, while short texts and send hints sit in arrays of Entry
// searched by Lookup. RenderMessage fetches a template, fills its placeholders from MessageArgs
// through Placeholder and appends a hint if there is one; FormatMessageLine wraps the result with
// the program name and the id. The lists of known ids are derived from the same switch and table
// once at startup, so they cannot drift from the texts.
struct Entry {
    // A text id in kTexts, but in kSendHints the return code that SendHint looks up.
    uint16_t id;
    // Points to a string literal, so what the lookups return stays valid for the whole run and is
    // not freed.
    const char* text;
};

// Every message id has its text: a new id without one fails to build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
const char* MessageText(vxfrpcs::MessageId id) {
    using namespace vxfrpcs;
    switch (id) {
        case kMessageAskReplace:
            return "the host file {text} already holds data; replace it?";
        case kMessageNoRecords:
            return "the query selects no records; nothing was received (check --where, --leading-where and --having)";
        case kMessageNoMemory:
            return "not enough memory or resources for the transfer (free memory and try again)";
        case kMessageNoRouterModule:
            return "the PC Support router module EHNAPPC.DLL could not be loaded (reinstall vxfr: the module is part of it)";
        case kMessageCancelled:
            return "the transfer was cancelled";
        case kMessageDllNotFound:
            return "the PC Support module {text} was not found (reinstall vxfr: the module is part of it)";
        case kMessageNoTransferModule:
            return "the transfer function module EHNTFW.DLL could not be loaded (reinstall vxfr: the module is part of it)";
        case kMessageNoTransferProcedure:
            return "the transfer function module lacks its procedure EHNTF_STF (reinstall vxfr: the module is part of it)";
        case kMessageNoBuffer:
            return "the transfer buffer could not be allocated (free memory and try again)";
        case kMessageReplyFailed:
            // The context opens the sentence, so it has to be a phrase that can do so, as text 351
            // is: "reading the list of host names failed: host return code 0x2003".
            return "{context} failed: host return code {code}{codetext}";
        case kMessageRouterNotActive:
            return "the PC Support router is not active, or a code-page translation is missing (reinstall vxfr, or choose another --pc-encoding)";
        case kMessageReplyCodeText:
            return "the host refused the request: return code {code}{codetext}: {hosttext}";
        case kMessageTooLong:
            return "a line or statement is too long for the transfer buffer (lines and records up to 4096 bytes: split the line, or shorten the query options)";
        case kMessageDescriptionCannotLoad:
            return "the PC file description file {text} cannot be read or is empty (check the name given to --fdf: a relative one is taken from the PC file's folder)";
        case kMessageDescriptionNeeded:
            return "a send to a data file needs a PC file description file (use --fdf)";
        case kMessageNoTransformModule:
            return "the PC Support data transform module could not be loaded (reinstall vxfr: the module is part of it)";
        case kMessageNoTransformProcedure:
            return "the PC Support data transform module lacks a numeric conversion (reinstall vxfr: the module is part of it)";
        case kMessageHostText:
            return "host: {text}";
        case kMessageDescriptionBadFileType:
            return "{text}: the PC file type (PCFT) is missing or not a known code; write it anew with vxfr receive --fdf";
        case kMessageFieldRefused:
            // An entry that is only {text} leaves the whole sentence to the caller. It is still
            // needed, since without a template RenderMessage would put "message" and the id in
            // front.
            return "{text}";
        case kMessageDescriptionNoHeader:
            return "{text}: the first line is not a PCFDF header; write it anew with vxfr receive --fdf";
        case kMessageDescriptionFieldBeforeType:
            return "{text}: a PCFL field line comes before the PCFT line; write it anew with vxfr receive --fdf";
        case kMessageDescriptionNoFields:
            return "{text}: there is no PCFL field line; write it anew with vxfr receive --fdf";
        case kMessageDescriptionFieldKeywordTwice:
            return "{text}: PCFL occurs twice in one line; write it anew with vxfr receive --fdf";
        case kMessageDescriptionOptionsNotAtStart:
            return "{text}: PCFO is not at the start of its line; write it anew with vxfr receive --fdf";
        case kMessageDescriptionBadTimeFormat:
            return "{text}: the time format of the PCFO line is not valid; write it anew with vxfr receive --fdf";
        case kMessageDescriptionBadTimeSeparator:
            return "{text}: the time separator of the PCFO line is not valid; write it anew with vxfr receive --fdf";
        case kMessageDescriptionBadDateFormat:
            return "{text}: the date format of the PCFO line is not valid; write it anew with vxfr receive --fdf";
        case kMessageDescriptionBadDateSeparator:
            return "{text}: the date separator of the PCFO line is not valid; write it anew with vxfr receive --fdf";
        case kMessageDescriptionBadDecimalSeparator:
            return "{text}: the decimal separator of the PCFO line is not valid; write it anew with vxfr receive --fdf";
        case kMessageDescriptionSecondFileType:
            return "{text}: a second PCFT line; write it anew with vxfr receive --fdf";
        case kMessageDescriptionSecondHeader:
            return "{text}: a second PCFDF header; write it anew with vxfr receive --fdf";
        case kMessageDescriptionSecondOptions:
            return "{text}: a second PCFO line; write it anew with vxfr receive --fdf";
        case kMessageSystemError:
            // The return code is part of the wording here, so args.code does not appear in this
            // message.
            return "the host system failed (return code 0x9999); the transfer stopped (check the host database, then try again)";
        case kMessageCommaInCommaFile:
            return "comma-separated text cannot use the comma as decimal separator (use --decimal-separator period, another --field-delimiter or another --type)";
        case kMessageDescriptionLineNotReadable:
            return "{text}; the description file is cut short or not as a receive writes it; write it anew with vxfr receive --fdf";
        case kMessageHeaderName:
            return "the header line: {text} is not a field name (a file without a header line: --no-header)";
        case kMessageLineRefused:
            return "line {text} was refused and not sent";
        case kMessageSendSummary:
            return "{text}";
        case kMessageNotHostName:
            // These limits are plain text that repeats the rules in the refusals of
            // CheckHostNames, such as the 34 characters of kSamplePatternLength. A change to one
            // needs the same change in the other.
            return "{text} is not a host name (library, file and member: 1 to 10 of A-Z, 0-9, $ # @ _, the first not a digit or _, or *LIBL or *CURLIB for the library, *FIRST or *LAST for the member; a system: 1 to 8 letters, digits or _, the first a letter; a sample-host pattern: at most 34 characters)";
        case kMessageUntranslatable:
            return "{text}: choose a --pc-encoding or a file CCSID that holds it, or --substitute to replace such characters";
        case kMessageUnknownEncoding:
            return "the PC encoding {text} is not known to PC Support (utf-8, cp437, cp850, cp852, cp858, windows-1250 to windows-1258, iso-8859-1, iso-8859-15)";
        case kMessageNotWhole:
            return "{text}: a value is refused whole, never cut";
        case kMessageSubstituted:
            return "{text}: characters without an equivalent were replaced by the substitute character";
        case kMessageStoppedByLimit:
            return "{text} (--max-errors raises the limit)";
        case kMessageSendStopped:
            return "{text}";
        case kMessageNotUtf8:
            return "{text} (--pc-encoding names the file's encoding)";
        case kMessageFilledLines:
            return "{text} (--strict-fields refuses such lines)";
        case kMessageFramingRefused:
            // Only the end of a finished message is trimmed, and only before a hint, so text that
            // ends in a period would show as ".;" here.
            return "{text}; nothing was sent";
        case kMessageNoSegment:
            return "{text}; nothing was sent";
        case kMessageBlankNumber:
            return "{text}; nothing was sent";
        case kMessageBlanksZeroed:
            // The text is meant to read as a count: "3" gives "3 blank zoned or packed fields were
            // taken as zero".
            return "{text} blank zoned or packed fields were taken as zero";
        case kMessageSegmentRule:
            return "{text}";
        case kMessagePcFileFailed:
            return "{text}";
    }
    // Reached by a value that matches no case. MessageIds tells unused ids by this null, and
    // RenderMessage takes it as the sign to use its fallback.
    return nullptr;
}
#pragma GCC diagnostic pop

// The ids of the switch above, in order: the enum has no list of its own.
std::vector<uint16_t> MessageIds() {
    // Tries each 16-bit value against the switch and keeps those that have a template, so a new
    // case is listed without further work and the ids come out in ascending order.
    std::vector<uint16_t> ids;
    // The counter is wider than an id on purpose: a uint16_t would wrap from 65535 to 0, the
    // condition would hold forever and the loop would not end.
    for (uint32_t id = 0; id <= UINT16_MAX; ++id) {
        if (MessageText(static_cast<vxfrpcs::MessageId>(id))) ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
}

// The size must be raised with each entry added. Too many entries fail to build, but too few leave
// zeroed ones at the end, and id 0 with a null text would then appear in kTextIds. The 57 are the
// 8 ids from 88 to 386 and the 49 from 500 to 548.
constexpr std::array<Entry, 57> kTexts = {{
    {88, "sending a line of the PC file"},
    {350, "the request"},
    {351, "reading the list of host names"},
    {354, "sending a record of the PC file"},
    {355, "counting the rows"},
    {370, "vxfr: received rows"},
    {384, "-- more: space or Enter for the next page, q to close --"},
    {386, "(screen)"},
    {500, "the transfer function was called with a wrong argument"},
    {501, "the host system is not available"},
    {502, "the conversation with the host ended"},
    {503, "the host warns that the member's records will be replaced"},
    {504, "end of data"},
    {505, "the host could not take the request"},
    {506, "the request is not a statement the host knows"},
    {507, "the library was not found"},
    {508, "the host file was not found"},
    {509, "the member was not found"},
    {510, "a field named in the request is not in the file"},
    {511, "a value does not fit its field"},
    {512, "a zoned or packed field holds invalid decimal data"},
    {513, "not authorized to the file"},
    {514, "the request is not allowed"},
    {515, "the file or member cannot be created as asked"},
    {516, "the request does not follow from the ones before it"},
    {517, "an option of the request is not supported"},
    {518, "a record's length is not the file's record length"},
    {519, "the host database failed"},
    {520, "the SYSTEM clause names no configured host system"},
    {521, "a record or text does not fit the buffer"},
    {522, "an unknown request, or an argument is missing"},
    {523, "the library, file or member already exists"},
    {524, "the host file is in use"},
    {525, "the member is in use"},
    {526, "the host ran out of storage"},
    {527, "the query could not be run"},
    {528, "the field descriptions could not be read"},
    {529, "the records could not be written"},
    {530, "the host sent a message"},
    {531, "the host sent a message"},
    {532, "the router could not start a conversation"},
    {533, "the router lost the conversation"},
    {534, "the router is not active"},
    {535, "the router could not reach the host"},
    {536, "the router's session ended"},
    {537, "the router ran out of resources"},
    {538, "the router rejected the request"},
    {539, "the host program could not be started"},
    {540, "the host program ended abnormally"},
    {541, "the host job ended"},
    {542, "the host's data queue is not available"},
    {543, "the user profile is not valid on the host"},
    {544, "the password is not valid or has expired"},
    {545, "the translation tables could not be loaded"},
    {546, "the host code page is not supported"},
    {547, "the transfer function is out of memory"},
    {548, "the host system failed"},
}};

// A send into what the host lacks: the ways vxfr makes it.
constexpr std::array<Entry, 3> kSendHints = {{
    {0x2002, "vxfr host create LIB/FILE --fields '...' makes the library and a file, or send with "
             "--create file --reffile LIB/FILE to take another file's fields"},
    {0x2003, "send with --create file --reffile LIB/FILE to make it with another file's fields, or "
             "make it first with vxfr host create LIB/FILE --fields '...'"},
    {0x2004, "send with --create member to add the member"},
}};

// Searches from the front, so the tables need no order, and of two entries with the same id only
// the first would be found. An id that is absent gives null, which callers have to handle.
template <size_t N>
const char* Lookup(const std::array<Entry, N>& table, uint16_t id) {
    auto it = std::find_if(table.begin(), table.end(), [id](const Entry& e) { return e.id == id; });
    return it == table.end() ? nullptr : it->text;
}

// Copies the ids in table order. The size is deduced from the table, so the result grows with it.
template <size_t N>
std::array<uint16_t, N> Ids(const std::array<Entry, N>& table) {
    std::array<uint16_t, N> ids{};
    for (size_t i = 0; i < N; ++i) ids[i] = table[i].id;
    return ids;
}

// Filled once during static initialization, as the search runs through 65536 values; later calls
// only hand out a view of it.
const std::vector<uint16_t> kMessageIds = MessageIds();
const std::array<uint16_t, kTexts.size()> kTextIds = Ids(kTexts);

// Gives the replacement for the name between two braces. A name it does not know comes back with
// its braces, so a misspelt placeholder shows up in the message instead of vanishing.
std::string Placeholder(std::string_view name, const MessageArgs& args) {
    if (name == "text") return args.text;
    if (name == "hosttext") return args.hostText;
    if (name == "context") return args.context;
    // The blank and parentheses belong to the value, which is why templates write {code}{codetext}
    // without a gap: "in use" gives "0x2003 (in use)", and an empty text leaves just "0x2003".
    if (name == "codetext") return args.codeText.empty() ? "" : " (" + args.codeText + ")";
    if (name == "code") {
        // Four digits are the minimum, not the limit. A 32-bit value takes up to eight, as -1 does
        // with 0xFFFFFFFF, which makes 11 bytes with the prefix and the final zero.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(args.code));
        return buffer;
    }
    return "{" + std::string(name) + "}";
}

}  // namespace

const char* MessageTemplate(uint16_t messageId) { return MessageText(static_cast<vxfrpcs::MessageId>(messageId)); }

std::string SendHint(int32_t code) {
    // The range is tested before the cast, which would drop the upper bits: 0x12002 would become
    // 0x2002 and get the hint for a missing library. A code without a hint gives an empty string,
    // which RenderMessage treats as none.
    const char* hint = code >= 0 && code <= 0xFFFF ? Lookup(kSendHints, static_cast<uint16_t>(code)) : nullptr;
    return hint ? hint : "";
}
// Null for an id that is not in kTexts, unlike SendHint, which turns a miss into an empty string.
const char* CatalogText(uint16_t textId) { return Lookup(kTexts, textId); }

std::string RenderMessage(uint16_t messageId, const MessageArgs& args) {
    const char* pattern = MessageTemplate(messageId);
    // This path returns early, so the hint, code and context do not appear for an unknown id.
    if (!pattern) {
        // An id we have no text for still tells the user something they can look up.
        std::string text = "message " + std::to_string(messageId);
        if (!args.text.empty()) text += ": " + args.text;
        return text;
    }
    std::string out;
    // A view into the template that shrinks from the front with each placeholder. Inserted values
    // go straight to out and are not scanned again, so braces inside a host text or file name stay
    // as they are.
    std::string_view rest(pattern);
    while (!rest.empty()) {
        size_t open = rest.find('{');
        // Without an opening brace close becomes npos as well, so the one test below covers both
        // plain remaining text and a brace that is not closed; either is copied unchanged.
        size_t close = open == std::string_view::npos ? open : rest.find('}', open);
        if (close == std::string_view::npos) {
            out += rest;
            break;
        }
        // In "line {text} was refused and not sent" open is 5 and close 10: "line " is copied, the
        // 4 characters from 6 on name the placeholder, and 11 characters are removed before the
        // next pass.
        out += rest.substr(0, open);
        out += Placeholder(rest.substr(open + 1, close - open - 1), args);
        rest.remove_prefix(close + 1);
    }
    // The hint continues the sentence after a colon, so closing periods and blanks go first: a
    // message ending in "not found. " becomes "not found: " and the hint. Without a hint the
    // ending is left alone.
    if (!args.hint.empty()) {
        while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
        out += ": " + args.hint;
    }
    return out;
}

// The id in brackets is added for unknown ids too, so there it appears both in the fallback text
// and at the end.
std::string FormatMessageLine(uint16_t messageId, const MessageArgs& args) {
    return "vxfr: " + RenderMessage(messageId, args) + " [" + std::to_string(messageId) + "]";
}

// Both lists are views of arrays that live as long as the program, so callers may keep them but do
// not own them.
std::span<const uint16_t> CatalogMessageIds() { return kMessageIds; }
std::span<const uint16_t> CatalogTextIds() { return kTextIds; }

}  // namespace vxfr
