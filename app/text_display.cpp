// The scrolling text display on a terminal: rows go to stdout; at a page end the library's
// prompt is shown and a key decides (space or Enter: the next page; q: close, as closing the
// window would). At the end any of these keys closes it. Without a terminal every row is written,
// pages go on by themselves and the display closes at its end.
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "interrupt.h"
#include "terminal_host.h"

namespace vxfr {
namespace {

termios savedKeyboard;
const std::string kEndPrompt = "-- end: q, space or Enter closes --";

}  // namespace

Handle TerminalHost::TextDisplayCreate(const vxfrpcs::TextDisplayCreateRecord* record) {
    if (!record) return 0;
    Handle handle = nextDisplay_++;
    if (nextDisplay_ == 0) nextDisplay_ = 1;
    TextDisplay display;
    display.record = *record;
    display.title = record->title ? record->title : "";
    displays_[handle] = display;
    if (options_.interactive && !keyboardRaw_ && ::tcgetattr(options_.keyboard, &savedKeyboard) == 0) {
        // Keys without Enter and without echo; Ctrl-C still raises SIGINT.
        termios raw = savedKeyboard;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        SetTerminalToRestore(options_.keyboard, &savedKeyboard);
        keyboardRaw_ = ::tcsetattr(options_.keyboard, TCSANOW, &raw) == 0;
    }
    return handle;
}

void TerminalHost::TextDisplayDestroy(Handle handle) {
    if (displays_.erase(handle) == 0) return;
    std::fflush(options_.out);
    if (keyboardRaw_ && displays_.empty()) {
        ::tcsetattr(options_.keyboard, TCSANOW, &savedKeyboard);
        SetTerminalToRestore(options_.keyboard, nullptr);
        keyboardRaw_ = false;
    }
}

// The terminal's own width rules: a row wider than it wraps as the terminal wraps it.
void TerminalHost::TextDisplaySetWidth(Handle, uint16_t, uint16_t) {}

void TerminalHost::TextDisplayAppend(Handle handle, const char* text, int32_t length) {
    auto it = displays_.find(handle);
    if (it == displays_.end() || it->second.closed || !text || length < 0) return;
    ClearProgressLine();
    // Rows may carry the PC line end; the terminal's is '\n'.
    size_t n = static_cast<size_t>(length);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
    // A row is host data: a control character in it would be obeyed by the terminal.
    const std::string row = VisibleText({text, n}, options_.highControls);
    std::fwrite(row.data(), 1, row.size(), options_.out);
    std::fputc('\n', options_.out);
}

void TerminalHost::TextDisplayEnd(Handle handle) {
    auto it = displays_.find(handle);
    if (it == displays_.end()) return;
    it->second.ended = true;
    it->second.waiting = false;
    it->second.promptShown = false;
    std::fflush(options_.out);
}

void TerminalHost::TextDisplayPause(Handle handle, const char* text) {
    auto it = displays_.find(handle);
    if (it == displays_.end()) return;
    TextDisplay& display = it->second;
    // The title back in the prompt line means the page goes on; any other text is a page end.
    display.waiting = text && display.title != text;
    display.promptShown = false;
    if (display.waiting) display.prompt = VisibleText(text, options_.highControls);
}

int TerminalHost::ReadKey(int timeoutMs) {
    pollfd fd{options_.keyboard, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return -1;
    unsigned char key = 0;
    if (::read(options_.keyboard, &key, 1) != 1) return errno == EINTR ? -1 : 'q';
    return key;
}

void TerminalHost::ServeDisplay(TextDisplay& display) {
    if (!options_.interactive) {
        if (display.ended) {
            display.closed = true;
            display.record.closeNotification(0, display.record.client);
        } else {
            display.waiting = false;
            display.record.moreNotification(0, display.record.client);
        }
        return;
    }
    const std::string& prompt = display.ended ? kEndPrompt : display.prompt;
    if (!display.promptShown) {
        std::fprintf(options_.out, "\x1b[7m%s\x1b[0m", prompt.c_str());
        std::fflush(options_.out);
        display.promptShown = true;
    }
    int key = ReadKey(200);
    bool more = key == ' ' || key == '\r' || key == '\n';
    bool close = key == 'q' || key == 'Q' || (display.ended && more);
    if (!more && !close) return;
    std::fputs("\r\x1b[K", options_.out);
    std::fflush(options_.out);
    display.promptShown = false;
    if (close) {
        display.closed = true;
        display.record.closeNotification(0, display.record.client);
    } else {
        display.waiting = false;
        display.record.moreNotification(0, display.record.client);
    }
}

}  // namespace vxfr
