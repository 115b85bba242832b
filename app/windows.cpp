// vxfr's windows: the connection's frame window is the terminal itself, it has no pop-ups, and a
// message box is a line on stderr. The library's one message box is the untranslatable-characters
// warning: the data it stands for is not exact, so it counts against the transfer.
#include "terminal_host.h"

namespace vxfr {
namespace {
constexpr int16_t kIdOk = 1;
}

bool TerminalHost::IsWindow(Handle window) { return window == kFrameWindow; }


int16_t TerminalHost::MessageBox(Handle, const char* text, const char*, uint16_t) {
    // The caption names the program, which every vxfr line already does.
    ++outcome_.warnings;
    PrintLine(std::string("vxfr: warning: ") + (text ? text : ""));
    return kIdOk;
}

}  // namespace vxfr
