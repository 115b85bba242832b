// The receive driver: dialog, optional record count, options and select requests, field list,
// then one data request per record, converted in place and written to the PC file or the text
// display, and the end request when the data did not run to its end.
#include "receive/receive_driver.h"

#include <cstring>
#include <memory>
#include <optional>

#include "core/host.h"
#include "core/message_ids.h"
#include "fields/description_file.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fields/pc_encoding.h"
#include "fields/record_plan.h"
#include "link/link_start.h"
#include "link/pc_file_types.h"
#include "link/progress_status.h"
#include "link/report.h"
#include "link/stf_requests.h"
#include "receive/options_clause.h"
#include "receive/gathered_lines.h"
#include "receive/header_row.h"
#include "receive/query_builder.h"
#include "fields/text_format.h"
#include "receive/receive_display.h"
#include "sample/sample_host.h"
#include "vxfrpcs/settings.h"

namespace vxfrpcs {

namespace {

inline constexpr uint16_t kProgressReceive = 1;
inline constexpr uint16_t kTotalInRecords = 1;
inline constexpr uint16_t kDecimalComma = 2;


inline constexpr char kEndOfFileMark = 0x1A;

// A type with a receive form lays every record out along the field list, so it needs the list;
// without it each record would convert to nothing.
bool NeedsFieldList(const TransferClient& client) {
    const PcFileType* type = FindPcFileType(client.receiveFileType);
    return (type != nullptr && type->receive != nullptr) || client.receiveWritesDescription != 0;
}

// Sends the text composed in the transfer buffer as a request text; 1 when the host took it.
uint16_t SendRequestText(TransferClient& client) {
    const void* end = std::memchr(client.transferBuffer, '\0', kTransferBufferSize);
    const uint16_t length = static_cast<uint16_t>(
        end ? static_cast<const char*>(end) - client.transferBuffer : kTransferBufferSize);
    const char* systemClause = BuildSystemClause(client);
    SendStfRequest(client, kRequestText, length, client.transferBuffer, 0, stfReply, systemClause);
    return CheckStfReply(client, stfReply, kContextRequestText);
}

void LowerCaseAscii(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
    }
}

struct Receive {
    TransferClient& client;
    FieldDescription* fieldList = nullptr;
    // Made with the field list and dropped with it; null where records are converted one by one.
    std::unique_ptr<RecordPlan> plan = nullptr;
    uint16_t lineCount = 0;
    uint16_t fileOption = 0;
};

// The query, the optional count, the options and the select statement; false when the host
// refused one, it was cancelled or there are no records (each told already).
bool AskForRecords(Receive& run) {
    TransferClient& client = run.client;
    HostServices& host = Host();
    if (BuildQueryText(client, 1, 0) == 0) return false;
    if (client.countRecords == 1) {
        host.ProgressSetStatus(client.hProgress, kStatusCounting);
        const uint32_t count = CountQueryRecords(client);
        // A count request that failed was reported already; "no records" would hide why.
        if (count == 0 && stfReply.returnCode != 0) return false;
        if (count == 0) {
            host.ProgressHide(client.hProgress);
            host.MessageById(client.hConnection, client.hwndFrame, kMessageNoRecords,
                             kMessageStyle, 1);
            return false;
        }
        host.ProgressSetTotal(client.hProgress, static_cast<int32_t>(count), kTotalInRecords);
    }
    host.ProgressSetStatus(client.hProgress, kStatusWorking);
    if (client.cancelRequested) return false;
    if (BuildQueryText(client, 0, 1) == 0) return false;

    host.ProgressSetStatus(client.hProgress, kStatusOptions);
    BuildOptionsClause(client);
    if (SendRequestText(client) == 0 || client.cancelRequested) return false;

    host.ProgressSetStatus(client.hProgress, kStatusRequest);
    BuildSelectStatement(client);
    return SendRequestText(client) != 0 && !client.cancelRequested;
}

// The field list, when the type or the description file needs it, and the description file.
bool TakeFieldList(Receive& run) {
    TransferClient& client = run.client;
    Host().ProgressSetStatus(client.hProgress, kStatusFieldDescriptions);
    if (NeedsFieldList(client)) {
        run.fieldList = FetchFieldList(client);
        // A fetch that did not run to its end was cut short by a reported failure; records
        // laid out along a shortened list would be wrong.
        if (stfReply.returnCode != kReturnEndOfData) return false;
        run.plan = MakeRecordPlan(client, run.fieldList);
    }
    if (client.receiveWritesDescription && client.hPcFile != 0) {
        WriteDescriptionFile(client, run.fieldList);
    }
    return !client.cancelRequested;
}

// The text display with its heading, or the PC file opened with its start and header row.
bool OpenOutput(Receive& run) {
    TransferClient& client = run.client;
    HostServices& host = Host();
    ShowFileTypeStatus(client.hProgress, client.receiveFileType);
    host.ProgressSetStatus(client.hProgress, kStatusTransferBegins);
    if (client.receiveToFile == 0) {
        if (client.hProgress != 0) {
            host.ProgressDestroy(client.hProgress);
            client.hProgress = 0;
        }
        ShowColumnHeading(client, run.fieldList, run.lineCount);
        return true;
    }
    if (client.hPcFile == 0) return true;
    host.FileSetOption(client.hPcFile, run.fileOption);
    if (host.FileOpen(client.hPcFile) == 0) return false;
    host.FileGetName(client.hPcFile, client.pcFileName, sizeof client.pcFileName);
    client.pcFileName[sizeof client.pcFileName - 1] = '\0';
    LowerCaseAscii(client.pcFileName);
    if (WritePcFileStart(client) == 0) return false;
    return !IsTextType(client.receiveFileType) || WriteHeaderRow(client, run.fieldList) != 0;
}

enum class RecordStep { kNext, kEnd, kStop };

// A record by the file's plan, its line made in the gathered block; a record the general code
// took has its line in the transfer buffer, written after the lines before it.
bool GatherRecord(Receive& run, GatheredLines& lines, char* buffer, uint16_t length, int32_t recordNumber) {
    TransferClient& client = run.client;
    char* room = lines.Room(client);
    if (room == nullptr) return false;
    const char* data = ConvertPlannedRecordInto(client, *run.plan, length, buffer,
                                                static_cast<uint32_t>(recordNumber), room);
    if (data == nullptr) return false;
    if (data == room) {
        lines.Took(length);
        return true;
    }
    return lines.Write(client) && WriteReceivedData(client, data, length) != 0;
}

// One data request, its record made into the type's PC form and written (or gathered).
RecordStep ReceiveRecord(Receive& run, GatheredLines* lines, const ReceiveForm toPc, int32_t recordNumber) {
    TransferClient& client = run.client;
    // The buffer may have been replaced while the host ran: take it anew for each record.
    char* buffer = client.transferBuffer;
    SendStfRequest(client, kRequestData, 0, buffer, 0, stfReply, nullptr);
    if (stfReply.returnCode == kReturnEndOfData) return RecordStep::kEnd;
    if (CheckStfReply(client, stfReply, 0) == 0) return RecordStep::kStop;
    uint16_t length = stfReply.dataLength;
    // The transfer function cannot place more than the buffer holds; a reply that claims
    // more is refused rather than read past the buffer's end.
    if (length > kTransferBufferSize) {
        ReportMessage(client, kMessageTooLong, client.hwndFrame);
        return RecordStep::kStop;
    }
    if (lines != nullptr) return GatherRecord(run, *lines, buffer, length, recordNumber) ? RecordStep::kNext : RecordStep::kStop;
    const char* data = buffer;
    if (run.plan != nullptr) {
        data = ConvertPlannedRecord(client, *run.plan, length, buffer, static_cast<uint32_t>(recordNumber));
        if (data == nullptr) return RecordStep::kStop;
    } else if (toPc != nullptr && toPc(client, length, buffer, run.fieldList, recordNumber) == 0) {
        return RecordStep::kStop;
    }
    return WriteReceivedData(client, data, length) != 0 ? RecordStep::kNext : RecordStep::kStop;
}

// One data request a record, each made into the type's PC form and written, to the end of the
// data; false when a record stopped the receive or it was cancelled. The lines of a planned
// file are gathered and written a block at a time; what was gathered is written however the
// records end, so that a reader of the stream has every line before a refusal.
bool ReceiveRecords(Receive& run) {
    TransferClient& client = run.client;
    HostServices& host = Host();
    const PcFileType* type = FindPcFileType(client.receiveFileType);
    const ReceiveForm toPc = type != nullptr ? type->receive : nullptr;
    std::optional<GatheredLines> lines;
    if (run.plan != nullptr && client.receiveToFile == 1) lines.emplace(run.plan->line.size());
    GatheredLines* gathered = lines.has_value() ? &*lines : nullptr;
    for (int32_t recordNumber = 1;; ++recordNumber) {
        const RecordStep step = ReceiveRecord(run, gathered, toPc, recordNumber);
        if (step != RecordStep::kNext) {
            const bool written = gathered == nullptr || gathered->Write(client);
            return step == RecordStep::kEnd && written;
        }
        client.movedRecords = static_cast<uint32_t>(recordNumber);
        if (client.receiveToFile == 0) {
            if (PageDisplay(client, run.lineCount) != 0) return false;
        } else {
            if (client.cancelRequested) {
                if (gathered != nullptr) gathered->Write(client);
                return false;
            }
            if (client.countRecords == 1) host.ProgressSetDone(client.hProgress, recordNumber);
            host.ProgressSetStatus(client.hProgress, kStatusWorking);
        }
    }
}

// The end of the display, or the PC file's end-of-file mark; false when it could not be written.
bool FinishOutput(TransferClient& client) {
    if (client.receiveToFile == 0) {
        FinishDisplay(client);
    } else if (client.receiveToFile == 1) {
        Host().ProgressSetStatus(client.hProgress, kStatusAllTransferred);
        if (IsTextType(client.receiveFileType) && ReceiveTextFormat(client).endOfFileMark &&
            WriteReceivedData(client, &kEndOfFileMark, 1) == 0) {
            return false;
        }
    }
    return true;
}

// The exchange with the host, from the query to the end of the data; every return leads to the
// clean-up.
void RunReceive(Receive& run) {
    if (!AskForRecords(run) || !TakeFieldList(run) || !OpenOutput(run) || !ReceiveRecords(run)) return;
    if (FinishOutput(run.client)) run.client.transferCompleted = 1;
}

void CleanUp(Receive& run) {
    TransferClient& client = run.client;
    HostServices& host = Host();
    run.plan.reset();
    if (NeedsFieldList(client)) FreeFieldList(client, run.fieldList);
    if (stfReply.returnCode != kReturnEndOfData) EndStfRequests(client);
    if (client.hProgress != 0) host.ProgressSetStatus(client.hProgress, kStatusFinished);
    if (client.hTextDisplay != 0) {
        host.TextDisplayDestroy(client.hTextDisplay);
        client.hTextDisplay = 0;
    }
}

}  // namespace

uint16_t WriteReceivedData(TransferClient& client, const char* data, uint16_t length) {
    HostServices& host = Host();
    if (client.receiveToFile == 0) {
        host.TextDisplayAppend(client.hTextDisplay, data, length);
        return 1;
    }
    if (client.receiveToFile == 1 && host.FileWrite(client.hPcFile, data, length) == 0) {
        host.FileReportError(client.hPcFile);
        return 0;
    }
    return 1;
}

void ReceiveFile(TransferClient& client, uint16_t showProgress) {
    HostServices& host = Host();
    stfReply.returnCode = kReturnEndOfData;
    Receive run{client};
    run.fileOption = static_cast<uint16_t>(host.StateGetNumber(client.hState, VXFR_SETTING_FILE_OPTION));

    // The comma cannot be both the separator and the decimal character of a number.
    const bool commaSeparated = ReceiveTextFormat(client).fieldSeparator == ',';
    if (commaSeparated && client.decimalSeparator == kDecimalComma) {
        ReportMessage(client, kMessageCommaInCommaFile, FramePopup(client));
        return;
    }
    if (client.hPcFile == 0 && CreateReceiveDisplay(client) == 0) {
        CleanUp(run);
        return;
    }

    client.hProgress = 0;
    if (showProgress != 0) {
        client.hProgress = host.ProgressCreate(client.hConnection, kProgressReceive,
                                               client.countRecords == 1 ? 1 : 0, 0);
        if (client.hProgress == 0) {
            ReportMessage(client, kMessageNoMemory, FramePopup(client));
            CleanUp(run);
            return;
        }
        host.ProgressSetPcName(client.hProgress, client.pcFileName);
        host.ProgressSetHostName(client.hProgress, client.hostFileName);
    }
    host.ProgressSetStatus(client.hProgress, kStatusStarting);

    if (host.StateGetNumber(client.hState, VXFR_SETTING_LINK_MODE) == kLinkModeSample) {
        SampleTransfer(client, kSampleReceive);
    } else {
        RunReceive(run);
    }
    CleanUp(run);
}

}  // namespace vxfrpcs
