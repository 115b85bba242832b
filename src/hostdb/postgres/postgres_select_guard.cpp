// PostgreSQL's guard on a select: the checks of its text that its plan cannot show, and the check
// of the tables its plan reads.
#include "hostdb/postgres/postgres_select_guard.h"

#include <cctype>
#include <vector>

#include "hostdb/postgres/postgres_plan.h"
#include "hostdb/select_statement.h"

namespace vxfrpcs::hostdb {
namespace {

using Token = SqlToken;
using TokenKind = SqlTokenKind;

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsWord(const Token& token, const char* word) { return token.kind == TokenKind::Word && Upper(token.text) == word; }

bool IsPunct(const Token& token, const char* text) { return token.kind == TokenKind::Punct && token.text == text; }

// Words that PostgreSQL's grammar lets stand before "(" without calling anything, type names
// with their length or precision among them.
const std::set<std::string> kPostgresKeywords = {
    "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "ANY", "ALL", "SOME", "ON", "AS", "BY",
    "WHEN", "THEN", "ELSE", "CASE", "IS", "LIKE", "ILIKE", "BETWEEN", "UNION", "EXCEPT", "INTERSECT", "JOIN",
    "USING", "HAVING", "LIMIT", "OFFSET", "DISTINCT", "OVER", "FILTER", "GROUP", "LATERAL", "TO", "ROW",
    "CAST", "CHAR", "CHARACTER", "VARCHAR", "VARYING", "NUMERIC", "DECIMAL", "DEC", "TIME", "TIMESTAMP",
    "INTERVAL", "FLOAT", "BIT"};

// Functions of pg_catalog that compute from their arguments alone.
const std::set<std::string> kPostgresFunctions = {
    // aggregates and window functions
    "count", "sum", "avg", "min", "max", "stddev", "stddev_pop", "stddev_samp", "variance", "var_pop",
    "var_samp", "every", "bool_and", "bool_or", "string_agg", "row_number", "rank", "dense_rank",
    "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value", "last_value", "nth_value",
    // conditions
    "coalesce", "nullif", "greatest", "least",
    // numbers
    "abs", "ceil", "ceiling", "floor", "round", "trunc", "mod", "sign", "power", "sqrt", "cbrt", "exp", "ln",
    "log", "log10", "div", "gcd", "lcm", "scale",
    // characters
    "upper", "lower", "initcap", "length", "char_length", "character_length", "octet_length", "bit_length",
    "substr", "substring", "trim", "ltrim", "rtrim", "btrim", "lpad", "rpad", "replace", "position", "strpos",
    "overlay", "concat", "concat_ws", "left", "right", "repeat", "reverse", "translate", "split_part",
    "starts_with", "ascii", "chr", "to_hex",
    // dates and times
    "extract", "date_part", "date_trunc", "make_date", "make_time", "make_timestamp", "to_char", "to_date",
    "to_number", "to_timestamp", "age", "date", "text", "integer", "int", "bigint", "smallint"};

HostError NotChecked(const std::string& what) {
    return Refuse(kHostNotAllowed, "The query cannot be checked: " + what + " is not allowed.");
}

HostError NotAllowed(const std::string& what) {
    return Refuse(kHostNotAllowed, "The query may read host files only: " + what + " is not allowed.");
}

// The name a word or quoted name stands for in PostgreSQL: unquoted names fold to lower case.
std::string PostgresName(const Token& token) {
    if (token.kind == TokenKind::Quoted) {
        std::string name;
        for (size_t i = 1; i + 1 < token.text.size(); ++i) {
            name += token.text[i];
            if (token.text[i] == '"') ++i;
        }
        return name;
    }
    std::string name(token.text);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The letter that opens a special string when the string touches it: the word itself, or the
// end of a number ("1E'x'" may be read as 1 and E'x').
bool EndsInLetter(const Token& token, char letter) {
    if (token.kind == TokenKind::Word) return Upper(token.text) == std::string(1, letter);
    return token.kind == TokenKind::Number && std::toupper(static_cast<unsigned char>(token.text.back())) == letter;
}

bool IsName(const Token& token) { return token.kind == TokenKind::Word || token.kind == TokenKind::Quoted; }
}  // namespace

HostError CheckPostgresSelect(std::string_view sql) {
    std::vector<Token> tokens;
    if (HostError error = TokenizeSql(sql, tokens)) return error;
    // The significant tokens; a token that touches the one before it (no blank between) is marked.
    std::vector<const Token*> significant;
    std::vector<bool> attached;
    bool gap = true;
    for (const Token& token : tokens) {
        if (token.kind == TokenKind::Space) {
            if (token.text.rfind("/*", 0) == 0 && token.text.find("/*", 2) != std::string_view::npos) {
                return NotChecked("a comment inside a comment");
            }
            gap = true;
            continue;
        }
        if (token.kind == TokenKind::Quoted && token.text[0] != '"') {
            return NotChecked(std::string(token.text.substr(0, 1)) + " as a quote");
        }
        if (IsPunct(token, "$")) return NotChecked("a $ quote or parameter");
        significant.push_back(&token);
        attached.push_back(!gap);
        gap = false;
    }
    for (size_t i = 0; i < significant.size(); ++i) {
        const Token& token = *significant[i];
        const Token* before = i > 0 ? significant[i - 1] : nullptr;
        // E'...' reads backslashes as escapes, U&'...' and U&"..." spell characters by number.
        if ((token.kind == TokenKind::String || token.kind == TokenKind::Quoted) && attached[i] && before) {
            if (token.kind == TokenKind::String && EndsInLetter(*before, 'E')) return NotChecked("an E'' string");
            if (IsPunct(*before, "&") && i > 1 && attached[i - 1] && EndsInLetter(*significant[i - 2], 'U')) {
                return NotChecked("a U&'' string or name");
            }
        }
        const bool qualified = before && IsPunct(*before, ".") && i > 1 && IsName(*significant[i - 2]);
        const Token* next = i + 1 < significant.size() ? significant[i + 1] : nullptr;
        if (IsName(token) && next && IsPunct(*next, "(")) {
            const std::string name = PostgresName(token);
            if (qualified) return NotAllowed("function " + PostgresName(*significant[i - 2]) + "." + name);
            const bool keyword = token.kind == TokenKind::Word && kPostgresKeywords.count(Upper(token.text));
            if (!keyword && !kPostgresFunctions.count(name)) return NotAllowed("function " + name);
        }
        // A type named with its schema: after "::" or AS, or before a literal.
        if (qualified) {
            const Token* head = i > 2 ? significant[i - 3] : nullptr;
            const bool cast = head && (IsWord(*head, "AS") || (IsPunct(*head, ":") && i > 3 && IsPunct(*significant[i - 4], ":")));
            if (cast || (next && next->kind == TokenKind::String)) {
                return NotAllowed("type " + PostgresName(*significant[i - 2]) + "." + PostgresName(token));
            }
        }
    }
    return {};
}

HostError CheckPlannedReads(const std::string& plan, const std::map<std::string, std::string>& tables,
                            const std::set<std::string>& viewReads) {
    for (const PlannedScan& scan : PlannedScans(plan)) {
        const bool member = tables.count(scan.relation) && scan.alias.rfind(kMemberScanAlias, 0) == 0;
        if (!member && !viewReads.count(scan.relation)) {
            return NotAllowed("reading " + scan.relation);
        }
    }
    if (plan.find("\"Function Name\":") != std::string::npos) return NotAllowed("a function in the from list");
    return {};
}

}  // namespace vxfrpcs::hostdb
