// The command queue: the pump is where vxfr runs its own work while a transfer yields. The first
// Ctrl-C of a transfer cancels it through PCSCANCELTRANSFER (and closes a display, as closing
// its window would); a display waiting for the user reads its keys here.
#include "interrupt.h"
#include "terminal_host.h"

namespace vxfr {

Handle TerminalHost::CmdQueueOpen(uint16_t, Handle) { return kQueue; }

void TerminalHost::CmdQueuePump(Handle, uint16_t) { RunPendingWork(); }

// A transfer's command text would feed a command history, which a one-shot command has not.
void TerminalHost::CmdQueuePost(Handle, uint16_t, uint16_t, const vxfrpcs::CommandRecord*) {}

void TerminalHost::RunPendingWork() {
    TakeInterrupts();
    for (auto& [handle, display] : displays_)
        if (!display.closed && (display.waiting || display.ended)) ServeDisplay(display);
}

void TerminalHost::BeginCommit() {
    HoldEndingSignals();
    committing_ = true;
    errorsBeforeCommit_ = outcome_.ErrorIds().size();
}

bool TerminalHost::CommitKept() const {
    return committing_ && !outcome_.cancelled && outcome_.ErrorIds().size() == errorsBeforeCommit_;
}

void TerminalHost::TakeInterrupts() {
    int seen = InterruptCount();
    if (seen > interruptsSeen_ && committing_) {
        interruptsSeen_ = seen;
        PrintLine("vxfr: the host is committing the records; too late to cancel");
    } else if (seen > interruptsSeen_) {
        interruptsSeen_ = seen;
        PrintLine("vxfr: cancelling the transfer (Ctrl-C again aborts)");
        if (client_) PCSCANCELTRANSFER(client_);
        for (auto& [handle, display] : displays_) {
            if (display.closed) continue;
            display.closed = true;
            if (display.record.closeNotification)
                display.record.closeNotification(0, display.record.client);
        }
    }
}

}  // namespace vxfr
