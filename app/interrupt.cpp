// The signal handlers and the little they may touch: async-signal-safe calls on fixed storage only.
#include "interrupt.h"

#include <csignal>
#include <initializer_list>
#include <cstring>
#include <unistd.h>

namespace vxfr {
namespace {

constexpr int kSlots = 8;
constexpr size_t kPathSize = 4096;

volatile sig_atomic_t interrupts = 0;
char trackedPaths[kSlots][kPathSize];
volatile sig_atomic_t slotUsed[kSlots];
termios savedMode;
volatile sig_atomic_t restoreFd = -1;
// While a send commits, an ending signal waits: ending there would leave an exit status that
// cannot say whether the records were kept.
volatile sig_atomic_t holding = 0;
volatile sig_atomic_t heldSignal = 0;

void RemoveTemporaryFiles() {
    for (int i = 0; i < kSlots; ++i)
        if (slotUsed[i]) ::unlink(trackedPaths[i]);
    if (restoreFd >= 0) ::tcsetattr(restoreFd, TCSANOW, &savedMode);
}

// Any other signal that ends vxfr: what a receive wrote so far goes, the old PC file stays, and
// the signal then ends the process as it would have (a send's open transaction rolls back).
void OnEndingSignal(int signal) {
    if (holding) {
        heldSignal = signal;
        return;
    }
    RemoveTemporaryFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void OnInterrupt(int) {
    interrupts = interrupts + 1;
    if (interrupts < 2 || holding) return;
    RemoveTemporaryFiles();
    static const char kLine[] = "\nvxfr: aborted\n";
    ssize_t ignored = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    (void)ignored;
    ::_exit(130);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read waiting for a key returns at once
    sigaction(SIGINT, &action, nullptr);
    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    sigfillset(&ending.sa_mask);  // nothing else runs while the files go
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(signal, &ending, nullptr);
}

int InterruptCount() { return interrupts; }

void HoldEndingSignals() { holding = 1; }

bool HoldingEndingSignals() { return holding != 0; }

int HeldSignal() { return heldSignal; }

void ReleaseEndingSignals() {
    holding = 0;
    if (int signal = heldSignal; signal != 0) OnEndingSignal(signal);
}

void TrackTemporaryFile(const char* path) {
    size_t length = std::strlen(path);
    if (length >= kPathSize) return;
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i]) continue;
        std::memcpy(trackedPaths[i], path, length + 1);
        slotUsed[i] = 1;
        return;
    }
}

void UntrackTemporaryFile(const char* path) {
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i] && std::strcmp(trackedPaths[i], path) == 0) {
            slotUsed[i] = 0;
            return;
        }
    }
}

void SetTerminalToRestore(int fd, const termios* mode) {
    if (!mode) {
        restoreFd = -1;
        return;
    }
    savedMode = *mode;
    restoreFd = fd;
}

}  // namespace vxfr
