// The from-list rewrite of select statements, shared by every engine. The tokenizer reads
// strings, quoted identifiers and comments as SQLite does, so a replacement happens only where
// SQLite itself would see a table name; each engine's guard runs on the rewritten text.
#include "hostdb/select_statement.h"

#include <cctype>
#include <charconv>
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

}  // namespace vxfrpcs::hostdb
