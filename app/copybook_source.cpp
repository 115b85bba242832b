// The copybook's lines cut to their program text (fixed form: columns 8-72; comment and debugging
// lines dropped; a '-' indicator continues the line before) and then split into tokens.
#include "copybook_source.h"

#include <cctype>

namespace vxfr {
namespace {

// Turns copybook text into tokens, one physical line at a time. ReadCopybookTokens numbers each
// line, expands its tabs and, in fixed form, has FixedFormLine cut it to its program text;
// Tokenizer::Line then finishes what the line before left open and scans the rest. The tokenizer
// carries an open literal or an extendable word from line to line, so lines must arrive in order,
// and Finish must come last to catch a literal that never ends. The first error stops the reading,
// with the tokens found before it left in the vector.
constexpr int kTabWidth = 8;
constexpr size_t kSequenceColumns = 6;
// An index counted from 0, so 6 is column 7, the one right after the sequence area.
constexpr size_t kIndicatorIndex = 6;
constexpr size_t kProgramTextWidth = 65;  // columns 8 to 72
constexpr int kProgramTextColumn = 8;

struct SourceLine {
    int number = 0;
    std::string text;  // the program text, tabs expanded
    // The column of text[0]. Adding an index into text gives the column for a token or an error:
    // index 4 of a fixed-form line is column 12.
    int firstColumn = 1;
    bool continuation = false;
};

// A tab fills up to the next multiple of 8: after 3 characters it adds 5 blanks, after 8 it adds
// 8. This has to come before the cut to columns, which counts characters. Carriage returns are
// dropped, so CRLF files read the same.
std::string ExpandTabs(std::string_view raw) {
    std::string expanded;
    for (char c : raw) {
        if (c == '\t') {
            expanded.append(kTabWidth - expanded.size() % kTabWidth, ' ');
        } else if (c != '\r') {
            expanded.push_back(c);
        }
    }
    return expanded;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// A separator that ends a word: a blank, or a period, comma or semicolon before a blank or the
// line end, or the start of an inline comment.
bool EndsWord(const std::string& text, size_t i) {
    char c = text[i];
    if (c == ' ') return true;
    // Looking one character ahead keeps a decimal point inside its word: in 9.99. at a line's end
    // the first period is followed by a 9 and stays, the second separates.
    bool last = i + 1 == text.size() || text[i + 1] == ' ';
    if ((c == '.' || c == ',' || c == ';') && last) return true;
    return c == '*' && i + 1 < text.size() && text[i + 1] == '>';
}

class Tokenizer {
public:
    Tokenizer(SourceForm form, std::vector<CopybookToken>& tokens) : form_(form), tokens_(tokens) {}

    // Settles what the line before left open, then scans on. A continued literal resumes after a
    // repeated quote, a continued word grows in place, and with neither pending the scan starts at
    // the first nonblank. An open literal followed by a line without the '-' is an error reported
    // where the literal began.
    CopybookError Line(const SourceLine& line) {
        size_t i = 0;
        const std::string& text = line.text;
        if (line.continuation) {
            while (i < text.size() && text[i] == ' ') ++i;
            // A blank continuation line changes no state, so a literal or word still waits for the
            // line after it.
            if (i == text.size()) return {};
            if (openLiteral_) {
                if (text[i] != quote_) return At(line, i, "a continued literal goes on after its quote on the continuation line");
                // The quote at i only marks where the literal resumes and is no part of it, hence
                // i + 1.
                if (CopybookError error = Literal(line, i + 1)) return error;
                i = position_;
            } else if (wordAtEnd_) {
                size_t start = i;
                while (i < text.size() && !EndsWord(text, i)) ++i;
                // CUST- on one line and NO on the next become the single word CUST-NO, which keeps
                // the position of its first part. Blanks after the first part do not matter, as
                // they leave wordAtEnd_ set.
                tokens_.back().text += Upper(std::string_view(text).substr(start, i - start));
            }
        } else if (openLiteral_) {
            return {tokens_.back().at, "the literal is not closed (continue it with '-' in column 7)"};
        }
        return Scan(line, i);
    }

    CopybookError Finish() const {
        if (openLiteral_) return {tokens_.back().at, "the literal is not closed"};
        return {};
    }

private:
    static CopybookError At(const SourceLine& line, size_t index, std::string text) {
        return {{line.number, line.firstColumn + static_cast<int>(index)}, std::move(text)};
    }

    void Push(CopybookToken::Kind kind, std::string text, const SourceLine& line, size_t index) {
        tokens_.push_back({kind, std::move(text), {line.number, line.firstColumn + static_cast<int>(index)}});
        // Only a word can be extended by the next line; a period or literal as the latest token
        // turns that off.
        wordAtEnd_ = kind == CopybookToken::Kind::Word;
    }

    CopybookError Scan(const SourceLine& line, size_t i) {
        const std::string& text = line.text;
        while (i < text.size()) {
            char c = text[i];
            if (c == ' ') {
                ++i;
            } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '>') {
                break;
            } else if (EndsWord(text, i)) {
                // Commas and semicolons separate words without leaving a token; the period is kept
                // because it ends an entry.
                if (c == '.') Push(CopybookToken::Kind::Period, ".", line, i);
                ++i;
            } else if (IsQuote(c)) {
                Push(CopybookToken::Kind::Literal, "", line, i);
                if (CopybookError error = Literal(line, i)) return error;
                i = position_;
            } else {
                size_t start = i;
                while (i < text.size() && !EndsWord(text, i) && !IsQuote(text[i])) ++i;
                // One character directly before a quote starts the literal's token, so X'0A' is a
                // single Literal with that whole text. A longer word before a quote, as in ABC'D',
                // is refused below.
                if (i < text.size() && IsQuote(text[i]) && i - start == 1) {  // X'..', N'..', Z'..'
                    Push(CopybookToken::Kind::Literal, text.substr(start, 1), line, start);
                    if (CopybookError error = Literal(line, i)) return error;
                    i = position_;
                    continue;
                }
                if (i < text.size() && IsQuote(text[i])) return At(line, i, "a quote inside a word");
                Push(CopybookToken::Kind::Word, Upper(std::string_view(text).substr(start, i - start)), line, start);
            }
        }
        return {};
    }

    // The literal of tokens_.back() from its quote (or its continuation) at `i`; a doubled quote
    // stands for one. Sets position_ after it.
    CopybookError Literal(const SourceLine& line, size_t i) {
        const std::string& text = line.text;
        std::string& literal = tokens_.back().text;
        // On the first call the opening quote is stored and becomes the delimiter. On a
        // continuation quote_ still holds it and i is already past the repeated one.
        if (!openLiteral_) {
            quote_ = text[i];
            literal.push_back(text[i++]);
        }
        openLiteral_ = true;
        while (i < text.size()) {
            char c = text[i++];
            literal.push_back(c);
            if (c != quote_) continue;
            // Both quotes stay in the token, since a literal is kept as written: 'IT''S' is one
            // literal with the pair still in its text.
            if (i < text.size() && text[i] == quote_) {
                literal.push_back(text[i++]);
                continue;
            }
            openLiteral_ = false;
            break;
        }
        if (openLiteral_) {
            if (form_ == SourceForm::Free) return {tokens_.back().at, "the literal is not closed on its line"};
            // A fixed-form literal that is still open runs through column 72, so the blanks
            // missing from a shorter line belong to it: 60 characters of program text add 5
            // blanks.
            if (text.size() < kProgramTextWidth) literal.append(kProgramTextWidth - text.size(), ' ');
        }
        wordAtEnd_ = false;
        position_ = i;
        return {};
    }

    SourceForm form_;
    std::vector<CopybookToken>& tokens_;
    // While this is set between lines, tokens_.back() is the literal to go on with.
    bool openLiteral_ = false;
    char quote_ = '\'';
    bool wordAtEnd_ = false;
    // Where Literal stopped in the current line; its callers copy it into i right after the call.
    size_t position_ = 0;
};

// The program text of one fixed-form line; false for a line without any (blank, comment).
bool FixedFormLine(const std::string& expanded, SourceLine& line, CopybookError& error) {
    // Six characters or fewer hold at most the sequence area, so the line counts as blank.
    if (expanded.size() <= kIndicatorIndex) return false;
    char indicator = expanded[kIndicatorIndex];
    switch (indicator) {
        case '*':
        case '/':
        case 'D':
        case 'd': return false;  // comments, and debugging lines the compilers also skip by default
        case '-': line.continuation = true; break;
        case ' ': break;
        default:
            error = {{line.number, static_cast<int>(kIndicatorIndex + 1)},
                     std::string("'") + indicator + "' in the indicator column (7) is not ' ', '*', '/', 'D' or '-'"};
            return false;
    }
    // At least seven characters are present here, so the start index is in range; a line that ends
    // at its indicator gives empty text. What lies after column 72 is cut off.
    line.text = expanded.substr(kSequenceColumns + 1, kProgramTextWidth);
    line.firstColumn = kProgramTextColumn;
    return true;
}

}  // namespace

std::string FormatCopybookError(const std::string& path, const CopybookError& error) {
    return path + ", line " + std::to_string(error.at.line) + ", column " + std::to_string(error.at.column) + ": " +
           error.text;
}

CopybookError ReadCopybookTokens(std::string_view source, SourceForm form, std::vector<CopybookToken>& tokens) {
    Tokenizer tokenizer(form, tokens);
    int number = 0;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        // A last line without a newline runs to the end of the source; start then passes the size
        // and the loop ends.
        if (end == std::string_view::npos) end = source.size();
        SourceLine line;
        line.number = ++number;
        std::string expanded = ExpandTabs(source.substr(start, end - start));
        start = end + 1;
        CopybookError error;
        if (form == SourceForm::Fixed) {
            if (!FixedFormLine(expanded, line, error)) {
                // False means either a line to skip or a refusal, and only a filled error tells
                // the two apart.
                if (error) return error;
                continue;
            }
        } else {
            // Here firstColumn stays 1 and continuation stays false, so in free form neither a
            // word nor a literal crosses a line.
            line.text = expanded;
        }
        if (CopybookError failed = tokenizer.Line(line)) return failed;
    }
    return tokenizer.Finish();
}

}  // namespace vxfr
