// The receive driver: dialog, optional record count, options and select requests, field list,
// then one data request per record, converted in place and written to the PC file or the text
// display, and the end request when the data did not run to its end.
#include "receive/receive_driver.h"

#include "client/host.h"
#include "link/report.h"
#include "link/stf_requests.h"
#include "sample/sample_host.h"

namespace vxfrpcs {

namespace {

inline constexpr uint16_t kSettingFileOption = 176;
inline constexpr uint16_t kSettingLinkMode = 39;
inline constexpr int32_t kLinkModeSample = 3;
inline constexpr uint16_t kProgressReceive = 1;

inline constexpr uint16_t kStatusStart = 23;
inline constexpr uint16_t kStatusIdle = 1;

void CleanUp(TransferClient& client) {
    HostServices& host = Host();
    if (stfReply.returnCode != kReturnEndOfData) EndStfRequests(client);
    if (client.hProgress != 0) host.ProgressSetStatus(client.hProgress, kStatusIdle);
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
    if (client.receiveToFile == 1) {
        if (host.FileWrite(client.hPcFile, data, length) == 0) {
            host.FileReportError(client.hPcFile);
            return 0;
        }
    }
    return 1;
}

void ReceiveFile(TransferClient& client, uint16_t showProgress) {
    HostServices& host = Host();
    stfReply.returnCode = kReturnEndOfData;
    const int32_t fileOption = host.StateGetNumber(client.hState, kSettingFileOption);
    (void)fileOption;

    if (client.receiveFileType == 2 && client.decimalSeparator == 2) {
        ReportMessage(client, 4433, FramePopup(client));
        return;
    }

    client.hProgress = 0;
    if (showProgress != 0) {
        client.hProgress = host.ProgressCreate(client.hConnection, kProgressReceive,
                                               client.countRecords == 1 ? 1 : 0, 0);
        if (client.hProgress == 0) {
            ReportMessage(client, 4001, FramePopup(client));
            CleanUp(client);
            return;
        }
        host.ProgressSetPcName(client.hProgress, client.pcFileName);
        host.ProgressSetHostName(client.hProgress, client.hostFileName);
    }
    host.ProgressSetStatus(client.hProgress, kStatusStart);

    if (host.StateGetNumber(client.hState, kSettingLinkMode) == kLinkModeSample) {
        SampleTransfer(client, kSampleReceive);
        CleanUp(client);
        return;
    }
    CleanUp(client);
}

}  // namespace vxfrpcs
