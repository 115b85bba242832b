// The receive driver: dialog, optional record count, options and select requests, field list,
// then one data request per record, converted in place and written to the PC file or the text
// display, and the end request when the data did not run to its end.
#include "receive/receive_driver.h"

#include <cstring>

#include "core/host.h"
#include "core/message_ids.h"
#include "fields/description_file.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fields/pc_encoding.h"
#include "link/link_start.h"
#include "link/progress_status.h"
#include "link/report.h"
#include "link/stf_requests.h"
#include "receive/options_clause.h"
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

// Type 3 lays every record out along the field list, so it needs the list as much as the text
// types do; without it each record would convert to nothing.
bool NeedsFieldList(const TransferClient& client) {
    return IsTextType(client.receiveFileType) || client.receiveFileType == 3 ||
           client.receiveWritesDescription != 0;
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
    uint16_t lineCount = 0;
    uint16_t fileOption = 0;
};

// The exchange with the host, from the query to the end of the data; every return leads to the
// clean-up.
void RunReceive(Receive& run) {
    TransferClient& client = run.client;
    HostServices& host = Host();

    if (BuildQueryText(client, 1, 0) == 0) return;
    if (client.countRecords == 1) {
        host.ProgressSetStatus(client.hProgress, kStatusCounting);
        const uint32_t count = CountQueryRecords(client);
        // A count request that failed was reported already; "no records" would hide why.
        if (count == 0 && stfReply.returnCode != 0) return;
        if (count == 0) {
            host.ProgressHide(client.hProgress);
            host.MessageById(client.hConnection, client.hwndFrame, kMessageNoRecords,
                             kMessageStyle, 1);
            return;
        }
        host.ProgressSetTotal(client.hProgress, static_cast<int32_t>(count), kTotalInRecords);
    }
    host.ProgressSetStatus(client.hProgress, kStatusWorking);
    if (client.cancelRequested) return;
    if (BuildQueryText(client, 0, 1) == 0) return;

    host.ProgressSetStatus(client.hProgress, kStatusOptions);
    BuildOptionsClause(client);
    if (SendRequestText(client) == 0 || client.cancelRequested) return;

    host.ProgressSetStatus(client.hProgress, kStatusRequest);
    BuildSelectStatement(client);
    if (SendRequestText(client) == 0 || client.cancelRequested) return;

    host.ProgressSetStatus(client.hProgress, kStatusFieldDescriptions);
    if (NeedsFieldList(client)) {
        run.fieldList = FetchFieldList(client);
        // A fetch that did not run to its end was cut short by a reported failure; records
        // laid out along a shortened list would be wrong.
        if (stfReply.returnCode != kReturnEndOfData) return;
    }
    if (client.receiveWritesDescription && client.hPcFile != 0) {
        WriteDescriptionFile(client, run.fieldList);
    }
    if (client.cancelRequested) return;

    ShowFileTypeStatus(client.hProgress, client.receiveFileType);
    host.ProgressSetStatus(client.hProgress, kStatusTransferBegins);

    const bool toDisplay = client.receiveToFile == 0;
    if (toDisplay) {
        if (client.hProgress != 0) {
            host.ProgressDestroy(client.hProgress);
            client.hProgress = 0;
        }
        ShowColumnHeading(client, run.fieldList, run.lineCount);
    } else if (client.hPcFile != 0) {
        host.FileSetOption(client.hPcFile, run.fileOption);
        if (host.FileOpen(client.hPcFile) == 0) return;
        host.FileGetName(client.hPcFile, client.pcFileName, sizeof client.pcFileName);
        client.pcFileName[sizeof client.pcFileName - 1] = '\0';
        LowerCaseAscii(client.pcFileName);
        if (WritePcFileStart(client) == 0) return;
        if (IsTextType(client.receiveFileType) && WriteHeaderRow(client, run.fieldList) == 0) return;
    }

    for (int32_t recordNumber = 1;; ++recordNumber) {
        // The buffer may have been replaced while the host ran: take it anew for each record.
        char* buffer = client.transferBuffer;
        SendStfRequest(client, kRequestData, 0, buffer, 0, stfReply, nullptr);
        if (stfReply.returnCode == kReturnEndOfData) break;
        if (CheckStfReply(client, stfReply, 0) == 0) return;
        uint16_t length = stfReply.dataLength;
        // The transfer function cannot place more than the buffer holds; a reply that claims
        // more is refused rather than read past the buffer's end.
        if (length > kTransferBufferSize) {
            ReportMessage(client, kMessageTooLong, client.hwndFrame);
            return;
        }
        if (IsTextType(client.receiveFileType)) {
            if (ConvertRecordToText(client, length, buffer, run.fieldList, recordNumber) == 0) return;
        } else if (client.receiveFileType == 3) {
            if (ConvertRecordToFixedFields(client, length, buffer, run.fieldList, recordNumber) == 0) {
                return;
            }
        }
        if (WriteReceivedData(client, buffer, length) == 0) return;
        client.movedRecords = static_cast<uint32_t>(recordNumber);
        if (toDisplay) {
            if (PageDisplay(client, run.lineCount) != 0) return;
        } else {
            if (client.cancelRequested) return;
            if (client.countRecords == 1) host.ProgressSetDone(client.hProgress, recordNumber);
            host.ProgressSetStatus(client.hProgress, kStatusWorking);
        }
    }

    if (toDisplay) {
        FinishDisplay(client);
    } else if (client.receiveToFile == 1) {
        host.ProgressSetStatus(client.hProgress, kStatusAllTransferred);
        if (IsTextType(client.receiveFileType) && ReceiveTextFormat(client).endOfFileMark &&
            WriteReceivedData(client, &kEndOfFileMark, 1) == 0) {
            return;
        }
    }
    client.transferCompleted = 1;
}

void CleanUp(Receive& run) {
    TransferClient& client = run.client;
    HostServices& host = Host();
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
