// Signals while vxfr runs. The Ctrl-C handler only counts: the command queue pump turns the first
// one into a cancel of the running transfer. The second aborts at once, removing the temporary
// files of unfinished receives and restoring the terminal, with exit status 130. SIGTERM, SIGHUP,
// SIGQUIT and SIGPIPE remove the same files and then end vxfr as the signal would. While a send
// commits, both wait: once its records are kept vxfr ends as the send ended, not as the signal.
#pragma once

#include <termios.h>

namespace vxfr {

// Installs the handlers of every signal above.
void InstallInterruptHandler();
// SIGINTs seen since the handler was installed.
int InterruptCount();

// From the commit of a send on: an ending signal or an aborting Ctrl-C is only kept.
void HoldEndingSignals();
bool HoldingEndingSignals();
// The signal kept since, or 0.
int HeldSignal();
// The commit failed: a kept signal now ends vxfr as it would have (the send rolled back).
void ReleaseEndingSignals();

// Temporary files that an abort removes; a few slots of fixed size, since the handler may
// touch nothing else. A path that does not fit is not tracked.
void TrackTemporaryFile(const char* path);
void UntrackTemporaryFile(const char* path);

// The terminal mode an abort restores (set while the keyboard is in raw mode), or none.
void SetTerminalToRestore(int fd, const termios* mode);

}  // namespace vxfr
