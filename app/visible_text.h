// Host data made safe for a terminal: control characters shown as escapes (\x1B, \r, \u009B)
// instead of being written raw, where a terminal would obey them (set the title, clear the
// screen, move the cursor). What reaches a file or a pipe as data is never passed through here.
#pragma once

#include <string>
#include <string_view>

namespace vxfr {

// How the terminal takes the bytes 0x80 to 0x9F: UTF-8 holds the C1 controls as C2 80 to C2 9F;
// a Windows page has printable characters there; any other page (the C locale, ISO 8859) may
// take the bytes themselves as C1 controls.
enum class HighControls { kUtf8, kNone, kBytes };
HighControls HighControlsOfLocale();

// `text` with every C0 control (0x00-0x1F), DEL and the C1 controls of `high` as escapes, as
// message 4418 writes them: \t, \r, \n, else \xHH (a byte) or \u00HH (a UTF-8 character);
// everything else, a backslash too, unchanged. `keepLines`: tab, CR, LF and 0x1A stay, as the
// structure of a text file (no value of a text type holds them).
std::string VisibleText(std::string_view text, HighControls high, bool keepLines = false);

}  // namespace vxfr
