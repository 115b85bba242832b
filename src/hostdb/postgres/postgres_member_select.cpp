// The whole-member select unwrapped: recognized by the rewrite's own tokenizer, so that a string,
// a quoted name or a comment around the member's query can never pass for the plain form.
#include "hostdb/postgres/postgres_member_select.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "hostdb/select_statement.h"

namespace vxfrpcs::hostdb {
namespace {

bool Spelled(const SqlToken& token, std::string_view upper) {
    if (token.text.size() != upper.size()) return false;
    for (size_t i = 0; i < upper.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(token.text[i])) != upper[i]) return false;
    }
    return true;
}

// The tokens of `text` that are not blanks or comments; false where it does not tokenize.
bool SignificantTokens(std::string_view text, std::vector<SqlToken>& significant) {
    std::vector<SqlToken> tokens;
    if (TokenizeSql(text, tokens)) return false;
    for (const SqlToken& token : tokens) {
        if (token.kind != SqlTokenKind::Space) significant.push_back(token);
    }
    return true;
}

// "select * from", nothing else.
bool SelectsEverythingFrom(std::string_view text) {
    std::vector<SqlToken> tokens;
    return SignificantTokens(text, tokens) && tokens.size() == 3 && Spelled(tokens[0], "SELECT") &&
           tokens[1].kind == SqlTokenKind::Punct && tokens[1].text == "*" && Spelled(tokens[2], "FROM");
}

// "[AS] alias", nothing else.
bool IsAliasAlone(std::string_view text) {
    std::vector<SqlToken> tokens;
    if (!SignificantTokens(text, tokens)) return false;
    size_t at = !tokens.empty() && Spelled(tokens[0], "AS") ? 1 : 0;
    return tokens.size() == at + 1 && (tokens[at].kind == SqlTokenKind::Word || tokens[at].kind == SqlTokenKind::Quoted);
}

}  // namespace

std::string WithoutMemberLayer(const std::string& sql, const std::set<std::string>& memberQueries) {
    for (const std::string& member : memberQueries) {
        const size_t at = sql.find(member);
        if (at == std::string::npos || member.size() < 2) continue;
        const std::string_view text(sql);
        if (SelectsEverythingFrom(text.substr(0, at)) && IsAliasAlone(text.substr(at + member.size()))) {
            return member.substr(1, member.size() - 2);
        }
    }
    return sql;
}

}  // namespace vxfrpcs::hostdb
