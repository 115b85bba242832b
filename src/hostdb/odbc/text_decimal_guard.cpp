// The refusal of selects that would compare decimals kept as text.
#include "hostdb/odbc/text_decimal_guard.h"

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "hostdb/select_statement.h"

namespace vxfrpcs::hostdb::odbc {
namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A token's name: a word in upper case, a quoted name without its quotes.
std::string NameOf(const SqlToken& token) {
    if (token.kind == SqlTokenKind::Quoted && token.text.size() >= 2) return std::string(token.text.substr(1, token.text.size() - 2));
    return Upper(token.text);
}

class Scan {
public:
    Scan(std::vector<SqlToken> tokens, const FieldLookup& lookup, const TextComparison& comparesAsText)
        : lookup_(lookup), comparesAsText_(comparesAsText) {
        for (SqlToken& token : tokens) {
            if (token.kind != SqlTokenKind::Space) tokens_.push_back(token);
        }
    }

    HostError Run() {
        for (size_t i = 0; i < tokens_.size(); ++i) {
            Track(i);
            if (!Names(i)) continue;
            const std::string field = DecimalNamed(i);
            if (field.empty()) continue;
            const size_t after = PassedThrough(i, field);
            if (after == 0) return Refusal(field);
            anyDecimal_ = field;
            i = after - 1;
        }
        // Set operations and positions compare what the select lists hold.
        for (size_t i = 0; i < tokens_.size() && !anyDecimal_.empty(); ++i) {
            const std::string word = Word(i);
            if (word == "INTERSECT" || word == "EXCEPT" || (word == "UNION" && Word(i + 1) != "ALL")) return Refusal(anyDecimal_);
        }
        return {};
    }

    // What compares fields without naming them: positions, DISTINCT *, a natural join.
    HostError RefusePositions(const std::string& anyDecimalOfFiles) {
        for (size_t i = 0; i + 1 < tokens_.size(); ++i) {
            const std::string word = Word(i);
            if ((word == "ORDER" || word == "GROUP") && Word(i + 1) == "BY") {
                for (size_t k = i + 2; k < tokens_.size() && Word(k) != "LIMIT" && Word(k) != "FETCH" && Word(k) != "OFFSET"; ++k) {
                    if (tokens_[k].kind == SqlTokenKind::Number) return Refusal(anyDecimalOfFiles);
                }
            }
            if (word == "DISTINCT" && Text(i + 1) == "*") return Refusal(anyDecimalOfFiles);
            if (word == "NATURAL") return Refusal(anyDecimalOfFiles);  // joins on the fields both files have
        }
        return {};
    }

private:
    static HostError Refusal(const std::string& field) {
        return Refuse(kHostMalformed, "Field " + field +
                                          " holds decimals, which this sqlite data source compares as text: select it, but compare, "
                                          "order, group or aggregate it on another host system.");
    }

    std::string Word(size_t i) const {
        return i < tokens_.size() && tokens_[i].kind == SqlTokenKind::Word ? Upper(tokens_[i].text) : std::string();
    }
    std::string_view Text(size_t i) const { return i < tokens_.size() ? tokens_[i].text : std::string_view(); }
    bool Names(size_t i) const {
        return tokens_[i].kind == SqlTokenKind::Word || tokens_[i].kind == SqlTokenKind::Quoted;
    }

    // The select lists whose items pass values on untouched: the outermost one and those of
    // derived tables; every other (IN, EXISTS, scalar subqueries, WITH) compares or is refused.
    void Track(size_t i) {
        const std::string word = Word(i);
        if (Text(i) == "(") {
            const bool derived = Word(i + 1) == "SELECT" && (Word(i - 1) == "FROM" || Word(i - 1) == "JOIN");
            frames_.push_back(Frame{derived, false});
        } else if (Text(i) == ")" && frames_.size() > 1) {
            frames_.pop_back();
        } else if (word == "SELECT") {
            frames_.back().inList = frames_.back().passes;
        } else if (word == "FROM") {
            frames_.back().inList = false;
        }
    }

    std::string DecimalNamed(size_t i) const {
        const std::string name = NameOf(tokens_[i]);
        if (auto alias = aliases_.find(name); alias != aliases_.end()) return alias->second;
        if (Text(i + 1) == ".") return {};  // a qualifier
        const std::string qualifier = Text(i - 1) == "." && i >= 2 ? NameOf(tokens_[i - 2]) : std::string();
        const HostField* field = lookup_(qualifier, name);
        return field && comparesAsText_(*field) ? field->name : std::string();
    }

    // An item of a passing select list by itself: after SELECT, ALL or a comma, before a comma
    // or FROM; an alias it gets names the decimal from then on. Answers the index after the
    // item, or 0 where the field is not passed through.
    size_t PassedThrough(size_t i, const std::string& field) {
        if (!frames_.back().inList) return 0;
        const size_t start = Text(i - 1) == "." && i >= 2 ? i - 2 : i;
        const std::string before = start == 0 ? std::string() : Word(start - 1);
        if (before != "SELECT" && before != "ALL" && (start == 0 || Text(start - 1) != ",")) return 0;
        size_t next = i + 1;
        if (Word(next) == "AS") ++next;
        if (next < tokens_.size() && Names(next) && Word(next) != "FROM") {
            aliases_[NameOf(tokens_[next])] = field;
            ++next;
        }
        return next >= tokens_.size() || Text(next) == "," || Word(next) == "FROM" ? next : 0;
    }

    struct Frame {
        bool passes = true;
        bool inList = false;
    };
    std::vector<SqlToken> tokens_;
    const FieldLookup& lookup_;
    const TextComparison& comparesAsText_;
    std::vector<Frame> frames_{Frame{true, false}};
    std::map<std::string, std::string> aliases_;  // by alias, the decimal field it names
    std::string anyDecimal_;
};

}  // namespace

HostError RefuseTextDecimalComparison(std::string_view text, const std::vector<FileInfo>& files, const FieldLookup& lookup,
                                      const TextComparison& comparesAsText) {
    std::string anyDecimalOfFiles;
    for (const FileInfo& file : files) {
        for (const HostField& field : file.fields) {
            if (anyDecimalOfFiles.empty() && comparesAsText(field)) anyDecimalOfFiles = field.name;
        }
    }
    std::vector<SqlToken> tokens;
    if (HostError error = TokenizeSql(text, tokens)) return error;
    Scan scan(std::move(tokens), lookup, comparesAsText);
    if (HostError error = scan.Run()) return error;
    return anyDecimalOfFiles.empty() ? HostError{} : scan.RefusePositions(anyDecimalOfFiles);
}

}  // namespace vxfrpcs::hostdb::odbc
