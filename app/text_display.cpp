// The scrolling text display on a terminal: pages as high as the screen, the column heading on
// each, rows cut at the screen's width (left and right arrows move sideways), the screen's size
// followed as it changes; the library's pauses only say when its rows are there. A key decides
// at each page (space or Enter: the next page; q: close, as closing the window would); at the end
// any of these keys closes it. Without a terminal every row is written, pages go on by
// themselves and the display closes at its end.
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "interrupt.h"
#include "terminal_host.h"

namespace vxfr {
namespace {

termios savedKeyboard;
const std::string kEndPrompt = "-- end: q, space or Enter closes --";
const std::string kMorePrompt = "-- more: space or Enter, q closes --";
constexpr int kKeyRight = 0x100, kKeyLeft = 0x101;

ScreenSize TerminalSize(FILE* out) {
    winsize size{};
    ScreenSize screen;
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        screen.rows = size.ws_row;
        screen.columns = size.ws_col;
    }
    return screen;
}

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
    std::string row = VisibleText({text, n}, options_.highControls);
    if (options_.interactive) {
        it->second.pager.Add(std::move(row));
        return;
    }
    std::fwrite(row.data(), 1, row.size(), options_.out);
    std::fputc('\n', options_.out);
}

void TerminalHost::TextDisplayEnd(Handle handle) {
    auto it = displays_.find(handle);
    if (it == displays_.end()) return;
    it->second.ended = true;
    it->second.waiting = false;
    it->second.promptShown = false;
    it->second.pager.End();
    it->second.pageShown = false;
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
    if (key != 0x1b) return key;
    // The arrows come as ESC [ C and ESC [ D (or ESC O C / D); a lone ESC is no key.
    unsigned char sequence[2] = {};
    for (unsigned char& next : sequence) {
        if (::poll(&fd, 1, 50) <= 0 || ::read(options_.keyboard, &next, 1) != 1) return -1;
    }
    if (sequence[0] != '[' && sequence[0] != 'O') return -1;
    return sequence[1] == 'C' ? kKeyRight : sequence[1] == 'D' ? kKeyLeft : -1;
}

void TerminalHost::CloseDisplay(TextDisplay& display) {
    std::fputs("\r\x1b[K", options_.out);
    std::fflush(options_.out);
    display.closed = true;
    display.record.closeNotification(0, display.record.client);
}

void TerminalHost::DrawPage(TextDisplay& display) {
    bool last = display.ended && !display.pager.MoreAfterPage(display.screen);
    const std::string& prompt = last ? kEndPrompt : display.prompt.empty() ? kMorePrompt : display.prompt;
    std::string screen = display.pager.Render(display.screen, prompt);
    std::fwrite(screen.data(), 1, screen.size(), options_.out);
    std::fflush(options_.out);
    display.pageShown = true;
}

void TerminalHost::ServePage(TextDisplay& display) {
    ScreenSize screen = TerminalSize(options_.out);
    if (!display.pageShown) {
        display.screen = screen;
        if (!display.pager.PageReady(screen, display.ended)) {
            // Not a screen's worth yet: the library's page end asks for nobody's key.
            if (display.waiting) {
                display.waiting = false;
                display.record.moreNotification(0, display.record.client);
            }
            return;
        }
        DrawPage(display);
    } else if (screen != display.screen) {
        display.screen = screen;
        DrawPage(display);
    }
    int key = ReadKey(200);
    if (key == kKeyRight || key == kKeyLeft || key == 'l' || key == 'h') {
        display.pager.Scroll(key == kKeyRight || key == 'l' ? 1 : -1, display.screen);
        DrawPage(display);
    } else if (key == 'q' || key == 'Q') {
        CloseDisplay(display);
    } else if (key == ' ' || key == '\r' || key == '\n') {
        if (display.ended && !display.pager.MoreAfterPage(display.screen)) {
            CloseDisplay(display);
            return;
        }
        display.pager.NextPage(display.screen);
        display.pageShown = false;
    }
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
    ServePage(display);
}

}  // namespace vxfr
