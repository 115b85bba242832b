// The send driver: dialog, replace statement, options clause, field descriptions, then the PC
// file cut into lines or records, each sent as one host record, and the end request.
#include "send/send_driver.h"

#include "client/host.h"
#include "link/report.h"
#include "sample/sample_host.h"

namespace vxfrpcs {

namespace {

inline constexpr uint16_t kSettingLinkMode = 39;
inline constexpr uint16_t kLinkModeSample = 3;
inline constexpr uint16_t kProgressSend = 0;

}  // namespace

void SendFile(TransferClient& client, uint16_t showProgress) {
    HostServices& host = Host();
    client.hProgress = 0;
    if (showProgress != 0) {
        client.hProgress = host.ProgressCreate(client.hConnection, kProgressSend, 1, 0);
        if (client.hProgress == 0) {
            ReportMessage(client, 4001, FramePopup(client));
            return;
        }
        host.ProgressSetPcName(client.hProgress, client.pcFileName);
        host.ProgressSetHostName(client.hProgress, client.hostFileName);
    }
    if (host.StateGetNumber(client.hState, kSettingLinkMode) == kLinkModeSample) {
        SampleTransfer(client, kSampleSend);
        return;
    }
}

}  // namespace vxfrpcs
