// The send driver: dialog, replace statement, options clause, field descriptions, then the PC
// file cut into lines or records, each sent as one host record, and the end request.
#include "send/send_driver.h"

#include <cstdio>
#include <cstring>

#include "core/host.h"
#include "core/host_memory.h"
#include "core/message_ids.h"
#include "fields/field_list.h"
#include "fields/pc_encoding.h"
#include "fields/text_format.h"
#include "fields/value_refusal.h"
#include "link/link_start.h"
#include "link/pc_file_types.h"
#include "link/progress_status.h"
#include "link/report.h"
#include "link/stf_requests.h"
#include "receive/options_clause.h"
#include "sample/sample_host.h"
#include "send/host_record_from_pc.h"
#include "send/line_plan.h"
#include "send/replace_statement.h"
#include "send/send_steps.h"
#include "vxfrpcs/settings.h"

namespace vxfrpcs {

namespace {

inline constexpr uint16_t kProgressSend = 0;
inline constexpr uint16_t kUnitBytes = 2;
// A line or record is as long as the transfer buffer holds, so that whatever a receive writes a
// send of the same type reads back; the read buffer takes the longest line with its CR LF.
inline constexpr uint16_t kLongestLine = kTransferBufferSize;
inline constexpr uint16_t kReadBufferSize = kLongestLine + 2;
inline constexpr uint16_t kContextRecord = 354;
inline constexpr char kEndOfFileMark = 0x1A;

constexpr const char* kPastTheLimit = "more lines were refused than the error limit allows";

void RefuseLine(TransferClient& client, uint32_t lineNumber) {
    ++client.refusedLines;
    char where[16];
    std::snprintf(where, sizeof where, "%lu", static_cast<unsigned long>(lineNumber));
    ReportMessageText(client, kMessageLineRefused, client.hwndFrame, where);
}

// Where the line from `from` ends: its first CR, LF or end-of-file mark, else `count`. Found a
// character kind at a time, each only before the one found already, since most lines are long.
uint16_t NextLineEnd(const char* buffer, uint16_t from, uint16_t count) {
    const char* text = buffer + from;
    size_t end = static_cast<size_t>(count - from);
    for (const char mark : {'\n', '\r', kEndOfFileMark}) {
        if (const void* found = std::memchr(text, mark, end)) end = static_cast<size_t>(static_cast<const char*>(found) - text);
    }
    return static_cast<uint16_t>(from + end);
}

uint16_t StopAtLine(TransferClient& client, uint32_t lineNumber, const char* reason) {
    client.stopLine = lineNumber;
    client.stopReason = reason;
    return 0;
}

struct Send {
    TransferClient& client;
    HostServices& host;
    char* readBuffer = nullptr;
    FieldDescription* fieldList = nullptr;
    uint16_t recordLength = 0;
    bool completed = false;

    void Status(uint16_t status) { host.ProgressSetStatus(client.hProgress, status); }
    void ShowDone() { host.ProgressSetDone(client.hProgress, host.FileTell(client.hPcFile)); }

    // Reported with the dialog hidden first.
    void ReportHidden(uint16_t messageId, const char* text = nullptr) {
        if (host.StateReportError(client.hState, messageId) == 0) return;
        host.ProgressHide(client.hProgress);
        if (text != nullptr) {
            host.MessageByIdText(client.hConnection, client.hwndFrame, messageId, kMessageStyle, 1,
                                 text);
        } else {
            host.MessageById(client.hConnection, client.hwndFrame, messageId, kMessageStyle, 1);
        }
        host.StateEndReport(client.hState);
    }

    bool Exchange();
    bool FitsBuffers();
    bool DecimalCommaFits();
    // Up to `count` bytes of the PC file at `target`; negative after a read error, which the
    // file service has reported and which is no end of the file. 0 only at the end.
    int16_t ReadPcFile(char* target, uint16_t count);
    void SendText();
    void SendRecords();
    bool FillShortRecord(char* target, uint16_t bytesRead, uint32_t recordNumber);
    // Only a send that read its whole file ends with the request that keeps its records (and
    // whose refusal is reported); any other ending abandons them, so the member keeps its old
    // records.
    void Close(bool complete = false);
};

// Options clause and replace statement. False when the send closes.
bool Send::Exchange() {
    uint16_t length = static_cast<uint16_t>(std::strlen(client.transferBuffer));
    SendStfRequest(client, kRequestText, length, client.transferBuffer, 0, stfReply,
                   BuildSystemClause(client));
    if (CheckStfReply(client, stfReply, kContextRequestText) == 0 || client.cancelRequested != 0) {
        return false;
    }
    Status(kStatusRequest);
    // statementText holds at most 1024 characters; the transfer buffer takes them all.
    length = static_cast<uint16_t>(strnlen(client.statementText, sizeof client.statementText - 1));
    std::memcpy(client.transferBuffer, client.statementText, length);
    client.transferBuffer[length] = '\0';
    SendStfRequest(client, kRequestText, length, client.transferBuffer, 0, stfReply,
                   BuildSystemClause(client));
    uint16_t outcome = 0;
    if (ReplaceWarning(stfReply)) {
        outcome = ConfirmReplace(client, client.hostFileName);
    } else {
        outcome = CheckStfReply(client, stfReply, kContextRequestText);
    }
    return outcome != 0 && client.cancelRequested == 0;
}

// A record must fit the buffers it passes through: the read buffer for the record types, the
// transfer buffer for every type; and a text line needs fields to go into.
bool Send::FitsBuffers() {
    if (recordLength == 0 && IsTextType(client.sendFileType)) {
        std::string text = ValueRefusalText({"line", 0}, nullptr, nullptr, 0,
                                            "the host file describes no field to take a line");
        ReportHidden(kMessageFieldRefused, text.c_str());
        return false;
    }
    if (recordLength > kTransferBufferSize) {
        ReportHidden(kMessageTooLong);
        return false;
    }
    return true;
}

// The comma cannot be both the separator and the decimal character: 3,50 would be read as two
// fields.
bool Send::DecimalCommaFits() {
    if (SendTextFormat(client).fieldSeparator != ',' || SendDecimalChar(client) != ',') return true;
    ReportHidden(kMessageCommaInCommaFile);
    return false;
}

int16_t Send::ReadPcFile(char* target, uint16_t count) {
    int16_t n = host.FileRead(client.hPcFile, target, count);
    if (n < 0) host.FileReportError(client.hPcFile);
    return n;
}

// The file is read in pieces of whatever the file service gives (a pipe gives what it has); the
// unfinished line at the end of a piece stays in the read buffer and the next read goes after
// it, so that nothing is read twice and no file needs to be repositioned.
void Send::SendText() {
    Status(kStatusTransferBegins);
    uint16_t kept = 0;  // the unfinished line, at the start of the read buffer
    // Lines read before the data (skipped, the header) began the file.
    bool atFileStart = client.leadingLines == 0;
    uint32_t lineNumber = client.leadingLines;
    // The field list is read once for the whole file.
    LinePlan plan(client, fieldList, recordLength);
    plan.onePass = MakeOnePassLine(plan);
    auto sendLine = [&](uint16_t start, uint16_t end) {
        if (end - start > kLongestLine) {
            ReportHidden(kMessageTooLong);
            return false;
        }
        return SendTextLine(plan, readBuffer + start, static_cast<uint16_t>(end - start), ++lineNumber) != 0;
    };
    for (;;) {
        const auto asked = static_cast<uint16_t>(kReadBufferSize - kept);
        int16_t n = ReadPcFile(readBuffer + kept, asked);
        if (n < 0) return Close();  // the records sent so far are not the whole file
        const bool atEnd = n == 0;
        const auto count = static_cast<uint16_t>(kept + n);
        uint16_t lineStart = 0;
        if (atFileStart) {
            // A UTF-8 file may begin with a byte-order mark: it is no part of the first line.
            if (count < kByteOrderMarkLength && !atEnd) {
                kept = count;
                continue;
            }
            lineStart = ByteOrderMarkLength(client, readBuffer, count);
            atFileStart = false;
        }
        for (uint16_t i = NextLineEnd(readBuffer, 0, count); i < count;
             i = NextLineEnd(readBuffer, static_cast<uint16_t>(i + 1), count)) {
            const char c = readBuffer[i];
            // A CR or LF in the last byte may be the first half of a pair: wait for the next.
            if (i == count - 1 && c != kEndOfFileMark && !atEnd) break;
            if (!sendLine(lineStart, i)) return Close();
            if (i + 1 < count && readBuffer[i + 1] == '\n') ++i;
            lineStart = static_cast<uint16_t>(i + 1);
        }
        if (atEnd) {
            // A last line without a line end.
            if (lineStart < count && !sendLine(lineStart, count)) return Close();
            break;
        }
        kept = static_cast<uint16_t>(count - lineStart);
        if (kept == kReadBufferSize) {
            ReportHidden(kMessageTooLong);
            return Close();
        }
        std::memmove(readBuffer, readBuffer + lineStart, kept);
        if (client.cancelRequested != 0) return Close();
        // The dialog hears of every full read buffer.
        if (n < asked) continue;
        ShowDone();
        Status(kStatusWorking);
    }
    ShowDone();
    Status(kStatusAllTransferred);
    Close(true);
}

// A short last record: the missing tail reads as blanks of the record's form where it lies in
// character fields. A number cut short has no value to send: false after refusing its field.
bool Send::FillShortRecord(char* target, uint16_t bytesRead, uint32_t recordNumber) {
    // A number no type has sends its records as they were read, in the form the link takes.
    const bool unknownType = FindPcFileType(client.sendFileType) == nullptr;
    const bool hostForm = HasLayout(client.sendFileType, PcFileLayout::kHostRecords) ||
                          (unknownType && SendsHostForm(client));
    uint16_t position = 0;
    for (const FieldDescription* field = fieldList; field != nullptr; field = field->next) {
        int16_t decimals = 0;
        uint16_t length = FieldByteLength(*field, decimals);
        if (decimals >= 0 && position + length > bytesRead) {
            std::string text = ValueRefusalText({"record", recordNumber}, field, nullptr, 0,
                                                "is cut short by the end of the file");
            ReportHidden(kMessageFieldRefused, text.c_str());
            return false;
        }
        position = static_cast<uint16_t>(position + length);
    }
    std::memset(target, hostForm ? 0x40 : 0x20, recordLength);
    std::memcpy(target, readBuffer, bytesRead);
    return true;
}

void Send::SendRecords() {
    const PcFileType* type = FindPcFileType(client.sendFileType);
    const RecordSendForm toHost = type != nullptr ? type->sendRecord : nullptr;
    const bool hostRecords = HasLayout(client.sendFileType, PcFileLayout::kHostRecords);
    uint8_t flag = SendsHostForm(client) || hostRecords ? 0 : 1;
    Status(kStatusTransferBegins);
    for (uint32_t recordNumber = 1;; ++recordNumber) {
        // A pipe may give a record in pieces: only the end of the file makes it short.
        uint16_t got = 0;
        while (got < recordLength) {
            int16_t n = ReadPcFile(readBuffer + got, static_cast<uint16_t>(recordLength - got));
            if (n < 0) return Close();
            if (n == 0) break;
            got = static_cast<uint16_t>(got + n);
        }
        if (got == 0) break;
        char* record = client.transferBuffer;
        if (got < recordLength) {
            if (!FillShortRecord(record, got, recordNumber)) return Close();
        } else {
            std::memcpy(record, readBuffer, recordLength);
        }
        if (toHost != nullptr && toHost(client, record, recordLength, fieldList, recordNumber) == 0) {
            return Close();
        }
        SendStfRequest(client, kRequestRecord, recordLength, record, flag, stfReply, nullptr);
        if (CheckStfReply(client, stfReply, kContextRecord) == 0) return Close();
        client.movedRecords = recordNumber;
        if (client.cancelRequested != 0) return Close();
        ShowDone();
        Status(kStatusWorking);
    }
    ShowDone();
    Status(kStatusAllTransferred);
    Close(true);
}

void Send::Close(bool complete) {
    if (fieldList != nullptr) FreeFieldList(client, fieldList);
    fieldList = nullptr;
    completed = complete;
    if (complete) {
        // The host commits the records at the end request, and may insert them behind the record
        // requests: a failed commit or a refused record fails the send there.
        EndStfRequests(client);
        if (CheckStfReply(client, stfReply, kContextRecord) == 0) {
            completed = false;
            StopAtLine(client, 0, "the host refused a record (named above) and kept none");
        }
        client.transferCompleted = completed ? 1 : 0;
    } else {
        AbandonStfRequests(client);
    }
    Status(kStatusFinished);
}

}  // namespace

bool ReplaceWarning(const StfReply& reply) {
    if (reply.returnCode != kReturnWarning || reply.data == nullptr || reply.dataLength < 7) {
        return false;
    }
    return std::memcmp(reply.data, "IWS2036", 7) == 0 || std::memcmp(reply.data, "IWS2023", 7) == 0;
}

uint16_t ConfirmReplace(TransferClient& client, const char* hostFileName) {
    HostServices& host = Host();
    if (static_cast<uint16_t>(host.StateGetNumber(client.hState, VXFR_SETTING_CREATE)) != 2 &&
        host.StateGetNumber(client.hState, VXFR_SETTING_ASK_BEFORE_REPLACE) != 1) {
        return 1;
    }
    uint16_t answer = host.MessageByIdText(client.hConnection, client.hwndFrame, kMessageAskReplace,
                                           kQuestionStyle, 1, hostFileName);
    return answer == kAnswerYes ? 1 : 0;
}

void ShowSendSummary(TransferClient& client, bool completed) {
    char text[200];
    auto refused = static_cast<unsigned long>(client.refusedLines);
    if (completed) {
        std::snprintf(text, sizeof text, "%lu lines sent, %lu refused",
                      static_cast<unsigned long>(client.sentLines), refused);
    } else if (client.stopReason != nullptr && client.stopLine == 0) {
        std::snprintf(text, sizeof text, "the send stopped: %s; the member is as it was (%lu lines refused before)",
                      client.stopReason, refused);
    } else if (client.stopReason != nullptr) {
        std::snprintf(text, sizeof text,
                      "the send stopped at line %lu (%lu lines refused): %s; the member is as it was",
                      static_cast<unsigned long>(client.stopLine), refused, client.stopReason);
    } else {
        std::snprintf(text, sizeof text,
                      "the send stopped before the end of the PC file (%lu lines refused); the member "
                      "is as it was",
                      refused);
    }
    uint16_t id = completed ? kMessageSendSummary
                  : client.stopReason == kPastTheLimit ? kMessageStoppedByLimit
                                                       : kMessageSendStopped;
    Host().MessageByIdText(client.hConnection, client.hwndFrame, id, kMessageStyle, 1, text);
}

void ShowFilledLines(TransferClient& client) {
    if (client.filledLines == 0) return;
    char text[96];
    std::snprintf(text, sizeof text, "%lu %s fewer fields than the file: the rest filled with blanks and zeros",
                  static_cast<unsigned long>(client.filledLines), client.filledLines == 1 ? "line had" : "lines had");
    Host().MessageByIdText(client.hConnection, client.hwndFrame, kMessageFilledLines, kMessageStyle,
                           1, text);
}

namespace {

// The line into the transfer buffer, where the field-by-field conversion turns it into the record.
char* PlaceLine(TransferClient& client, const char* line, uint16_t lineLength, uint16_t recordLength) {
    char* buffer = client.transferBuffer;
    std::memset(buffer, ' ', recordLength);
    std::memcpy(buffer, line, lineLength);
    return buffer;
}

// One line converted by `convert` (the filled flag) into a record in the transfer buffer, and sent.
template <typename Convert>
uint16_t SendConvertedLine(TransferClient& client, uint16_t lineLength, uint16_t recordLength, uint32_t lineNumber,
                           Convert convert) {
    char* buffer = client.transferBuffer;
    if (lineLength == 0 && client.hostFileType != kHostFileSource) {
        std::memset(buffer, ' ', recordLength);
        return 1;
    }
    bool filled = false;
    if (convert(&filled) == 0) {
        // Within the error limit a refused line is named and passed over; the rest is sent.
        if (client.errorLimit == 0) return 0;
        RefuseLine(client, lineNumber);
        return client.refusedLines > client.errorLimit ? StopAtLine(client, lineNumber, kPastTheLimit) : 1;
    }
    uint8_t flag = SendsHostForm(client) || client.hostFileType == kHostFileSource ? 0 : 1;
    SendStfRequest(client, kRequestRecord, recordLength, buffer, flag, stfReply, nullptr);
    if (CheckStfReply(client, stfReply, kContextLine) == 0) {
        if (client.errorLimit != 0) RefuseLine(client, lineNumber);
        return StopAtLine(client, lineNumber, "the host refused it");
    }
    client.movedRecords = ++client.sentLines;
    if (filled) ++client.filledLines;
    return 1;
}

}  // namespace

uint16_t SendTextLine(TransferClient& client, const char* line, uint16_t lineLength,
                      uint16_t recordLength, const FieldDescription* fieldList,
                      uint32_t lineNumber) {
    // The type's line form; a line of a type without one (a caller's, never the driver's) is read
    // as text, as it always was.
    const PcFileType* type = FindPcFileType(client.sendFileType);
    const LineSendForm toHost = type != nullptr && type->sendLine != nullptr ? type->sendLine : ConvertLineToHost;
    return SendConvertedLine(client, lineLength, recordLength, lineNumber,
                             [&](bool* filled) {
                                 char* buffer = PlaceLine(client, line, lineLength, recordLength);
                                 return toHost(client, buffer, lineLength, recordLength, fieldList, lineNumber, filled);
                             });
}

uint16_t SendTextLine(LinePlan& plan, const char* line, uint16_t lineLength, uint32_t lineNumber) {
    TransferClient& client = plan.client;
    // A type with a line form of its own (none of the driver's) converts without the plan.
    if (plan.type != nullptr && plan.type->sendLine != nullptr && plan.type->sendLine != ConvertLineToHost) {
        return SendTextLine(client, line, lineLength, plan.recordLength, plan.fieldList, lineNumber);
    }
    return SendConvertedLine(client, lineLength, plan.recordLength, lineNumber,
                             [&](bool* filled) {
                                 return ConvertLineToRecord(plan, line, lineLength, lineNumber, filled);
                             });
}

void SendFile(TransferClient& client, uint16_t showProgress) {
    HostServices& host = Host();
    client.hProgress = 0;
    if (showProgress != 0) {
        client.hProgress = host.ProgressCreate(client.hConnection, kProgressSend, 1, 0);
        if (client.hProgress == 0) {
            ReportMessage(client, kMessageNoMemory, FramePopup(client));
            return;
        }
        host.ProgressSetPcName(client.hProgress, client.pcFileName);
        host.ProgressSetHostName(client.hProgress, client.hostFileName);
    }
    if (host.StateGetNumber(client.hState, VXFR_SETTING_LINK_MODE) == kLinkModeSample) {
        SampleTransfer(client, kSampleSend);
        return;
    }
    Send send{client, host};
    const HostMemory readMemory(kReadBufferSize, 0);
    send.readBuffer = readMemory.get();
    if (send.readBuffer == nullptr) {
        send.ReportHidden(kMessageNoMemory);
        return;
    }
    // The description file may name another PC file type, and a fixed binary record reads its
    // text in the single-byte page that its receive wrote: the encoding is chosen again for it.
    if (host.FileOpenRead(client.hPcFile) == 0 || BuildReplaceStatement(client) == 0 ||
        ChoosePcEncoding(client, true) == 0 || !send.DecimalCommaFits()) {
        return;
    }
    host.ProgressSetTotal(client.hProgress, host.FileGetSize(client.hPcFile), kUnitBytes);
    send.Status(kStatusStarting);
    send.Status(kStatusOptions);
    BuildOptionsClause(client);
    if (client.cancelRequested != 0) return;

    if (!send.Exchange()) {
        send.Close();
        return;
    }
    send.Status(kStatusSendFieldDescriptions);
    send.fieldList = FetchFieldList(client);
    // A fetch cut short by a reported failure leaves records that no field list describes.
    if (stfReply.returnCode != kReturnEndOfData) {
        send.Close();
        return;
    }
    send.recordLength = FieldListRecordLength(client, send.fieldList);
    ShowFileTypeStatus(client.hProgress, client.sendFileType);
    if (!send.FitsBuffers()) {
        send.Close();
    } else if (IsTextType(client.sendFileType)) {
        send.SendText();
        if (client.errorLimit != 0) ShowSendSummary(client, send.completed);
        if (send.completed) ShowFilledLines(client);
    } else {
        send.SendRecords();
    }
}

}  // namespace vxfrpcs
