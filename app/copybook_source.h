// The text of a COBOL copybook as words, literals and entry-ending periods, each with the line and
// column it starts at: fixed form (sequence area, indicator column, areas A and B up to column 72)
// or free form. Tabs stop every 8 columns, as the compilers count them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vxfr {

struct CopybookPosition {
    int line = 0;
    int column = 0;
};

// A refusal of the copybook: where, and why.
struct CopybookError {
    CopybookPosition at;
    std::string text;
    explicit operator bool() const { return !text.empty(); }
};
std::string FormatCopybookError(const std::string& path, const CopybookError& error);

struct CopybookToken {
    enum class Kind { Word, Literal, Period };
    Kind kind = Kind::Word;
    std::string text;  // a word in upper case; a literal as written, quotes included
    CopybookPosition at;
};

enum class SourceForm { Fixed, Free };

CopybookError ReadCopybookTokens(std::string_view source, SourceForm form, std::vector<CopybookToken>& tokens);

}  // namespace vxfr
