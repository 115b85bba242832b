// Texts and messages: every message is one line "vxfr: TEXT [ID]" on stderr; a question
// (style 40) is asked on the terminal, answered yes by --yes, and no when nobody can answer.
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "terminal_host.h"

namespace vxfr {
namespace {

constexpr uint16_t kStyleQuestion = 40;
constexpr uint16_t kAnswerYes = 10;
constexpr uint16_t kAnswerNo = 0;
constexpr uint16_t kAnswerOk = 1;

// A null pointer becomes an empty text, since a std::string must not be built from null.
std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

// Copies what fits beside the ending zero and returns the length without it: a 10-character text
// in a buffer of 8 gives 7 characters and the answer 7. An id without a text leaves an empty
// string and answers 0.
uint16_t TerminalHost::StringLoad(uint16_t textId, char* buffer, uint16_t size) {
    if (!buffer || size == 0) return 0;
    const char* text = CatalogText(textId);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    size_t n = std::min<size_t>(std::strlen(text), size - 1u);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<uint16_t>(n);
}

// Messages carry host texts and values: one line each, their controls shown, never obeyed.
void TerminalHost::PrintLine(const std::string& line) {
    ClearProgressLine();
    std::fprintf(options_.err, "%s\n", VisibleText(line, options_.highControls).c_str());
    std::fflush(options_.err);
}

// --yes is looked at before the terminal, so it decides interactive runs too. An answer given
// without asking is printed behind its question, so the output shows what was decided.
bool TerminalHost::AskYesNo(const std::string& question) {
    if (options_.assumeYes) {
        PrintLine(question + " yes (--yes)");
        return true;
    }
    if (!options_.interactive) {
        PrintLine(question + " no (no terminal to ask; --yes answers yes)");
        return false;
    }
    ClearProgressLine();
    std::fprintf(options_.err, "%s [y/N] ", VisibleText(question, options_.highControls).c_str());
    std::fflush(options_.err);
    // Reading single bytes straight from the descriptor takes nothing past the newline. End of
    // input or a read error ends the answer too, and what came before it is still judged.
    std::string answer;
    char c = 0;
    while (::read(options_.keyboard, &c, 1) == 1 && c != '\n') answer += c;
    // Only these four spellings agree; "Yes" and an empty answer count as no.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

// The four MessageById forms below fill in their arguments and end here. A no is also counted in
// outcome_.declined, whether typed or given for want of a terminal.
uint16_t TerminalHost::ShowMessage(uint16_t messageId, uint16_t style, const MessageArgs& args) {
    std::string line = FormatMessageLine(messageId, args);
    if (options_.refusedLines != nullptr) KeepRefusal(messageId, args);
    if (style == kStyleQuestion) {
        if (AskYesNo(line)) return kAnswerYes;
        ++outcome_.declined;
        return kAnswerNo;
    }
    PrintLine(line);
    return kAnswerOk;
}

// A refused line is reported as its field's refusal (which names the line) or the host's (which
// names the record), then as the line passed over; the error file keeps the refusal.
void TerminalHost::KeepRefusal(uint16_t messageId, const MessageArgs& args) {
    if (std::find(std::begin(kRefusalsNamingTheLine), std::end(kRefusalsNamingTheLine), messageId) !=
        std::end(kRefusalsNamingTheLine)) {
        // RenderMessage leaves out the "vxfr:" and the id that the stderr line carries. A later
        // refusal replaces one not yet written.
        lastRefusal_ = RenderMessage(messageId, args);
        refusalNamesLine_ = true;
    } else if (messageId == kMessageReplyCodeText) {
        lastRefusal_ = RenderMessage(messageId, args);
        refusalNamesLine_ = false;
    } else if (messageId == kMessageLineRefused) {
        std::string line = RenderMessage(messageId, args);
        if (!lastRefusal_.empty()) line = refusalNamesLine_ ? lastRefusal_ : "line " + args.text + ": " + lastRefusal_;
        std::fprintf(options_.refusedLines, "%s\n", line.c_str());
        // Otherwise a later refused line without a reason of its own would be written with this
        // one.
        lastRefusal_.clear();
    }
}

// Covers a refusal that no kMessageLineRefused followed; clearing it makes a second call write
// nothing.
void TerminalHost::WriteLastRefusal() {
    if (options_.refusedLines == nullptr || lastRefusal_.empty()) return;
    std::fprintf(options_.refusedLines, "%s\n", lastRefusal_.c_str());
    lastRefusal_.clear();
}

void TerminalHost::ReportHeldSignal(int signal) {
    if (signal == 0) return;
    PrintLine("vxfr: signal " + std::to_string(signal) +
              " came while the host committed the send; the records are kept and the send is "
              "complete (do not send it again)");
}

// A cancelled transfer gets its message whatever the arguments say. The count needs a clean end
// and either stderr on a terminal or forced progress.
void TerminalHost::ReportTransferEnd(bool clean, bool sent, int64_t records) {
    if (outcome_.cancelled) {
        PrintLine(FormatMessageLine(kMessageCancelled, {}));
        return;
    }
    if (!clean || !(options_.stderrIsTerminal || options_.forceProgress)) return;
    PrintLine("vxfr: " + std::to_string(records) + (records == 1 ? " record " : " records ") +
              (sent ? "sent" : "received"));
}

uint16_t TerminalHost::MessageById(Handle, Handle, uint16_t messageId, uint16_t style, uint16_t) {
    return ShowMessage(messageId, style, {});
}

uint16_t TerminalHost::MessageByIdText(Handle, Handle, uint16_t messageId, uint16_t style,
                                       uint16_t, const char* text) {
    MessageArgs args;
    args.text = Text(text);
    return ShowMessage(messageId, style, args);
}

uint16_t TerminalHost::MessageByIdCodeText(Handle, Handle, uint16_t messageId, uint16_t style,
                                           uint16_t, int32_t code, const char* codeText,
                                           const char* hostText) {
    MessageArgs args;
    args.code = code;
    args.codeText = Text(codeText);
    args.hostText = Text(hostText);
    // The hint is advice for a send, so a receive leaves it empty.
    if (options_.sending) args.hint = SendHint(code);
    return ShowMessage(messageId, style, args);
}

uint16_t TerminalHost::MessageByIdCodeName(Handle, Handle, uint16_t messageId, uint16_t style,
                                           uint16_t, const char* contextText, int32_t code,
                                           const char* codeText) {
    MessageArgs args;
    args.context = Text(contextText);
    args.code = code;
    args.codeText = Text(codeText);
    return ShowMessage(messageId, style, args);
}

}  // namespace vxfr
