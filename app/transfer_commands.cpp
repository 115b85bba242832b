// vxfr receive, show and send: one PCSTRANSFERFILE each. The PC files a receive wrote are put in
// place only when the transfer ended without an error report, was not cancelled and did run.
#include "commands.h"
#include "interrupt.h"
#include "message_catalog.h"
#include "raw_records.h"
#include "record_count.h"
#include "table_output.h"
#include "core/message_ids.h"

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
    if (status == kExitOk && direction == kDirectionReceive && UsesRawFraming(invocation, session.TransferSettings())) {
        std::string error;
        if (!FrameReceivedRecords(host.PendingTemporary(invocation.pcFile), session.TransferSettings(), RecordsReceived(), error)) {
            host.ReportFailure(error);
            status = kExitError;
        }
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

namespace vxfr {

int RunRawSend(Session& session, const Invocation& invocation, Settings& settings, const HostSystemEntry& system) {
    RawSendPlan plan;
    if (int status = PlanRawSend(invocation, settings, system, plan)) return status;
    int status = kExitOk;
    // Each host file's records in one send of their own; the checks above left nothing to refuse
    // but what the host itself refuses.
    for (const RawSendPart& part : plan.parts) {
        if (part.records == 0) continue;
        settings.SetText(kPcFileName, part.pcFile, SettingSource::Command);
        settings.SetText(kHostFileName, part.hostFile, SettingSource::Command);
        status = RunTransfer(session, invocation);
        if (status != kExitOk) break;
    }
    RemoveRawSendParts(plan);
    if (status == kExitOk && plan.blanksTakenAsZero != 0) {
        MessageArgs args;
        args.text = std::to_string(plan.blanksTakenAsZero);
        std::fprintf(stderr, "%s\n", FormatMessageLine(vxfrpcs::kMessageBlanksZeroed, args).c_str());
    }
    return status;
}

}  // namespace vxfr
