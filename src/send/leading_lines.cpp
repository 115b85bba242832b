// Skipped lines and the header line of a send.
#include "send/leading_lines.h"

#include <cstdio>
#include <string>

#include "core/host.h"
#include "core/message_ids.h"
#include "fields/pc_encoding.h"
#include "fields/text_format.h"
#include "link/report.h"

namespace vxfrpcs {
namespace {

// One line up to its LF, without CR LF; false at the end of the file before any byte, or after a
// read error (reported by the file service), or when the line does not fit the transfer buffer.
enum class LineRead { Line, End, Failed };

LineRead ReadLine(TransferClient& client, std::string* line) {
    HostServices& host = Host();
    bool any = false;
    for (;;) {
        char c = 0;
        int16_t n = host.FileRead(client.hPcFile, &c, 1);
        if (n < 0) {
            host.FileReportError(client.hPcFile);
            return LineRead::Failed;
        }
        if (n == 0 || c == '\x1a') {
            if (!any) return LineRead::End;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (line != nullptr) {
            if (line->size() >= kTransferBufferSize) {
                ReportMessage(client, kMessageTooLong, client.hwndFrame);
                return LineRead::Failed;
            }
            *line += c;
        }
    }
    if (line != nullptr && !line->empty() && line->back() == '\r') line->pop_back();
    ++client.leadingLines;
    return LineRead::Line;
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '#' || c == '@';
}

void RefuseName(TransferClient& client, size_t column, const std::string& name) {
    char text[96];
    std::snprintf(text, sizeof text, "column %zu (\"%.60s\")", column, name.c_str());
    ReportMessageText(client, kMessageHeaderName, client.hwndFrame, text);
}

// The header's names, each a host field name (unquoted, blanks around it dropped), joined by ','.
bool SplitHeader(TransferClient& client, const std::string& line, std::string& names) {
    const TextFormat form = SendTextFormat(client);
    const char separator = form.fieldSeparator != 0 ? form.fieldSeparator : ',';
    size_t at = 0;
    size_t column = 1;
    for (;; ++column) {
        std::string name;
        while (at < line.size() && line[at] == ' ') ++at;
        if (form.quote != 0 && at < line.size() && line[at] == form.quote) {
            for (++at; at < line.size(); ++at) {
                if (line[at] == form.quote) {
                    if (at + 1 < line.size() && line[at + 1] == form.quote) ++at;
                    else break;
                }
                name += line[at];
            }
            if (at < line.size()) ++at;  // the closing quote
        }
        while (at < line.size() && line[at] != separator) name += line[at++];
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // Names enter the replace statement: only what a host name is made of may go there.
        bool valid = !name.empty() && name.size() <= 10 && !(name[0] >= '0' && name[0] <= '9');
        for (char c : name) valid = valid && IsNameCharacter(c);
        if (!valid) {
            RefuseName(client, column, name);
            return false;
        }
        if (!names.empty()) names += ',';
        names += name;
        if (at >= line.size()) return true;
        ++at;  // the separator
    }
}

}  // namespace

uint16_t ReadLeadingLines(TransferClient& client, char* names, uint16_t size) {
    names[0] = '\0';
    for (uint16_t i = 0; i < client.skipLines; ++i) {
        LineRead read = ReadLine(client, nullptr);
        if (read == LineRead::Failed) return 0;
        if (read == LineRead::End) return 1;
    }
    // Fixed text, binary and host records have columns, not named fields: no line of theirs is
    // a header, whatever setting 201 says.
    if (client.headerRow == 0 || SendTextFormat(client).fieldSeparator == 0) return 1;
    std::string line;
    LineRead read = ReadLine(client, &line);
    if (read == LineRead::Failed) return 0;
    if (read == LineRead::End) {
        RefuseName(client, 1, "");
        return 0;
    }
    // A UTF-8 file may begin with a byte-order mark: it is no part of the header's first name.
    if (client.leadingLines == 1) line.erase(0, ByteOrderMarkLength(client, line.data(), static_cast<uint32_t>(line.size())));
    std::string joined;
    if (!SplitHeader(client, line, joined)) return 0;
    if (joined.size() >= size) {
        ReportMessage(client, kMessageTooLong, client.hwndFrame);
        return 0;
    }
    joined.copy(names, joined.size());
    names[joined.size()] = '\0';
    return 1;
}

}  // namespace vxfrpcs
