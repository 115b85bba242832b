// vxfr receive, show and send: one PCSTRANSFERFILE each. The PC files a receive wrote are put in
// place only when the transfer ended without an error report, was not cancelled and did run.
#include "commands.h"

namespace vxfr {
namespace {
constexpr uint16_t kDirectionReceive = 0;
constexpr uint16_t kDirectionSend = 1;
}  // namespace

int RunTransfer(Session& session, const Invocation& invocation) {
    TerminalHost& host = session.Host();
    uint16_t direction = invocation.command == "send" ? kDirectionSend : kDirectionReceive;
    host.BeginTransfer();
    // Always with a dialog: the terminal decides whether it is drawn.
    uint16_t ran = PCSTRANSFERFILE(session.Client(), "", direction, 1, TerminalHost::kFrameWindow);
    int status = session.ExitStatus();
    if (ran == 0 && status == kExitOk) status = kExitError;  // the link did not start
    host.FinishPcFiles(status == kExitOk);
    // Putting a file in place can fail too.
    return status == kExitOk ? session.ExitStatus() : status;
}

}  // namespace vxfr
