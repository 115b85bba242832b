// vxfr receive, show and send: one PCSTRANSFERFILE each. The PC files a receive wrote are put in
// place only when the transfer ended without an error report, was not cancelled and did run.
#include "commands.h"
#include "interrupt.h"
#include "record_count.h"
#include "table_output.h"

namespace vxfr {
namespace {
constexpr uint16_t kDirectionReceive = 0;
constexpr uint16_t kDirectionSend = 1;
}  // namespace

int RunTransfer(Session& session, const Invocation& invocation) {
    TerminalHost& host = session.Host();
    uint16_t direction = invocation.command == "send" ? kDirectionSend : kDirectionReceive;
    host.BeginTransfer();
    ResetRecordCount();
    // Always with a dialog: the terminal decides whether it is drawn.
    uint16_t ran = PCSTRANSFERFILE(session.Client(), "", direction, 1, TerminalHost::kFrameWindow);
    // A commit that failed rolled the send back: a signal that came meanwhile may end vxfr now.
    if (HoldingEndingSignals() && !host.CommitKept()) ReleaseEndingSignals();
    int status = session.ExitStatus();
    if (ran == 0 && status == kExitOk) status = kExitError;  // the link did not start
    if (!invocation.outputType.empty() && direction == kDirectionReceive) {
        // The library's text and description are read into the output, never put in place.
        std::string error;
        if (status == kExitOk &&
            !WriteTableOutput(invocation, session.TransferSettings(),
                              host.PendingTemporary(ReceivedTextName(invocation)),
                              host.PendingTemporary(ReceivedDescriptionName(invocation)), error)) {
            bool cancelled = error == kOutputCancelled;
            if (cancelled) host.MarkCancelled();
            else host.ReportFailure(error);
            status = cancelled ? kExitCancelled : kExitError;
        }
        host.FinishPcFiles(false);
    }
    host.FinishPcFiles(status == kExitOk);
    // Putting a file in place can fail too.
    if (status == kExitOk) status = session.ExitStatus();
    // The sample host moves no records through the transfer function: it has no count to give.
    bool counted = session.TransferSettings().Number(kLinkMode) != kLinkModeSample;
    bool sent = direction == kDirectionSend;
    host.ReportTransferEnd(status == kExitOk && counted, sent,
                           sent ? RecordsSent() : RecordsReceived());
    return status;
}

}  // namespace vxfr
