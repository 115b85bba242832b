// The receive's query: the tail built from the host file name and the condition settings, and
// the select and row-count statements composed from it. Every text is bounded by its field.
#include "receive/query_builder.h"

#include <cstring>
#include <string_view>

#include "core/host.h"
#include "core/host_memory.h"
#include "core/message_ids.h"
#include "link/report.h"
#include "link/stf_requests.h"
#include "link/text_builder.h"

namespace vxfrpcs {

namespace {

constexpr uint16_t kContextRowCount = 355;

constexpr uint16_t kSettingCondition = 135;
constexpr uint16_t kSettingGroupBy = 136;
constexpr uint16_t kSettingOrderBy = 137;
constexpr uint16_t kSettingLeadingCondition = 138;
constexpr uint16_t kSettingHaving = 139;

// One condition setting at a time; read with room for 219 characters.
constexpr uint16_t kWorkBlockSize = 221;
// One byte less than the block, and ReadSetting keeps the last of these bytes for the terminator.
constexpr uint16_t kSettingReadSize = 220;

constexpr std::string_view kSelect = "select ";
// The tail begins with its own blank before "from", so neither this text nor a trimmed column list
// has to supply one.
constexpr std::string_view kAllColumns = "* ";
constexpr std::string_view kSelectCount = "select count(*)";

// BuildSelectStatement copies its parts without checking for room, so this bound must keep holding
// when a field grows.
static_assert(kSelect.size() + sizeof TransferClient::selectColumns +
                      sizeof TransferClient::statementText <= kTransferBufferSize,
              "the select statement fits the transfer buffer");

// The result points into `work` itself, so a caller must use it up before reading the next setting
// into the same block.
const char* ReadSetting(TransferClient& client, uint16_t setting, char* work) {
    Host().StateGetString(client.hState, setting, work, kSettingReadSize);
    work[kSettingReadSize - 1] = '\0';
    return work;
}

char* ReadTrimmed(TransferClient& client, uint16_t setting, char* work) {
    ReadSetting(client, setting, work);
    TrimLeadingBlanks(work);
    TrimTrailingBlanks(work);
    return work;
}

// A setting that is empty or only blanks adds nothing, not even its keyword.
void AppendClause(TransferClient& client, TextBuilder& tail, char* work, uint16_t setting,
                  std::string_view keyword) {
    const char* text = ReadTrimmed(client, setting, work);
    if (text[0] == '\0') return;
    tail.Append(keyword);
    tail.Append(text);
}

void BuildWherePart(TransferClient& client, TextBuilder& tail, char* work) {
    // The leading condition is taken as the user gave it: blanks alone still make it present.
    const char* leading = ReadSetting(client, kSettingLeadingCondition, work);
    if (leading[0] != '\0') {
        tail.Append(" where ");
        // Appended before the next read, which overwrites the block `leading` points into.
        tail.Append(leading);
        const char* condition = ReadTrimmed(client, kSettingCondition, work);
        if (condition[0] != '\0') {
            // The parentheses keep an "or" inside the condition: A = 1 with B = 2 or C = 3 becomes
            // "A = 1 and (B = 2 or C = 3)". Without them "and" would bind first and rows with C =
            // 3 would pass whatever A is.
            tail.Append(" and (");
            tail.Append(condition);
            tail.Append(")");
        }
        return;
    }
    AppendClause(client, tail, work, kSettingCondition, " where ");
}

}  // namespace

void TrimLeadingBlanks(char* text) {
    size_t first = 0;
    while (text[first] == ' ') ++first;
    // The ranges overlap, hence memmove; the extra byte carries the terminator. Text of blanks
    // alone moves only its terminator and becomes empty.
    if (first > 0) std::memmove(text, text + first, std::strlen(text + first) + 1);
}

void TrimTrailingBlanks(char* text) {
    for (size_t length = std::strlen(text); length > 0 && text[length - 1] == ' '; --length) {
        text[length - 1] = '\0';
    }
}

// The driver first asks for from and where alone, may run CountQueryRecords on them, then has the
// rest appended. With a group by already in place, count(*) would return one number per group
// instead of one total.
uint16_t BuildQueryText(TransferClient& client, uint16_t stopAfterWhere, uint16_t whereDone) {
    const HostMemory memory(kWorkBlockSize, 0);
    char* work = memory.get();
    if (work == nullptr) {
        ReportMessage(client, kMessageNoMemory, FramePopup(client));
        return 0;
    }

    // Built in a local copy, so that a refused tail leaves statementText as it was.
    char tailText[sizeof client.statementText];
    TextBuilder tail(tailText, sizeof tailText);
    if (whereDone != 0) {
        tail.Append(BoundedText(client.statementText, sizeof client.statementText));
    } else {
        tail.Append(" from ");
        tail.Append(BoundedText(client.hostFileName, sizeof client.hostFileName));
        tail.Append(" ");
        BuildWherePart(client, tail, work);
    }
    if (whereDone != 0 || stopAfterWhere == 0) {
        AppendClause(client, tail, work, kSettingGroupBy, " group by ");
        AppendClause(client, tail, work, kSettingHaving, " having ");
        AppendClause(client, tail, work, kSettingOrderBy, " order by ");
    }

    // Checked once for all the appends above, before anything reaches statementText.
    if (tail.tooLong()) {
        ReportMessage(client, kMessageTooLong, FramePopup(client));
        return 0;
    }
    // The local copy has the size of statementText, so a tail that was not refused fits with its
    // terminator.
    std::memcpy(client.statementText, tail.text(), tail.length() + 1);
    return 1;
}

void BuildSelectStatement(TransferClient& client) {
    char* buffer = client.transferBuffer;
    size_t length = kSelect.size();
    std::memcpy(buffer, kSelect.data(), length);

    char* columns = client.selectColumns;
    // Both trims search for the terminator, so one is forced first. They work in place and change
    // the client's own column list.
    columns[sizeof client.selectColumns - 1] = '\0';
    TrimLeadingBlanks(columns);
    TrimTrailingBlanks(columns);
    // With no columns and a tail of " from A/B " the statement reads "select *  from A/B ".
    std::string_view list = columns[0] != '\0' ? std::string_view(columns) : kAllColumns;
    std::memcpy(buffer + length, list.data(), list.size());
    length += list.size();

    std::string_view tail = BoundedText(client.statementText, sizeof client.statementText - 1);
    std::memcpy(buffer + length, tail.data(), tail.size());
    buffer[length + tail.size()] = '\0';
}

// A result of 0 is ambiguous: the caller tells a failed request from an empty selection by
// stfReply.returnCode.
uint32_t CountQueryRecords(TransferClient& client) {
    char* buffer = client.transferBuffer;
    std::string_view tail = BoundedText(client.statementText, sizeof client.statementText - 1);
    std::memcpy(buffer, kSelectCount.data(), kSelectCount.size());
    std::memcpy(buffer + kSelectCount.size(), tail.data(), tail.size());
    const size_t length = kSelectCount.size() + tail.size();
    buffer[length] = '\0';

    SendStfRequest(client, kRequestText, static_cast<uint16_t>(length), buffer, 0, stfReply,
                   BuildSystemClause(client));
    if (CheckStfReply(client, stfReply, kContextRowCount) == 0) return 0;
    // The buffer is taken from the client again, not from `buffer`, because it may have been
    // replaced while the host ran.
    SendStfRequest(client, kRequestData, 0, client.transferBuffer, 0, stfReply, nullptr);
    if (CheckStfReply(client, stfReply, kContextRowCount) == 0) return 0;

    // The count arrives as four bytes, highest first: 00 00 01 2C is 256 + 44 = 300. Read as plain
    // char, a byte of 80 or above could turn negative and spoil the sum.
    const auto* count = reinterpret_cast<const unsigned char*>(client.transferBuffer);
    return static_cast<uint32_t>(count[0]) << 24 | static_cast<uint32_t>(count[1]) << 16 |
           static_cast<uint32_t>(count[2]) << 8 | static_cast<uint32_t>(count[3]);
}

}  // namespace vxfrpcs
