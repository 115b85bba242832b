// The options clause, in the host's request syntax:
//   OPTIONS IGNDECERR(Y|N) TIMFMT(t) TIMSEP(s) DATFMT(d) DATSEP(s) [SRTSEQ(v) ]
// Every keyword group ends in one blank. t, d and s are the keyword texts of the format maps
// (DFT for an unknown value; separators as '<char>', NUL or DFT). SRTSEQ is left out for an
// empty value and for exactly "*JOB". A value beginning with "*" is placed as stored; any other
// is quoted, '<value>', with each apostrophe inside doubled, so that a table name holding an
// apostrophe reads back as that name and cannot end the text early.
#include "receive/options_clause.h"

#include <cstring>
#include <string_view>

#include "fields/field_list.h"

namespace vxfrpcs {

namespace {

struct Clause {
    char* text;
    size_t length = 0;

    void Append(std::string_view piece) {
        std::memcpy(text + length, piece.data(), piece.size());
        length += piece.size();
    }
    void AppendGroup(std::string_view keyword, std::string_view value) {
        Append(keyword);
        Append(value);
        Append(") ");
    }
};

// The longest clause, a sort sequence of apostrophes only, doubled, fits the buffer.
static_assert(8 + 13 + 4 * 13 + 8 + 2 * (sizeof TransferClient::sortSequence - 1) + 3 <
              kTransferBufferSize);

void AppendSortSequence(Clause& clause, std::string_view value) {
    if (value.empty() || value == "*JOB") return;
    clause.Append("SRTSEQ(");
    if (value.front() == '*') {
        clause.Append(value);
    } else {
        clause.Append("'");
        for (char c : value) clause.Append(c == '\'' ? std::string_view("''") : std::string_view(&c, 1));
        clause.Append("'");
    }
    clause.Append(") ");
}

}  // namespace

void BuildOptionsClause(TransferClient& client) {
    Clause clause{client.transferBuffer};
    clause.Append("OPTIONS ");
    clause.Append(client.ignoreDecimalErrors != 0 ? "IGNDECERR(Y) " : "IGNDECERR(N) ");
    clause.AppendGroup("TIMFMT(", TimeFormatKeyword(client.timeFormat));
    clause.AppendGroup("TIMSEP(", TimeSeparatorKeyword(client.timeSeparator));
    clause.AppendGroup("DATFMT(", DateFormatKeyword(client.dateFormat));
    clause.AppendGroup("DATSEP(", DateSeparatorKeyword(client.dateSeparator));
    AppendSortSequence(clause, {client.sortSequence,
                                strnlen(client.sortSequence, sizeof client.sortSequence - 1)});
    clause.text[clause.length] = '\0';
}

}  // namespace vxfrpcs
