// Data description entries, one a period: the level, the name, then the clauses in any order. A
// clause the reader does not know is refused where it stands, never skipped.
#include "copybook_items.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vxfr {
namespace {

// Turns the copybook's token list into a tree of items in one forward pass. ReadCopybookItems cuts
// the list at its periods and hands each slice to ReadEntry, which reads the level and the name,
// lets an EntryReader fill in the clauses and has Place hang the item in the tree. Two things are
// carried from entry to entry: `records`, which owns the items, and `open`, the path of raw
// pointers from the current record down to the item placed last. The first error found ends the
// reading and is returned as it is.
constexpr long kMaxRepeat = 99999;

// Several spellings map to one usage, so code after the lookup compares usage values and not
// words.
struct UsageWord {
    std::string_view word;
    CopybookUsage usage;
};
// Words are matched whole and in upper case: COMP does not catch COMP-3, and the order of the rows
// does not matter.
constexpr UsageWord kUsageWords[] = {
    {"DISPLAY", CopybookUsage::Display},
    {"COMP", CopybookUsage::Binary},
    {"COMPUTATIONAL", CopybookUsage::Binary},
    {"COMP-4", CopybookUsage::Binary},
    {"COMPUTATIONAL-4", CopybookUsage::Binary},
    {"BINARY", CopybookUsage::Binary},
    {"COMP-5", CopybookUsage::NativeBinary},
    {"COMPUTATIONAL-5", CopybookUsage::NativeBinary},
    {"COMP-3", CopybookUsage::Packed},
    {"COMPUTATIONAL-3", CopybookUsage::Packed},
    {"PACKED-DECIMAL", CopybookUsage::Packed},
    {"COMP-1", CopybookUsage::Float4},
    {"COMPUTATIONAL-1", CopybookUsage::Float4},
    {"COMP-2", CopybookUsage::Float8},
    {"COMPUTATIONAL-2", CopybookUsage::Float8},
};

// Words that begin a clause: where a VALUE's literals or a KEY's names end.
constexpr std::string_view kClauseWords[] = {
    "PIC", "PICTURE", "USAGE", "SIGN", "LEADING", "TRAILING", "OCCURS", "REDEFINES", "VALUE", "VALUES",
    "JUST", "JUSTIFIED", "BLANK", "GLOBAL", "EXTERNAL", "SYNC", "SYNCHRONIZED", "INDEXED", "ASCENDING",
    "DESCENDING", "DEPENDING", "RENAMES"};

// The result points into the static table and stays valid; null means the word is no usage, which
// callers use as a test.
const UsageWord* FindUsage(std::string_view word) {
    for (const UsageWord& entry : kUsageWords)
        if (entry.word == word) return &entry;
    return nullptr;
}

// The kind is tested first, so a literal whose text happens to be PIC does not end a VALUE. Usage
// words count as clause words because USAGE may be left out, as in `VALUE 0 COMP-3`.
bool IsClauseWord(const CopybookToken& token) {
    if (token.kind != CopybookToken::Kind::Word) return false;
    if (FindUsage(token.text)) return true;
    return std::find(std::begin(kClauseWords), std::end(kClauseWords), token.text) != std::end(kClauseWords);
}

// One to five digits and no sign, so the largest value is 99999 and the std::stol or std::stoi
// that follows can neither throw nor overflow. Test with this before converting.
bool IsInteger(const CopybookToken& token) {
    return token.kind == CopybookToken::Kind::Word && !token.text.empty() && token.text.size() <= 5 &&
           std::all_of(token.text.begin(), token.text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// 1 to 30 letters, digits, hyphens and underscores, no hyphen at either end and at least one
// letter: 1-A passes, 12-34 does not. Clause words pass too, so a caller that has to stop at one
// also asks IsClauseWord.
bool IsDataName(std::string_view word) {
    if (word.empty() || word.size() > 30 || word.front() == '-' || word.back() == '-') return false;
    bool letter = false;
    for (char c : word) {
        if (std::isalpha(static_cast<unsigned char>(c))) letter = true;
        else if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    }
    return letter;
}

// Points an error inside a token: the offset counts from zero, so offset 3 in a picture that
// starts at column 20 reports column 23.
CopybookError AtColumn(const CopybookToken& token, size_t offset, std::string text) {
    return {{token.at.line, token.at.column + static_cast<int>(offset)}, std::move(text)};
}

// One symbol of a picture with its repetition: X(10) or XXXX.
CopybookError PictureSymbol(const CopybookToken& token, size_t& k, char& symbol, long& count) {
    const std::string& text = token.text;
    // k must be inside the text on entry. It moves past the symbol here and past the closing
    // parenthesis below, so the caller's next round starts at the next symbol: `9(5)V99` takes
    // four calls, giving 9 five times, V once, then 9 once and 9 once.
    symbol = text[k++];
    count = 1;
    if (k < text.size() && text[k] == '(') {
        size_t close = text.find(')', k);
        // A missing `)` leaves the view empty and is refused below. The limit of five digits,
        // leading zeros included, is what keeps std::stol from throwing.
        std::string_view digits = std::string_view(text).substr(k + 1, close == std::string::npos ? 0 : close - k - 1);
        if (close == std::string::npos || digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            return AtColumn(token, k, "a repetition in a picture is a number in parentheses");
        }
        count = std::stol(std::string(digits));
        if (count < 1 || count > kMaxRepeat) return AtColumn(token, k, "a repetition of 1 to 99999");
        k = close + 1;
    }
    return {};
}

// Adds up the repetitions by kind of symbol and decides only after the last one whether the
// picture is numeric, since an X may follow the 9s. `S9(5)V99` gives 7 digits, 2 of them decimals;
// `A(3)9(2)` gives a length of 5, because one X or A makes the 9s count as characters.
CopybookError ReadPicture(const CopybookToken& token, CopybookPicture& picture) {
    if (token.kind != CopybookToken::Kind::Word) return {token.at, "PICTURE wants a picture string"};
    picture = CopybookPicture{};
    picture.present = true;
    bool afterPoint = false, characters = false;
    long nines = 0, decimals = 0, letters = 0;
    for (size_t k = 0; k < token.text.size();) {
        // PictureSymbol moves k on, so the symbol's own index is kept for the test that S comes
        // first and for the error's column.
        size_t at = k;
        char symbol = 0;
        long count = 0;
        if (CopybookError error = PictureSymbol(token, k, symbol, count)) return error;
        switch (symbol) {
            case 'S':
                if (at != 0 || count != 1) return AtColumn(token, at, "S stands once, first in the picture");
                picture.isSigned = true;
                break;
            case '9':
                nines += count;
                // The 9s after V are counted in both sums: `digits` is the whole width and
                // `decimals` a part of it.
                if (afterPoint) decimals += count;
                break;
            case 'V':
                if (afterPoint || count != 1) return AtColumn(token, at, "V stands at most once in a picture");
                afterPoint = true;
                break;
            case 'X':
            case 'A':
                characters = true;
                letters += count;
                break;
            case 'P': return AtColumn(token, at, "P (decimal scaling) is not held: describe the digits the record holds");
            case 'N':
            case 'G': return AtColumn(token, at, "national and DBCS pictures (N, G) are not held");
            default:
                return AtColumn(token, at, std::string("'") + symbol +
                                               "': edited pictures (Z * + - . , B 0 / $ CR DB) are not held; "
                                               "describe the field as PIC X of its length");
        }
    }
    if (characters) {
        if (picture.isSigned || afterPoint) return {token.at, "a picture of X or A takes no S and no V"};
        // Several repetitions together can pass the limit of one, as in `X(99999)X(99999)`. The
        // cap bounds the value, and 99999 is still more than the layout accepts for a record.
        picture.length = static_cast<int>(std::min(letters + nines, kMaxRepeat));
        return {};
    }
    // Reached by a picture of S or V alone, which would describe no digits.
    if (nines == 0) return {token.at, "a numeric picture needs at least one 9"};
    picture.numeric = true;
    picture.digits = static_cast<int>(std::min(nines, kMaxRepeat));
    picture.decimals = static_cast<int>(decimals);
    return {};
}

// Reads the clauses of one entry, the tokens from i_ up to but not including its period at end_,
// into the item. It owns neither the tokens nor the item, so both must outlive it; ReadEntry makes
// one per entry.
class EntryReader {
public:
    EntryReader(const std::vector<CopybookToken>& tokens, size_t begin, size_t end, CopybookItem& item)
        : tokens_(tokens), i_(begin), end_(end), item_(item) {}

    CopybookError Clauses() {
        while (i_ < end_) {
            if (CopybookError error = Clause()) return error;
        }
        return {};
    }

private:
    // Leaves i_ alone when the word is not next, so optional words such as IS are passed by
    // calling this and ignoring the result.
    bool Accept(std::string_view word) {
        if (i_ < end_ && tokens_[i_].kind == CopybookToken::Kind::Word && tokens_[i_].text == word) {
            ++i_;
            return true;
        }
        return false;
    }

    // The next token, which must be there: `what` says what the clause wanted.
    CopybookError Next(const CopybookToken& clause, const char* what, const CopybookToken*& token) {
        // end_ is the period, so without this test a clause cut short would take the period as its
        // operand. The error points at the clause word because the entry has no later token.
        if (i_ >= end_) return {clause.at, clause.text + " wants " + what};
        token = &tokens_[i_++];
        return {};
    }

    // Stops on the next clause word without consuming it, so that Clause reads it in its next
    // round.
    void SkipToClause() {
        while (i_ < end_ && !IsClauseWord(tokens_[i_])) ++i_;
    }

    CopybookError Clause() {
        const CopybookToken& clause = tokens_[i_];
        if (clause.kind != CopybookToken::Kind::Word) return {clause.at, "a literal where a clause was expected"};
        const std::string& word = clause.text;
        // The clause word is consumed before the branches, so each one starts at its operands, and
        // the loop in Clauses moves on by at least one token each time.
        ++i_;
        const CopybookToken* token = nullptr;
        if (word == "PIC" || word == "PICTURE") {
            Accept("IS");
            if (CopybookError error = Next(clause, "a picture string", token)) return error;
            return ReadPicture(*token, item_.picture);
        }
        if (word == "USAGE") {
            Accept("IS");
            if (CopybookError error = Next(clause, "a usage", token)) return error;
            const UsageWord* usage = FindUsage(token->text);
            if (!usage) return {token->at, "USAGE " + token->text + " is not held (DISPLAY, COMP, COMP-3, COMP-4, COMP-5, BINARY, PACKED-DECIMAL)"};
            return Usage(*usage, *token);
        }
        // A usage word standing alone, as in `PIC 9(5) COMP-3`, has the same effect as one after
        // USAGE.
        if (const UsageWord* usage = FindUsage(word)) return Usage(*usage, clause);
        if (word == "SIGN") {
            Accept("IS");
            if (i_ >= end_ || (tokens_[i_].text != "LEADING" && tokens_[i_].text != "TRAILING")) {
                return {clause.at, "SIGN wants LEADING or TRAILING"};
            }
            // LEADING or TRAILING is now the current token, so reading it as a clause of its own
            // serves both `SIGN IS LEADING` and a bare `LEADING`.
            return Clause();
        }
        if (word == "LEADING" || word == "TRAILING") {
            item_.signGiven = true;
            item_.signLeading = word == "LEADING";
            item_.signSeparate = Accept("SEPARATE");
            if (item_.signSeparate) Accept("CHARACTER");
            return {};
        }
        if (word == "OCCURS") return Occurs(clause);
        if (word == "DEPENDING") return Depending(clause);
        if (word == "REDEFINES") {
            if (CopybookError error = Next(clause, "the name of the item it redefines", token)) return error;
            if (token->kind != CopybookToken::Kind::Word || !IsDataName(token->text)) return {token->at, "REDEFINES wants a data name"};
            item_.redefines = token->text;
            return {};
        }
        if (word == "VALUE" || word == "VALUES") {
            SkipToClause();  // the initial value changes nothing of the record's layout
            return {};
        }
        if (word == "JUST" || word == "JUSTIFIED") {
            Accept("RIGHT");
            return {};
        }
        if (word == "BLANK") {
            Accept("WHEN");
            if (Accept("ZERO") || Accept("ZEROS") || Accept("ZEROES")) return {};
            return {clause.at, "BLANK wants WHEN ZERO"};
        }
        if (word == "GLOBAL" || word == "EXTERNAL") return {};
        if (word == "SYNC" || word == "SYNCHRONIZED") {
            return {clause.at, "SYNCHRONIZED is not held: the slack bytes it may add are not in the copybook's text"};
        }
        if (word == "RENAMES") return {clause.at, "RENAMES (level 66) is not held"};
        return {clause.at, "'" + word + "' is not a clause the copybook reader holds"};
    }

    // The position is kept because the layout judges the usage later, against the picture, and
    // reports a refusal where the usage word stands and not at the level number.
    CopybookError Usage(const UsageWord& usage, const CopybookToken& token) {
        item_.usage = usage.usage;
        item_.usageAt = token.at;
        return {};
    }

    // One refusal for three ways in: DEPENDING by itself, a range such as `OCCURS 1 TO 5`, and
    // DEPENDING after a fixed count. The layout needs offsets that are the same in each record.
    CopybookError Depending(const CopybookToken& clause) {
        return {clause.at, "OCCURS DEPENDING ON is not held: a table whose size a field of the record decides "
                           "(describe its largest size, or one record type per size)"};
    }

    CopybookError Occurs(const CopybookToken& clause) {
        const CopybookToken* count = nullptr;
        if (CopybookError error = Next(clause, "a number of times", count)) return error;
        // A count of 0 has to be refused here, since 0 in `occurs` means that the item has no
        // OCCURS.
        if (!IsInteger(*count) || std::stol(count->text) < 1) return {count->at, "OCCURS wants a number of times, 1 or more"};
        if (Accept("TO")) return Depending(clause);
        item_.occurs = static_cast<int>(std::stol(count->text));
        Accept("TIMES");
        // KEY and INDEXED phrases may follow one another in any number. Their names are passed
        // over, as they take no bytes, and the first token that starts neither phrase is left for
        // Clause.
        for (;;) {
            if (i_ < end_ && tokens_[i_].text == "DEPENDING") return Depending(clause);
            if (Accept("ASCENDING") || Accept("DESCENDING")) {
                Accept("KEY");
                Accept("IS");
            } else if (Accept("INDEXED")) {
                Accept("BY");
            } else {
                return {};
            }
            while (i_ < end_ && !IsClauseWord(tokens_[i_]) && IsDataName(tokens_[i_].text)) ++i_;
        }
    }

    const std::vector<CopybookToken>& tokens_;
    size_t i_;
    size_t end_;
    CopybookItem& item_;
};

// Puts the item under the open group it belongs to by its level.
CopybookError Place(std::unique_ptr<CopybookItem> item, std::vector<CopybookItem*>& open,
                    std::vector<std::unique_ptr<CopybookItem>>& records) {
    if (item->level == 1 || item->level == 77) {
        // A new record drops the whole open path, so later items can no longer join the record
        // before it.
        open.assign(1, item.get());
        records.push_back(std::move(item));
        return {};
    }
    if (records.empty()) {
        // A copybook of the items a program puts under its own 01: they make one record.
        auto record = std::make_unique<CopybookItem>();
        record->name = kImplicitRecordName;
        record->at = item->at;
        open.assign(1, record.get());
        records.push_back(std::move(record));
    }
    // The record itself (level 1, or 0 when implicit) is never closed by a lower level.
    while (open.size() > 1 && open.back()->level >= item->level) open.pop_back();
    // With 01 A, 05 B, 10 C open, a new 05 D closes C and B and lands under A. Equal levels close
    // each other, which makes them siblings.
    CopybookItem* parent = open.back();
    if (parent->picture.present || parent->level == 77) {
        return {item->at, "an item below " + (parent->name.empty() ? std::string("FILLER") : parent->name) +
                              ", which is elementary (it has a PICTURE)"};
    }
    // The raw pointer is taken before the move. It stays good afterwards because the unique_ptr
    // moves, not the item, even when a vector of children grows.
    open.push_back(item.get());
    parent->children.push_back(std::move(item));
    return {};
}

// Expects at least one token between begin and end. The item is built apart from the tree and
// placed only once its clauses are read, so an entry that fails leaves no half-read item behind.
CopybookError ReadEntry(const std::vector<CopybookToken>& tokens, size_t begin, size_t end,
                        std::vector<CopybookItem*>& open, std::vector<std::unique_ptr<CopybookItem>>& records) {
    const CopybookToken& levelToken = tokens[begin];
    if (!IsInteger(levelToken) || levelToken.text.size() > 2) {
        return {levelToken.at, "'" + levelToken.text + "' where a level number (01-49, 77, 88) was expected"};
    }
    auto item = std::make_unique<CopybookItem>();
    item->level = std::stoi(levelToken.text);
    item->at = levelToken.at;
    // Returns before the name and the clauses are looked at, so the rest of a condition entry is
    // not checked.
    if (item->level == 88) return {};  // a condition name: no bytes of the record
    if (item->level == 66) return {levelToken.at, "RENAMES (level 66) is not held"};
    if (item->level < 1 || (item->level > 49 && item->level != 77)) {
        return {levelToken.at, levelToken.text + " is not a level number (01-49, 77, 88)"};
    }
    size_t i = begin + 1;
    // The name may be left out: in `05 PIC X(3).` the second token is a clause word, so the item
    // stays nameless, just like one called FILLER.
    if (i < end && !IsClauseWord(tokens[i])) {
        const CopybookToken& name = tokens[i++];
        if (name.kind != CopybookToken::Kind::Word || !IsDataName(name.text)) {
            return {name.at, "'" + name.text + "' is not a data name"};
        }
        if (name.text != "FILLER") item->name = name.text;
    }
    if (CopybookError error = EntryReader(tokens, i, end, *item).Clauses()) return error;
    return Place(std::move(item), open, records);
}

}  // namespace

CopybookError ReadCopybookItems(const std::vector<CopybookToken>& tokens,
                                std::vector<std::unique_ptr<CopybookItem>>& records) {
    std::vector<CopybookItem*> open;
    size_t i = 0;
    while (i < tokens.size()) {
        size_t end = i;
        while (end < tokens.size() && tokens[end].kind != CopybookToken::Kind::Period) ++end;
        // Points at the first token of the unfinished entry, since the place of the missing period
        // is unknown.
        if (end == tokens.size()) return {tokens[i].at, "the entry is not ended by a period"};
        // Two periods in a row make an empty slice, which is passed over; ReadEntry could not read
        // a level from it.
        if (end > i) {
            if (CopybookError error = ReadEntry(tokens, i, end, open, records)) return error;
        }
        i = end + 1;
    }
    // Reached by an empty copybook or one with nothing but level-88 entries. Callers may therefore
    // take the first record without a test.
    if (records.empty()) return {{1, 1}, "the copybook describes no record (no level 01 item)"};
    return {};
}

}  // namespace vxfr
