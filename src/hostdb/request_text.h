// The request texts the host accepts besides select statements: the options clause, the extract
// (listing) requests and the replace statement. Texts arrive as the library builds them; the
// parsing is strict about keywords and lenient about letter case and blanks between clauses.
//
//   OPTIONS IGNDECERR(Y|N) TIMFMT(f) TIMSEP(s) DATFMT(f) DATSEP(s) [SRTSEQ(v)]
//   EXTRACT TABLES(PHY) [pattern]      EXTRACT COLUMNS LIB/FILE
//   REPLACE *|F1,F2,... into LIB/FILE[(MBR)] [CRTFILE(YES|NO)] [FILETYPE(DATA|SOURCE)]
//           [RCDLEN(n)] [REFFILE(LIB/FILE)] [PUBAUT(ALL|READ|READ/WRITE|NONE)]
//           [FILETEXT('text')] [CRTMBR(YES|NO)] [MBRTEXT('text')] [MBROPT(*REPLACE|*ADD)]
// A quoted text is written as the library writes it: between apostrophes, each apostrophe in it
// doubled; '' reads back as one apostrophe, and any other character in it is data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/date_time_format.h"
#include "hostdb/host_database.h"
#include "hostdb/host_error.h"
#include "hostdb/host_field.h"
#include "hostdb/host_value_order.h"

namespace vxfrpcs::hostdb {

enum class RequestKind { Options, Extract, Select, Replace, Unknown };
RequestKind ClassifyRequest(std::string_view text);

struct TransferOptions {
    bool ignoreDecimalErrors = false;
    DateTimeOptions dateTime;
    SortSequence sortSequence = SortSequence::Hex;
};
HostError ParseOptions(std::string_view text, TransferOptions& options);

struct ExtractRequest {
    bool columns = false;
    std::string pattern;  // trimmed
};
HostError ParseExtract(std::string_view text, ExtractRequest& request);

struct ReplaceRequest {
    std::vector<std::string> fields;  // empty: "*"
    FileReference target;
    bool createFile = false;
    FileType fileType = FileType::Data;
    std::optional<int> recordLength;
    std::string referenceFile;
    PublicAuthority authority = PublicAuthority::All;
    std::string fileText;
    bool createMember = false;
    std::string memberText;
    bool add = false;  // MBROPT(*ADD): the records follow the member's own
};
HostError ParseReplace(std::string_view text, ReplaceRequest& request);

}  // namespace vxfrpcs::hostdb
