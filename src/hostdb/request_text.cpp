// Parsing of the options clause, the extract requests and the replace statement.
#include "hostdb/request_text.h"

#include <cctype>
#include <charconv>
#include <map>
#include <set>

namespace vxfrpcs::hostdb {
namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Keyword clauses "KEY(value)" separated by blanks, each keyword at most once. A quoted value
// ('...') of the keywords in `quoted` holds any character; '' in it is one apostrophe, and the
// single apostrophe that closes it must be followed by ')'.
class ClauseParser {
public:
    ClauseParser(std::set<std::string> keywords, std::set<std::string> quoted)
        : keywords_(std::move(keywords)), quoted_(std::move(quoted)) {}

    bool Parse(std::string_view text, std::map<std::string, std::string>& values) {
        text_ = text;
        values.clear();
        return From(0, values);
    }
    const std::string& problem() const { return problem_; }

private:
    bool From(size_t pos, std::map<std::string, std::string>& values) {
        while (pos < text_.size() && text_[pos] == ' ') ++pos;
        if (pos == text_.size()) return true;
        size_t open = text_.find('(', pos);
        if (open == std::string_view::npos) return Fail("\"" + std::string(text_.substr(pos)) + "\" is not a clause.");
        std::string keyword = Upper(text_.substr(pos, open - pos));
        if (!keywords_.count(keyword)) return Fail("Unknown clause " + keyword + ".");
        if (values.count(keyword)) return Fail("Clause " + keyword + " is given twice.");
        size_t start = open + 1;
        if (quoted_.count(keyword) && start < text_.size() && text_[start] == '\'') {
            std::string value;
            size_t end = start + 1;
            for (;; ++end) {
                if (end >= text_.size()) return Fail("The text of " + keyword + " has no end.");
                if (text_[end] != '\'') {
                    value += text_[end];
                } else if (end + 1 < text_.size() && text_[end + 1] == '\'') {
                    value += '\'';
                    ++end;
                } else {
                    break;
                }
            }
            size_t close = end + 1;
            if (close >= text_.size() || text_[close] != ')') {
                return Fail("The text of " + keyword + " must be followed by ')'; an apostrophe in it is written ''.");
            }
            if (close + 1 < text_.size() && text_[close + 1] != ' ') return Fail("A blank must follow clause " + keyword + ".");
            values[keyword] = std::move(value);
            return From(close + 1, values);
        }
        size_t close = text_.find(')', start);
        if (close == std::string_view::npos) return Fail("Clause " + keyword + " has no ')'.");
        if (close + 1 < text_.size() && text_[close + 1] != ' ') return Fail("A blank must follow clause " + keyword + ".");
        values[keyword] = std::string(text_.substr(start, close - start));
        return From(close + 1, values);
    }
    bool Fail(std::string problem) {
        if (problem_.empty()) problem_ = std::move(problem);
        return false;
    }

    std::set<std::string> keywords_;
    std::set<std::string> quoted_;
    std::string_view text_;
    std::string problem_;
};

// The statement's first word, upper case; `rest` gets what follows it.
std::string FirstWord(std::string_view text, std::string_view* rest = nullptr) {
    text = Trim(text);
    size_t end = 0;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
    if (rest) *rest = text.substr(end);
    return Upper(text.substr(0, end));
}

// A separator value: DFT gives the default, NUL none, a quoted character one of `allowed`.
std::optional<char> ParseSeparator(const std::string& value, std::string_view allowed, char fallback) {
    if (value == "DFT") return fallback;
    if (value == "NUL") return '\0';
    if (value.size() == 3 && value[0] == '\'' && value[2] == '\'' && allowed.find(value[1]) != std::string_view::npos) {
        return value[1];
    }
    return std::nullopt;
}

HostError Unsupported(const std::string& clause, const std::string& value) {
    return Refuse(kHostUnsupportedOption, clause + "(" + value + ") is not supported by this host.");
}

HostError YesNo(const std::map<std::string, std::string>& values, const char* keyword, bool& flag) {
    auto found = values.find(keyword);
    if (found == values.end()) return {};
    std::string value = Upper(Trim(found->second));
    if (value != "YES" && value != "NO") return Unsupported(keyword, found->second);
    flag = value == "YES";
    return {};
}

}  // namespace

RequestKind ClassifyRequest(std::string_view text) {
    std::string word = FirstWord(text);
    if (word == "OPTIONS") return RequestKind::Options;
    if (word == "EXTRACT") return RequestKind::Extract;
    if (word == "SELECT") return RequestKind::Select;
    if (word == "REPLACE") return RequestKind::Replace;
    return RequestKind::Unknown;
}

HostError ParseOptions(std::string_view text, TransferOptions& options) {
    std::string_view rest;
    FirstWord(text, &rest);
    ClauseParser parser({"IGNDECERR", "TIMFMT", "TIMSEP", "DATFMT", "DATSEP", "SRTSEQ"}, {"SRTSEQ"});
    std::map<std::string, std::string> values;
    if (!parser.Parse(rest, values)) return Refuse(kHostMalformed, "OPTIONS: " + parser.problem());
    options = {};
    for (const auto& [keyword, raw] : values) {
        std::string value = Upper(Trim(raw));
        if (keyword == "IGNDECERR") {
            if (value != "Y" && value != "N") return Unsupported(keyword, raw);
            options.ignoreDecimalErrors = value == "Y";
        } else if (keyword == "TIMFMT") {
            static const std::map<std::string, TimeFormat> formats = {
                {"DDS", TimeFormat::Iso}, {"DFT", TimeFormat::Iso}, {"ISO", TimeFormat::Iso},
                {"EUR", TimeFormat::Eur}, {"HMS", TimeFormat::Hms}, {"JIS", TimeFormat::Jis},
                {"USA", TimeFormat::Usa}};
            auto found = formats.find(value);
            if (found == formats.end()) return Unsupported(keyword, raw);
            options.dateTime.timeFormat = found->second;
        } else if (keyword == "DATFMT") {
            static const std::map<std::string, DateFormat> formats = {
                {"DDS", DateFormat::Iso}, {"DFT", DateFormat::Iso}, {"ISO", DateFormat::Iso},
                {"DMY", DateFormat::Dmy}, {"EUR", DateFormat::Eur}, {"JIS", DateFormat::Jis},
                {"JUL", DateFormat::Julian}, {"MDY", DateFormat::Mdy}, {"USA", DateFormat::Usa},
                {"YMD", DateFormat::Ymd}};
            auto found = formats.find(value);
            if (found == formats.end()) return Unsupported(keyword, raw);
            options.dateTime.dateFormat = found->second;
        } else if (keyword == "TIMSEP" || keyword == "DATSEP") {
            const bool time = keyword == "TIMSEP";
            std::optional<char> separator = ParseSeparator(std::string(Trim(raw)), time ? " :,." : " ,-./", time ? ':' : '/');
            if (!separator) return Unsupported(keyword, raw);
            (time ? options.dateTime.timeSeparator : options.dateTime.dateSeparator) = *separator;
        } else if (keyword == "SRTSEQ") {
            if (value == "*HEX" || value == "*JOB") {
                options.sortSequence = SortSequence::Hex;
            } else if (value == "*LANGIDSHR") {
                options.sortSequence = SortSequence::SharedWeight;
            } else if (value == "*LANGIDUNQ") {
                options.sortSequence = SortSequence::UniqueWeight;
            } else {
                return Refuse(kHostUnsupportedOption, "Sort sequence " + std::string(raw) +
                                                          " is not supported; use *HEX, *LANGIDSHR or *LANGIDUNQ.");
            }
        }
    }
    return {};
}

HostError ParseExtract(std::string_view text, ExtractRequest& request) {
    std::string_view rest;
    FirstWord(text, &rest);
    rest = Trim(rest);
    request = {};
    std::string upper = Upper(rest);
    if (upper.rfind("TABLES(PHY)", 0) == 0) {
        rest.remove_prefix(11);
    } else if (upper.rfind("COLUMNS", 0) == 0) {
        request.columns = true;
        rest.remove_prefix(7);
    } else {
        return Refuse(kHostMalformed, "EXTRACT takes TABLES(PHY) or COLUMNS.");
    }
    if (!rest.empty() && rest.front() != ' ') return Refuse(kHostMalformed, "A blank must come before the name pattern.");
    request.pattern = std::string(Trim(rest));
    if (request.columns && request.pattern.empty()) {
        return Refuse(kHostMalformed, "EXTRACT COLUMNS needs a file: LIB/FILE.");
    }
    return {};
}

HostError ParseReplace(std::string_view text, ReplaceRequest& request) {
    std::string_view rest;
    FirstWord(text, &rest);
    request = {};
    std::string upper = Upper(rest);
    size_t into = upper.find(" INTO ");
    if (into == std::string::npos) return Refuse(kHostMalformed, "REPLACE: \" into \" is missing.");
    std::string_view list = Trim(rest.substr(0, into));
    if (list.empty()) return Refuse(kHostMalformed, "REPLACE: the field list is empty.");
    if (list != "*") {
        while (true) {
            size_t comma = list.find(',');
            std::string name;
            std::string_view item = Trim(list.substr(0, comma));
            if (!NormalizeName(item, name)) return Refuse(kHostMalformed, "REPLACE: \"" + std::string(item) + "\" is not a field name.");
            for (const std::string& other : request.fields) {
                if (other == name) return Refuse(kHostMalformed, "REPLACE: field " + name + " is named twice.");
            }
            request.fields.push_back(name);
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    std::string_view after = Trim(rest.substr(into + 6));
    size_t blank = after.find(' ');
    if (HostError error = ParseFileReference(after.substr(0, blank), request.target)) return error;
    std::string_view clauses = blank == std::string_view::npos ? std::string_view() : after.substr(blank);
    ClauseParser parser({"CRTFILE", "FILETYPE", "RCDLEN", "REFFILE", "PUBAUT", "FILETEXT", "CRTMBR", "MBRTEXT", "MBROPT"},
                        {"FILETEXT", "MBRTEXT"});
    std::map<std::string, std::string> values;
    if (!parser.Parse(clauses, values)) return Refuse(kHostMalformed, "REPLACE: " + parser.problem());
    if (HostError error = YesNo(values, "CRTFILE", request.createFile)) return error;
    if (HostError error = YesNo(values, "CRTMBR", request.createMember)) return error;
    if (auto found = values.find("FILETYPE"); found != values.end()) {
        std::string value = Upper(Trim(found->second));
        if (value != "DATA" && value != "SOURCE") return Unsupported("FILETYPE", found->second);
        request.fileType = value == "DATA" ? FileType::Data : FileType::Source;
    }
    if (auto found = values.find("RCDLEN"); found != values.end()) {
        std::string_view value = Trim(found->second);
        int length = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (ec != std::errc() || end != value.data() + value.size()) return Unsupported("RCDLEN", found->second);
        request.recordLength = length;
    }
    if (auto found = values.find("REFFILE"); found != values.end()) request.referenceFile = std::string(Trim(found->second));
    if (auto found = values.find("PUBAUT"); found != values.end()) {
        std::string value = Upper(Trim(found->second));
        if (value == "ALL") request.authority = PublicAuthority::All;
        else if (value == "READ") request.authority = PublicAuthority::Read;
        else if (value == "READ/WRITE") request.authority = PublicAuthority::ReadWrite;
        else if (value == "NONE") request.authority = PublicAuthority::None;
        else return Unsupported("PUBAUT", found->second);
    }
    if (auto found = values.find("FILETEXT"); found != values.end()) request.fileText = found->second;
    if (auto found = values.find("MBRTEXT"); found != values.end()) request.memberText = found->second;
    if (auto found = values.find("MBROPT"); found != values.end()) {
        std::string value = Upper(Trim(found->second));
        if (value != "*ADD" && value != "*REPLACE") return Unsupported("MBROPT", found->second);
        request.add = value == "*ADD";
    }
    return {};
}

}  // namespace vxfrpcs::hostdb
