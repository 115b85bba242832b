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
#include "link/text_builder.h"

namespace vxfrpcs {

namespace {

// The longest clause, a sort sequence of apostrophes only, doubled, fits the buffer.
static_assert(8 + 13 + 4 * 13 + 8 + 2 * (sizeof TransferClient::sortSequence - 1) + 3 <
              kTransferBufferSize);

void AppendGroup(TextBuilder& clause, std::string_view keyword, std::string_view value) {
    clause.Append(keyword);
    clause.Append(value);
    clause.Append(") ");
}

void AppendSortSequence(TextBuilder& clause, std::string_view value) {
    if (value.empty() || value == "*JOB") return;
    clause.Append("SRTSEQ(");
    if (value.front() == '*') {
        clause.Append(value);
    } else {
        clause.AppendQuoted(value);
    }
    clause.Append(") ");
}

}  // namespace

void BuildOptionsClause(TransferClient& client) {
    TextBuilder clause(client.transferBuffer, kTransferBufferSize);
    clause.Append("OPTIONS ");
    clause.Append(client.ignoreDecimalErrors != 0 ? "IGNDECERR(Y) " : "IGNDECERR(N) ");
    AppendGroup(clause, "TIMFMT(", TimeFormatKeyword(client.timeFormat));
    AppendGroup(clause, "TIMSEP(", TimeSeparatorKeyword(client.timeSeparator));
    AppendGroup(clause, "DATFMT(", DateFormatKeyword(client.dateFormat));
    AppendGroup(clause, "DATSEP(", DateSeparatorKeyword(client.dateSeparator));
    AppendSortSequence(clause, BoundedText(client.sortSequence, sizeof client.sortSequence - 1));
}

}  // namespace vxfrpcs
