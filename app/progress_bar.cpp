// The transfer progress dialog as one line on stderr: status, done of total, rate and time left.
// On a terminal the line is redrawn in place; without one it is drawn only with --progress, as
// plain lines at each change of status and about once a second. It also runs the pending work,
// since a transfer yields through it while a dialog exists.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

#include "record_count.h"
#include "terminal_host.h"

namespace vxfr {
namespace {

// Stores what the library reports about a transfer and draws it as a line of text. ProgressCreate
// makes a dialog under a handle; later calls look it up with FindDialog, leave unknown handles
// alone, and draw through DrawProgress, which limits the rate and has FormatProgressLine build the
// text. They share progressOnLine_, true while an unfinished line stands on the terminal that must
// still be erased or ended. ProgressSetStatus also starts the commit of a send and runs pending
// work.
constexpr uint16_t kStatusWorking = 16;
constexpr uint16_t kStatusTransferBegins = 0;
constexpr uint16_t kStatusFinished = 1;
constexpr uint16_t kStatusCancelled = 2;
constexpr uint16_t kStatusAllTransferred = 4;
constexpr uint16_t kDialogReceive = 1;  // host to PC
constexpr uint16_t kUnitBytes = 2;

// 9999 stays 9999, 12345 becomes 12.3k and 2500000 becomes 2.5M.
std::string Amount(double value) {
    char buffer[32];
    if (value >= 1e6) std::snprintf(buffer, sizeof buffer, "%.1fM", value / 1e6);
    else if (value >= 1e4) std::snprintf(buffer, sizeof buffer, "%.1fk", value / 1e3);
    else std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

// Rounds before splitting, so 59.6 seconds gives 1:00 and not 0:60; 3725 gives 1:02:05.
std::string Duration(double seconds) {
    long total = std::lround(seconds);
    char buffer[32];
    if (total >= 3600) std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else std::snprintf(buffer, sizeof buffer, "%ld:%02ld", total / 60, total % 60);
    return buffer;
}

// A reported width of 20 or less, 0 included, is not used; 80 stands in, as it does when the call
// fails.
size_t TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
    return 80;
}

}  // namespace

const char* ProgressStatusText(uint16_t status) {
    switch (status) {
    case 0: return "transferring";
    case 1: return "finished";
    case 2: return "cancelled";
    case 4: return "all data transferred";
    case 23: return "starting";
    case 24: return "counting rows";
    case 25: return "fetching field descriptions";
    case 26: return "sending options";
    case 27: return "sending the request";
    case 28: return "fetching field descriptions";
    case 29: return "converting fixed text";
    case 30: return "converting binary records";
    case 31: return "converting host records";
    case 32: return "converting comma-separated text";
    case 33: return "converting tab-separated text";
    case 34: return "converting quoted comma-separated text";
    default: return "working";
    }
}

// With 2500 of 10000 records done after 5 seconds, the figures read 25%, 2500/10.0k records, 500/s
// and 0:15 left. The rate is the average over the whole elapsed time. A total of 0 leaves out the
// percentage and the time left.
std::string FormatProgressLine(const ProgressDialog& dialog, double elapsedSeconds, size_t width) {
    std::string line = dialog.waitingForHost ? "waiting for the host file" : ProgressStatusText(dialog.status);
    const char* unit = dialog.unit == kUnitBytes ? "bytes" : "records";
    if (dialog.total > 0) {
        // done can pass total, as when DrawProgress puts in a higher record count, so the share is
        // held at 100%.
        double fraction = std::min(1.0, std::max(0.0, double(dialog.done) / double(dialog.total)));
        char percent[16];
        std::snprintf(percent, sizeof percent, " %3.0f%%", fraction * 100.0);
        line += std::string(percent) + " " + Amount(dialog.done) + "/" + Amount(dialog.total) +
                " " + unit;
    } else if (dialog.done > 0) {
        line += " " + Amount(dialog.done) + " " + unit;
    }
    // Waiting half a second avoids dividing by almost nothing, which would give a wild first rate.
    if (elapsedSeconds > 0.5 && dialog.done > 0) {
        double rate = dialog.done / elapsedSeconds;
        line += "  " + Amount(rate) + "/s";
        // A transfer that ends or was cancelled has nothing left to wait for.
        bool going = dialog.status != kStatusCancelled && dialog.status != kStatusFinished;
        if (going && dialog.total > dialog.done && rate > 0)
            line += "  " + Duration((dialog.total - dialog.done) / rate) + " left";
    }
    std::string names = dialog.direction == 1 ? dialog.hostName + " -> " + dialog.pcName
                                              : dialog.pcName + " -> " + dialog.hostName;
    // The arrow with its blanks is 4 characters, so a longer text means that at least one name is
    // set.
    if (names.size() > 4) line = names + "  " + line;
    // Cutting at the end keeps the names and gives up the time left first.
    if (line.size() > width) line.resize(width);
    return line;
}

ProgressDialog* TerminalHost::FindDialog(Handle dialog) {
    auto it = dialogs_.find(dialog);
    return dialog == 0 || it == dialogs_.end() ? nullptr : &it->second;
}

void TerminalHost::ClearProgressLine() {
    if (!progressOnLine_) return;
    std::fputs("\r\x1b[K", options_.err);
    progressOnLine_ = false;
}

void TerminalHost::DrawProgress(ProgressDialog& dialog, bool force) {
    // While rows are shown on the screen they are the progress; a bar would cut into them.
    if (dialog.hidden || !displays_.empty() || !(options_.stderrIsTerminal || options_.forceProgress))
        return;
    auto now = std::chrono::steady_clock::now();
    auto interval = options_.stderrIsTerminal ? std::chrono::milliseconds(100)
                                              : std::chrono::milliseconds(1000);
    // force skips just this time check, not the conditions above. A draw dropped here is not made
    // up for; the stored values appear with the next one.
    if (!force && dialog.drawn && now - dialog.lastDrawn < interval) return;
    dialog.lastDrawn = now;
    dialog.drawn = true;
    double elapsed = std::chrono::duration<double>(now - dialog.started).count();
    // The library counts a receive's records only when it counted the rows first; vxfr counts
    // every record the host hands out, so a receive always shows how far it got.
    ProgressDialog shown = dialog;
    // The count is capped at INT32_MAX before the narrowing cast, which could otherwise give a
    // wrong number. The change goes to the copy, so the dialog keeps the library's figure.
    if (dialog.direction == kDialogReceive && dialog.unit != kUnitBytes)
        shown.done = std::max<int32_t>(dialog.done, static_cast<int32_t>(std::min<int64_t>(RecordsReceived(), INT32_MAX)));
    if (outcome_.cancelled && dialog.status != kStatusFinished) shown.status = kStatusCancelled;
    // One column stays free, since a line that wraps could not be redrawn by going back to the
    // start of its last row.
    std::string line = FormatProgressLine(shown, elapsed, TerminalWidth() - 1);
    if (options_.stderrIsTerminal) {
        // The erase after the text removes what a longer earlier line left behind.
        std::fprintf(options_.err, "\r%s\x1b[K", line.c_str());
        progressOnLine_ = true;
    } else {
        std::fprintf(options_.err, "vxfr: %s\n", line.c_str());
    }
    std::fflush(options_.err);
}

Handle TerminalHost::ProgressCreate(Handle, uint16_t direction, uint16_t, uint16_t) {
    Handle handle = nextDialog_++;
    // FindDialog takes handle 0 as no dialog, so the counter skips it when it wraps.
    if (nextDialog_ == 0) nextDialog_ = 1;
    ProgressDialog dialog;
    dialog.direction = direction;
    dialog.started = std::chrono::steady_clock::now();
    dialogs_[handle] = dialog;
    return handle;
}

void TerminalHost::ShowHostWaiting(bool waiting) {
    for (auto& [handle, dialog] : dialogs_) {
        dialog.waitingForHost = waiting;
        DrawProgress(dialog, true);
    }
}

void TerminalHost::ProgressSetStatus(Handle handle, uint16_t status) {
    if (ProgressDialog* dialog = FindDialog(handle)) {
        if (status == kStatusTransferBegins) linesBegan_ = true;
        if (status == kStatusAllTransferred && dialog->direction != kDialogReceive) BeginCommit();
        // Working is not stored: the line keeps the last other status and is redrawn only if it is
        // due.
        if (status != kStatusWorking) {
            // The library ends a cancelled transfer as any other; the line says what happened.
            if (status == kStatusFinished && outcome_.cancelled) status = kStatusCancelled;
            // Compared after a finish may have become cancelled, so a line that already says
            // cancelled is not forced out again.
            bool changed = status != dialog->status;
            dialog->status = status;
            DrawProgress(*dialog, changed);
            // The newline leaves the final line standing, and clearing the flag keeps
            // ProgressDestroy from erasing it.
            if ((status == kStatusFinished || status == kStatusCancelled) && progressOnLine_) {
                std::fputc('\n', options_.err);
                progressOnLine_ = false;
            }
        } else {
            DrawProgress(*dialog, false);
        }
    }
    // Runs for an unknown handle too, so pending work does not depend on a dialog being found.
    RunPendingWork();
}

void TerminalHost::ProgressDestroy(Handle handle) {
    if (FindDialog(handle)) {
        ClearProgressLine();
        dialogs_.erase(handle);
    }
}

void TerminalHost::ProgressSetPcName(Handle handle, const char* text) {
    if (ProgressDialog* dialog = FindDialog(handle)) dialog->pcName = text ? text : "";
}

void TerminalHost::ProgressSetHostName(Handle handle, const char* text) {
    if (ProgressDialog* dialog = FindDialog(handle)) dialog->hostName = text ? text : "";
}

void TerminalHost::ProgressSetTotal(Handle handle, int32_t total, uint16_t unit) {
    if (ProgressDialog* dialog = FindDialog(handle)) {
        dialog->total = total;
        dialog->unit = unit;
        DrawProgress(*dialog, false);
    }
}

void TerminalHost::ProgressSetDone(Handle handle, int32_t amount) {
    if (ProgressDialog* dialog = FindDialog(handle)) {
        dialog->done = amount;
        DrawProgress(*dialog, false);
    }
}

// Values set while hidden are still stored, so ProgressShow can draw the current state at once.
void TerminalHost::ProgressHide(Handle handle) {
    if (ProgressDialog* dialog = FindDialog(handle)) {
        dialog->hidden = true;
        ClearProgressLine();
    }
}

void TerminalHost::ProgressShow(Handle handle) {
    if (ProgressDialog* dialog = FindDialog(handle)) {
        dialog->hidden = false;
        DrawProgress(*dialog, true);
    }
}

}  // namespace vxfr
