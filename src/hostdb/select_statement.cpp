// The from-list rewrite of select statements and the authorizer that guards them. The tokenizer
// reads strings, quoted identifiers and comments as SQLite does, so a replacement happens only
// where SQLite itself would see a table name.
#include "hostdb/select_statement.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <set>
#include <vector>

namespace vxfrpcs::hostdb {
namespace {

using TokenKind = SqlTokenKind;
using Token = SqlToken;

// A name may also begin with $ # @ and a letter ($AMT); $1 and $$ stay what they are.
bool WordStart(unsigned char c, unsigned char next) {
    return std::isalpha(c) || c == '_' || c >= 0x80 || ((c == '$' || c == '#' || c == '@') && std::isalpha(next));
}
// IBM i's names hold # and @ as well (QTY#, F@1): a word here, quoted before an engine sees it.
bool WordPart(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c == '@' || c >= 0x80; }

HostError Tokenize(std::string_view text, std::vector<Token>& tokens) {
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        unsigned char c = static_cast<unsigned char>(text[i]);
        TokenKind kind = TokenKind::Punct;
        if (std::isspace(c)) {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            kind = TokenKind::Space;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            i = text.find('\n', i);
            i = i == std::string_view::npos ? text.size() : i + 1;
            kind = TokenKind::Space;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
            kind = TokenKind::Space;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : static_cast<char>(c);
            ++i;
            while (true) {
                if (i >= text.size()) return Refuse(kHostMalformed, "The statement has an unclosed quote.");
                if (text[i] == close) {
                    if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == '\'' ? TokenKind::String : TokenKind::Quoted;
        } else if (WordStart(c, i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0)) {
            while (i < text.size() && WordPart(static_cast<unsigned char>(text[i]))) ++i;
            kind = TokenKind::Word;
        } else if (std::isdigit(c)) {
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
            kind = TokenKind::Number;
        } else {
            ++i;
        }
        tokens.push_back({kind, text.substr(start, i - start)});
    }
    return {};
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsWord(const Token& token, const char* word) {
    return token.kind == TokenKind::Word && Upper(token.text) == word;
}

// Words that end a from list at their depth, and words that cannot be an alias.
const std::set<std::string> kFromListEnd = {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT",
                                            "UNION", "EXCEPT", "INTERSECT", "WINDOW"};
const std::set<std::string> kNotAlias = {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION",
                                         "EXCEPT", "INTERSECT", "WINDOW", "ON", "USING", "JOIN",
                                         "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL",
                                         "OUTER"};

// Functions whose arguments hold FROM as a keyword of their own.
const std::set<std::string> kFromArgumentFunctions = {"EXTRACT", "SUBSTRING", "TRIM", "OVERLAY"};

// The name an identifier token stands for: quotes taken off, doubled quotes made single.
std::string IdentifierName(const Token& token) {
    if (token.kind != TokenKind::Quoted) return std::string(token.text);
    char close = token.text.front() == '[' ? ']' : token.text.front();
    std::string name;
    std::string_view inner = token.text.substr(1, token.text.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
        name.push_back(inner[i]);
        if (inner[i] == close && close != ']') ++i;
    }
    return name;
}

// The host's own tables, their key column and SQLite's catalog: SQLite compares names without
// regard to ASCII case, so neither may any spelling of them stand in a query. Only the rewrite
// of a file reference reads a record table, and only the rows of the member it names.
bool NamesInternalObject(const Token& token) {
    if (token.kind != TokenKind::Word && token.kind != TokenKind::Quoted) return false;
    std::string name = Upper(IdentifierName(token));
    return name.rfind("HOSTDB_", 0) == 0 || name.rfind("SQLITE_", 0) == 0;
}

size_t NextSignificant(const std::vector<Token>& tokens, size_t i) {
    while (i < tokens.size() && tokens[i].kind == TokenKind::Space) ++i;
    return i;
}

struct Guard {
    const std::map<std::string, std::string>* tables = nullptr;
    std::string denied;
};

int Authorize(void* data, int action, const char* first, const char* second, const char* database,
              const char*) {
    Guard& guard = *static_cast<Guard*>(data);
    auto deny = [&](std::string what) {
        if (guard.denied.empty()) guard.denied = std::move(what);
        return SQLITE_DENY;
    };
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ:
            // A count of a whole record table is authorized without a schema name; only "main"
            // holds tables (nothing can be attached and a select creates nothing).
            if (first && (!database || std::strcmp(database, "main") == 0) && guard.tables->count(first)) return SQLITE_OK;
            return deny(std::string("reading ") + (first ? first : "a table") + " is not allowed");
        case SQLITE_FUNCTION: {
            static const std::set<std::string> kDenied = {"LOAD_EXTENSION", "READFILE", "WRITEFILE",
                                                          "EDIT", "FTS3_TOKENIZER"};
            if (second && kDenied.count(Upper(second))) return deny(std::string("function ") + second + " is not allowed");
            return SQLITE_OK;
        }
        case SQLITE_PRAGMA: return deny("PRAGMA is not allowed");
        case SQLITE_ATTACH:
        case SQLITE_DETACH: return deny("ATTACH and DETACH are not allowed");
        default: return deny("only reading is allowed");
    }
}

bool IsPunct(const Token& token, const char* text) { return token.kind == TokenKind::Punct && token.text == text; }

// The characters of a host name as a from list writes it; '*' opens a special value (*LIBL).
bool HostNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '#' || c == '@' || c == '_';
}
size_t HostNameEnd(std::string_view text, size_t at) {
    if (at < text.size() && text[at] == '*') ++at;
    while (at < text.size() && HostNameCharacter(text[at])) ++at;
    return at;
}

// What stands at a table position: a file reference [LIB/]FILE[(MEMBER)], written without
// blanks; a schema-qualified table (never a host file); or something else (a table function).
enum class FromItem { File, Qualified, Other };
FromItem ReadFromItem(std::string_view text, size_t start, size_t& end) {
    end = HostNameEnd(text, start);
    if (end == start) return FromItem::Other;
    if (end < text.size() && text[end] == '.') {
        end = HostNameEnd(text, end + 1);
        return FromItem::Qualified;
    }
    const bool library = end < text.size() && text[end] == '/';
    if (library) end = HostNameEnd(text, end + 1);
    if (end < text.size() && text[end] == '(') {
        size_t member = HostNameEnd(text, end + 1);
        if (member > end + 1 && member < text.size() && text[member] == ')') {
            end = member + 1;
        } else if (!library) {
            return FromItem::Other;  // a call: name(arguments)
        } else {
            size_t close = text.find(')', end);  // ParseFileReference says what is wrong in it
            end = close == std::string_view::npos ? text.size() : close + 1;
        }
    }
    return FromItem::File;
}

// The alias a reference without one gets: the file's name, quoted ($ # @ are no SQL name) in
// lower case, as a name the statement writes reaches it on either engine (PostgreSQL folds
// unquoted names to lower case, SQLite ignores case).
std::string QuotedAlias(std::string_view reference) {
    FileReference parsed;
    ParseFileReference(reference, parsed);
    std::string alias = "\"";
    for (char c : parsed.file) alias += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return alias + "\"";
}

HostError AppendFileReference(std::string_view text, const FileResolver& resolve, std::string& sql,
                              std::map<std::string, std::string>& tables) {
    FileReference reference;
    if (HostError error = ParseFileReference(text, reference)) return error;
    std::string replacement, table;
    if (HostError error = resolve(reference, replacement, table)) return error;
    tables[table] = reference.file;
    sql += replacement;
    return {};
}

// The names a statement gives to common table expressions and windows ("NAME [(...)] AS ("):
// a from item of that name reads the expression, not a host file. Spelling a table's name so
// gains nothing: only the members' subqueries can name a record table (see NamesInternalObject).
std::set<std::string> NamedExpressions(const std::vector<Token>& tokens) {
    std::set<std::string> names;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Word && tokens[i].kind != TokenKind::Quoted) continue;
        size_t next = NextSignificant(tokens, i + 1);
        if (next < tokens.size() && IsPunct(tokens[next], "(")) {
            size_t depth = 0;
            for (; next < tokens.size(); ++next) {
                if (IsPunct(tokens[next], "(")) ++depth;
                if (IsPunct(tokens[next], ")") && --depth == 0) break;
            }
            next = NextSignificant(tokens, next + 1);
        }
        if (next >= tokens.size() || !IsWord(tokens[next], "AS")) continue;
        next = NextSignificant(tokens, next + 1);
        if (next < tokens.size() && IsPunct(tokens[next], "(")) names.insert(Upper(IdentifierName(tokens[i])));
    }
    return names;
}

// A file reference at table position `i` goes into `sql` as its member's subquery, with the
// file's name as alias where it has none; `replaced` false: what stands there is no reference.
HostError RewriteFileReference(std::string_view text, const std::vector<Token>& tokens, size_t i,
                               const std::set<std::string>& expressions, const FileResolver& resolve, std::string& sql,
                               std::map<std::string, std::string>& tables, size_t& last, bool& replaced) {
    replaced = false;
    auto offset = [&](const Token& token) { return static_cast<size_t>(token.text.data() - text.data()); };
    const size_t start = offset(tokens[i]);
    size_t end = start;
    FromItem item = tokens[i].kind == TokenKind::Quoted ? (end += tokens[i].text.size(), FromItem::File)
                                                        : ReadFromItem(text, start, end);
    const std::string_view reference = text.substr(start, end - start);
    if (item == FromItem::File && expressions.count(Upper(reference))) item = FromItem::Other;
    if (item == FromItem::Qualified) {
        return Refuse(kHostNotAllowed, "The query may read host files only: reading " + std::string(reference) + " is not allowed.");
    }
    if (item == FromItem::Other) return {};
    size_t after = i;
    while (after < tokens.size() && offset(tokens[after]) < end) ++after;
    last = after - 1;
    if (offset(tokens[last]) + tokens[last].text.size() != end) {
        return Refuse(kHostMalformed, "\"" + std::string(reference) + "\" is not a file name.");
    }
    if (HostError error = AppendFileReference(reference, resolve, sql, tables)) return error;
    const size_t next = NextSignificant(tokens, after);
    const bool hasAlias = next < tokens.size() &&
                          ((tokens[next].kind == TokenKind::Word && !kNotAlias.count(Upper(tokens[next].text))) ||
                           tokens[next].kind == TokenKind::Quoted);
    if (!hasAlias) sql += " AS " + QuotedAlias(reference);
    replaced = true;
    return {};
}

}  // namespace

HostError TokenizeSql(std::string_view text, std::vector<SqlToken>& tokens) { return Tokenize(text, tokens); }

HostError RewriteSelect(std::string_view text, const FileResolver& resolve, std::string& sql,
                        std::map<std::string, std::string>& tables) {
    std::vector<Token> tokens;
    if (HostError error = Tokenize(text, tokens)) return error;
    size_t first = NextSignificant(tokens, 0);
    if (first == tokens.size() || !IsWord(tokens[first], "SELECT")) {
        return Refuse(kHostMalformed, "A query must begin with SELECT.");
    }
    sql.clear();
    tables.clear();
    // Per parenthesis depth: whether a from list is being read there. A parenthesis that opens at
    // a table position holds a from item of its own (joins, or a subquery that its SELECT starts),
    // so references however deeply nested are all found.
    std::vector<bool> inFromList(1, false);
    // Per depth: the arguments of a function whose FROM is a keyword of its own (EXTRACT(YEAR FROM D)).
    std::vector<bool> inArguments(1, false);
    const std::set<std::string> expressions = NamedExpressions(tokens);
    const Token* previous = nullptr;  // last significant token
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        size_t depth = inFromList.size() - 1;
        if (token.kind == TokenKind::Space) {
            sql += token.text;
            continue;
        }
        const bool tablePosition = inFromList[depth] && previous &&
                                   (IsWord(*previous, "FROM") || IsWord(*previous, "JOIN") ||
                                    (previous->kind == TokenKind::Punct && previous->text == ","));
        if (NamesInternalObject(token)) {
            return Refuse(kHostNotAllowed, "The query may read host files only: reading " + IdentifierName(token) +
                                               " is not allowed.");
        }
        if (tablePosition && IsPunct(token, "(")) {
            inFromList.push_back(true);
            inArguments.push_back(false);
            sql += token.text;
            continue;  // the item inside stands at a table position too
        }
        if (tablePosition && (IsWord(token, "LATERAL") || IsWord(token, "ONLY"))) {
            sql += token.text;
            continue;
        }
        if (tablePosition && (IsWord(token, "SELECT") || IsWord(token, "VALUES") || IsWord(token, "WITH") ||
                              IsWord(token, "TABLE"))) {
            inFromList[depth] = false;  // a subquery: its own FROM starts its from list
        } else if (tablePosition) {
            size_t last = i;  // the reference's last token
            bool replaced = false;
            if (HostError error = RewriteFileReference(text, tokens, i, expressions, resolve, sql, tables, last, replaced)) {
                return error;
            }
            if (replaced) {
                previous = &tokens[last];
                i = last;
                continue;
            }
        }
        if (IsPunct(token, "(")) {
            inFromList.push_back(false);
            inArguments.push_back(previous && previous->kind == TokenKind::Word &&
                                  kFromArgumentFunctions.count(Upper(previous->text)));
        } else if (IsPunct(token, ")")) {
            if (inFromList.size() > 1) inFromList.pop_back();
            if (inArguments.size() > 1) inArguments.pop_back();
        } else if (IsPunct(token, ";")) {
            inFromList.assign(1, false);
            inArguments.assign(1, false);
        } else if (IsWord(token, "FROM") && !inArguments[depth]) {
            inFromList[depth] = true;
        } else if (token.kind == TokenKind::Word && kFromListEnd.count(Upper(token.text))) {
            inFromList[depth] = false;
        }
        sql += token.text;
        previous = &token;
    }
    return {};
}

namespace {

constexpr std::string_view kPlaceholderPrefix = "hostdb_file_reference_";

// The reference a placeholder token stands for, or null.
const FileReference* Placeholder(const Token& token, const std::vector<FileReference>& references) {
    if (token.kind != TokenKind::Word || token.text.substr(0, kPlaceholderPrefix.size()) != kPlaceholderPrefix) return nullptr;
    const std::string_view digits = token.text.substr(kPlaceholderPrefix.size());
    size_t index = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (ec != std::errc() || end != digits.data() + digits.size() || index >= references.size()) return nullptr;
    return &references[index];
}

}  // namespace

std::string FileReferencePlaceholder(size_t index) { return std::string(kPlaceholderPrefix) + std::to_string(index); }

HostError ReplacePlaceholders(std::string_view text, const std::vector<FileReference>& references,
                              const FileResolver& resolve, std::string& sql,
                              std::map<std::string, std::string>& tables) {
    std::vector<Token> tokens;
    if (HostError error = Tokenize(text, tokens)) return error;
    sql.clear();
    tables.clear();
    for (const Token& token : tokens) {
        if (const FileReference* reference = Placeholder(token, references)) {
            std::string replacement, table;
            if (HostError error = resolve(*reference, replacement, table)) return error;
            tables[table] = reference->file;
            sql += replacement;
        } else if (token.kind == TokenKind::Word && token.text.find_first_of("$#@") != std::string_view::npos) {
            // A name that the engines would read otherwise ($ opens PostgreSQL's quotes and
            // SQLite's parameters, # and @ are operators or parameters): quoted, in lower case,
            // as the member subqueries spell their columns.
            sql += "\"";
            for (char c : token.text) sql += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            sql += "\"";
        } else {
            sql += token.text;
        }
    }
    return {};
}

bool HoldsSecondStatement(std::string_view sql) {
    std::vector<Token> tokens;
    if (Tokenize(sql, tokens)) return false;  // an unclosed quote: the database refuses it
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Punct && tokens[i].text == ";") return NextSignificant(tokens, i + 1) < tokens.size();
    }
    return false;
}

HostError PrepareGuardedSelect(sqlite3* db, const std::string& sql,
                               const std::map<std::string, std::string>& tables,
                               sqlite3_stmt** statement) {
    *statement = nullptr;
    Guard guard;
    guard.tables = &tables;
    sqlite3_set_authorizer(db, Authorize, &guard);
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), 0, statement, &tail);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(*statement);
        *statement = nullptr;
        if (!guard.denied.empty() || (rc & 0xFF) == SQLITE_AUTH) {
            return Refuse(kHostNotAllowed, "The query may read host files only: " +
                                               (guard.denied.empty() ? message : guard.denied) + ".");
        }
        if (message.rfind("no such column: ", 0) == 0) {
            return Refuse(kHostNoField, "Field " + message.substr(16) + " is not in the file.");
        }
        return Refuse(kHostMalformed, "The query is not valid: " + message + ".");
    }
    auto refuse = [&](uint16_t code, const char* text) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
        return Refuse(code, text);
    };
    if (!*statement) return Refuse(kHostMalformed, "The query is empty.");
    for (; tail && *tail; ++tail) {
        if (!std::isspace(static_cast<unsigned char>(*tail))) return refuse(kHostNotAllowed, "The query must be one statement.");
    }
    if (!sqlite3_stmt_readonly(*statement)) return refuse(kHostNotAllowed, "The query may only read.");
    if (sqlite3_bind_parameter_count(*statement) != 0) return refuse(kHostMalformed, "The query may not hold parameters.");
    return {};
}

}  // namespace vxfrpcs::hostdb

namespace vxfrpcs::hostdb {
namespace {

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
    if (HostError error = Tokenize(sql, tokens)) return error;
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

}  // namespace vxfrpcs::hostdb
