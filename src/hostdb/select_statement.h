// Select statements from the library: the file references "LIB/FILE(MBR)" in their from lists
// become subqueries over the members' records. What every engine's guard shares is here: the
// tokens, no internal table named, one statement; each engine's own guard is in its folder.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/host_database.h"
#include "hostdb/host_error.h"
#include "hostdb/host_field.h"

namespace vxfrpcs::hostdb {

// The statement's tokens as SQLite reads them: strings, quoted identifiers and comments whole.
enum class SqlTokenKind { Space, Word, Quoted, String, Number, Punct };
struct SqlToken {
    SqlTokenKind kind;
    std::string_view text;
};
HostError TokenizeSql(std::string_view text, std::vector<SqlToken>& tokens);

// Resolves one file reference of a from list into the SQL that stands for it (a parenthesized
// subquery) and the record table it reads.
using FileResolver = std::function<HostError(const FileReference& reference, std::string& sql,
                                             std::string& table)>;

// Replaces every file reference at a table position of the statement; a reference without an
// alias gets the file's name as alias. Everything else of the text is kept as it is.
// `tables` receives the record tables the statement may read.
HostError RewriteSelect(std::string_view text, const FileResolver& resolve, std::string& sql,
                        std::map<std::string, std::string>& tables);

// A select is rewritten in two steps so that the decimal rewrite between them never reads a file
// reference as arithmetic ("LIB/PRICE" is no division): RewriteSelect with a resolver that
// answers FileReferencePlaceholder(n) for the n-th reference, then ReplacePlaceholders with the
// references in that order and the resolver that gives their SQL.
std::string FileReferencePlaceholder(size_t index);
HostError ReplacePlaceholders(std::string_view text, const std::vector<FileReference>& references,
                              const FileResolver& resolve, std::string& sql,
                              std::map<std::string, std::string>& tables);

// Whether a ';' outside strings, quoted names and comments is followed by more than blanks.
bool HoldsSecondStatement(std::string_view sql);

}  // namespace vxfrpcs::hostdb
