// The state service: settings read from the store, status items, watches on settings, and the
// record of every reported message that decides the exit status and the fate of PC files.
#include <algorithm>
#include <cstring>

#include "terminal_host.h"

namespace vxfr {

std::vector<uint16_t> TransferOutcome::ErrorIds() const {
    std::vector<uint16_t> ids;
    for (uint16_t id : reported)
        if (id != kMessageCancelled) ids.push_back(id);
    return ids;
}

TerminalHost::TerminalHost(Settings& settings, TerminalOptions options)
    : settings_(settings), options_(options) {}

TerminalHost::~TerminalHost() {
    // Whatever a transfer left open is an unfinished file: it never replaces the target.
    for (auto& [handle, file] : files_) FileClose(handle);
    FinishPcFiles(false);
    while (!displays_.empty()) TextDisplayDestroy(displays_.begin()->first);
}

void TerminalHost::BeginTransfer() {
    // A Ctrl-C that came before still counts: the first pump of the transfer cancels it.
    outcome_ = TransferOutcome{};
}

void TerminalHost::ChangeSetting(uint16_t setting, int32_t value) {
    int32_t previous = settings_.Number(setting);
    settings_.SetNumber(setting, value, SettingSource::Option);
    // Copied first: a procedure may add or remove watches.
    std::vector<StateWatch> watches = watches_;
    for (const StateWatch& watch : watches)
        if (watch.setting == setting) watch.proc(kConnection, setting, value, previous);
}

Handle TerminalHost::StateOpen(uint16_t, Handle) { return kState; }

Handle TerminalHost::StateGetWindow(Handle) { return kFrameWindow; }

int32_t TerminalHost::StateGetNumber(Handle, uint16_t setting) { return settings_.Number(setting); }

void TerminalHost::StateGetString(Handle, uint16_t setting, char* buffer, uint16_t size) {
    if (!buffer || size == 0) return;
    std::string text = settings_.Text(setting);
    size_t n = std::min<size_t>(text.size(), size - 1u);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Status items (the library marks each transfer's start in item 15) mean nothing to a terminal.
void TerminalHost::StateAddWatch(Handle, uint16_t setting, vxfrpcs::StateChangeProc proc) {
    watches_.push_back({setting, proc});
}

void TerminalHost::StateRemoveWatch(Handle, uint16_t setting, vxfrpcs::StateChangeProc proc) {
    auto it = std::find_if(watches_.begin(), watches_.end(), [&](const StateWatch& watch) {
        return watch.setting == setting && watch.proc == proc;
    });
    if (it != watches_.end()) watches_.erase(it);
}

uint16_t TerminalHost::StateReportError(Handle, uint16_t messageId) {
    outcome_.reported.push_back(messageId);
    if (messageId == kMessageCancelled) {
        outcome_.cancelled = true;
        return 0;  // the cancel is only recorded; the user asked for it
    }
    return 1;
}

void TerminalHost::StateEndReport(Handle) {}

}  // namespace vxfr
