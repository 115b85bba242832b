// A small expression reader over the statement's tokens: it finds the operands and operators of
// each arithmetic chain, types them from the fields they name, and writes exact functions where
// SQLite would compute in floating point. Anything it does not recognise passes unchanged.
#include "hostdb/decimal_expressions.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "hostdb/decimal_arithmetic.h"
#include "hostdb/select_statement.h"
#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb {
namespace {

// What the rewrite knows of a value: nothing, an integer of a binary field or a literal (its
// decimal precision: 5, 11 or 19 digits, as Db2 takes SMALLINT, INTEGER and BIGINT), or a decimal.
struct ValueType {
    enum class Kind { kUnknown, kInteger, kDecimal } kind = Kind::kUnknown;
    DecimalType decimal;
    bool fromData = false;  // a field or a decimal literal: SQLite would not compute it exactly
};

struct Operand {
    std::string text;  // as the statement has it, inner parts rewritten
    std::string exact; // the same as an argument of the exact functions
    ValueType type;
};

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

const std::set<std::string> kKeywords = {
    "SELECT", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER", "LIMIT", "OFFSET", "UNION", "ALL", "EXCEPT",
    "INTERSECT", "DISTINCT", "AS", "AND", "OR", "NOT", "IS", "IN", "LIKE", "GLOB", "MATCH", "REGEXP", "BETWEEN",
    "ESCAPE", "ISNULL", "NOTNULL", "ON", "USING", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL",
    "OUTER", "WHEN", "THEN", "ELSE", "END", "ASC", "DESC", "COLLATE", "WINDOW", "OVER", "FILTER", "VALUES", "NULLS",
    "FIRST", "LAST"};

HostField FieldOfType(const ValueType& type) {
    HostField field;
    if (type.kind == ValueType::Kind::kInteger) {
        field.kind = FieldKind::Binary;
        field.length = type.decimal.precision > 11 ? 18 : 9;
    } else {
        field.kind = FieldKind::Packed;
        field.length = static_cast<uint16_t>(type.decimal.precision);
        field.decimals = static_cast<uint8_t>(type.decimal.scale);
    }
    return field;
}

ValueType TypeOfField(const HostField& field) {
    ValueType type;
    type.fromData = true;
    switch (field.kind) {
        case FieldKind::Binary:
            if (field.decimals == 0) {
                type.kind = ValueType::Kind::kInteger;
                type.decimal = {field.length <= 4 ? 5 : field.length <= 9 ? 11 : 19, 0};
                return type;
            }
            // With places: a decimal of the digits its bytes hold, as binary(4,2) holds 327.67.
            type.kind = ValueType::Kind::kDecimal;
            type.decimal = {codec::BinaryRangeDigits(codec::BinaryLength(field.length)), field.decimals};
            return type;
        case FieldKind::Zoned:
        case FieldKind::Packed:
            type.kind = ValueType::Kind::kDecimal;
            type.decimal = {field.length, field.decimals};
            return type;
        default:
            return {};
    }
}

class Rewriter {
public:
    Rewriter(const std::vector<SqlToken>& tokens, const FieldLookup& lookup, ArithmeticSpelling spelling)
        : tokens_(tokens), lookup_(lookup), sqlite_(spelling == ArithmeticSpelling::kSqliteFunctions) {}

    HostError Run(std::string& out, std::vector<TypedColumn>& columns) {
        out = Range(0, tokens_.size(), true);
        columns = std::move(columns_);
        return error_;
    }

private:
    const std::vector<SqlToken>& tokens_;
    const FieldLookup& lookup_;
    const bool sqlite_;  // else PostgreSQL
    HostError error_;
    std::vector<TypedColumn> columns_;

    bool IsPunct(size_t i, std::string_view text) const {
        return i < tokens_.size() && tokens_[i].kind == SqlTokenKind::Punct && tokens_[i].text == text;
    }
    bool IsKeyword(size_t i, const char* word) const {
        return i < tokens_.size() && tokens_[i].kind == SqlTokenKind::Word && Upper(tokens_[i].text) == word;
    }
    size_t Skip(size_t i) const {
        while (i < tokens_.size() && tokens_[i].kind == SqlTokenKind::Space) ++i;
        return i;
    }
    std::string Spaces(size_t from, size_t to) const {
        std::string text;
        for (size_t i = from; i < to; ++i) text += tokens_[i].text;
        return text;
    }
    // The index after the parenthesis that closes the one at `open`.
    size_t Close(size_t open) const {
        int depth = 0;
        for (size_t i = open; i < tokens_.size(); ++i) {
            if (IsPunct(i, "(")) ++depth;
            if (IsPunct(i, ")") && --depth == 0) return i + 1;
        }
        return tokens_.size();
    }
    void Fail(const std::string& text) {
        if (!error_) error_ = Refuse(kHostMalformed, text);
    }

    bool StartsOperand(size_t i) const {
        if (i >= tokens_.size()) return false;
        const SqlToken& token = tokens_[i];
        switch (token.kind) {
            case SqlTokenKind::Number:
            case SqlTokenKind::String:
            case SqlTokenKind::Quoted: return true;
            case SqlTokenKind::Word: return !kKeywords.count(Upper(token.text));
            case SqlTokenKind::Punct: return token.text == "(" || token.text == "-" || token.text == "+";
            default: return false;
        }
    }

    // The operator at `i` (its text and how many tokens), or none.
    int Operator(size_t i, std::string& op) const {
        if (IsPunct(i, "|") && IsPunct(i + 1, "|")) {
            op = "||";
            return 2;
        }
        for (const char* text : {"+", "-", "*", "/", "%"}) {
            if (IsPunct(i, text)) {
                op = text;
                return 1;
            }
        }
        return 0;
    }

    // Tokens [begin, end) of one level: chains rewritten, the rest as written. `outer`: the
    // statement itself, whose first select list names the typed result columns.
    std::string Range(size_t begin, size_t end, bool outer) {
        std::string out;
        bool inSelectList = false;
        bool itemStart = false;
        bool listDone = false;
        size_t item = 0;
        bool positionsKnown = true;  // until a * item, whose columns are not counted
        for (size_t i = begin; i < end;) {
            if (outer && !listDone && IsKeyword(i, "SELECT")) {
                inSelectList = true;
                itemStart = true;
            } else if (inSelectList && (IsKeyword(i, "FROM") || IsPunct(i, ";"))) {
                inSelectList = false;
                listDone = true;
            }
            if (StartsOperand(i)) {
                size_t next = i;
                Operand operand = Chain(i, end, next);
                if (inSelectList && itemStart && positionsKnown) RecordItem(operand, next, end, item);
                out += operand.text;
                itemStart = false;
                i = next;
                continue;
            }
            if (inSelectList && tokens_[i].kind != SqlTokenKind::Space) {
                itemStart = IsPunct(i, ",") || IsKeyword(i, "DISTINCT") || IsKeyword(i, "ALL") || IsKeyword(i, "SELECT");
                if (IsPunct(i, ",")) ++item;
                if (IsPunct(i, "*")) positionsKnown = false;
            }
            out += tokens_[i].text;
            ++i;
        }
        return out;
    }

    // A select item that is one typed chain, followed by an alias, a comma or the from list.
    void RecordItem(const Operand& operand, size_t next, size_t end, size_t position) {
        if (operand.type.kind == ValueType::Kind::kUnknown || !operand.type.fromData) return;
        size_t i = Skip(next);
        if (IsKeyword(i, "AS")) i = Skip(i + 1);
        const bool alias = i < end && (tokens_[i].kind == SqlTokenKind::Quoted ||
                                       (tokens_[i].kind == SqlTokenKind::Word && !kKeywords.count(Upper(tokens_[i].text))));
        if (!alias && !(i >= end || IsPunct(i, ",") || IsKeyword(i, "FROM") || IsPunct(i, ";"))) {
            return;  // more follows the chain (a comparison, say): not the item's value alone
        }
        columns_.push_back({position, FieldOfType(operand.type)});
    }

    // operand (operator operand)*, with * / % before + - and || before both.
    Operand Chain(size_t i, size_t end, size_t& next) {
        std::vector<Operand> operands;
        std::vector<std::string> operators;
        std::vector<std::string> gaps;  // the blanks before each operator and after it
        operands.push_back(Primary(i, end, next));
        for (;;) {
            size_t at = Skip(next);
            std::string op;
            int width = at < end ? Operator(at, op) : 0;
            size_t after = Skip(at + static_cast<size_t>(width));
            if (width == 0 || !StartsOperand(after)) break;
            gaps.push_back(Spaces(next, at) + op + Spaces(at + static_cast<size_t>(width), after));
            operators.push_back(op);
            operands.push_back(Primary(after, end, next));
        }
        // Fold by precedence: || first, then * / %, then + -.
        for (const std::set<std::string>& level :
             {std::set<std::string>{"||"}, std::set<std::string>{"*", "/", "%"}, std::set<std::string>{"+", "-"}}) {
            for (size_t k = 0; k < operators.size();) {
                if (!level.count(operators[k])) {
                    ++k;
                    continue;
                }
                operands[k] = Combine(operands[k], operators[k], gaps[k], operands[k + 1]);
                operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                operators.erase(operators.begin() + static_cast<std::ptrdiff_t>(k));
                gaps.erase(gaps.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
        return operands.front();
    }

    // PostgreSQL's division rounds; div() truncates toward zero, and scaling the dividend first
    // leaves exactly `scale` places.
    static std::string TruncatedQuotient(const std::string& left, const std::string& right, int scale) {
        if (scale == 0) return "div(" + left + ", " + right + ")";
        const std::string power = std::to_string(scale);
        return "(div((" + left + ") * 1e" + power + ", " + right + ") * 1e-" + power + ")";
    }

    static std::string AsLargeInteger(const std::string& text, const ValueType& type) {
        return type.decimal.precision <= 5 ? "CAST(" + text + " AS INTEGER)" : text;
    }

    static std::string ExactCall(const char* function, const std::string& left, const std::string& right,
                                 const ValueType& type) {
        std::string call = std::string(function) + "(" + left + ", " + right + ", " +
                           std::to_string(type.decimal.precision) + ", " + std::to_string(type.decimal.scale) + ")";
        // Integers compare and sort as integers; decimals as the stored decimals do.
        return type.kind == ValueType::Kind::kInteger ? "CAST(" + call + " AS INTEGER)"
                                                      : "CAST(" + call + " AS TEXT) COLLATE HOSTDEC";
    }

    Operand Combine(const Operand& left, const std::string& op, const std::string& gap, const Operand& right) {
        Operand plain{left.text + gap + right.text, left.exact + gap + right.exact, {}};
        const bool exact = (left.type.fromData || right.type.fromData) && op != "||";
        if (!exact) return plain;
        ValueType a = left.type;
        ValueType b = right.type;
        // A value the rewrite cannot type takes part as a whole number; a fraction it turns out
        // to have is refused by the function rather than lost.
        for (ValueType* t : {&a, &b}) {
            if (t->kind == ValueType::Kind::kUnknown) *t = {ValueType::Kind::kInteger, {19, 0}, false};
        }
        ValueType result;
        result.fromData = true;
        if (a.kind == ValueType::Kind::kInteger && b.kind == ValueType::Kind::kInteger) {
            if (op == "%") return plain;  // exact in SQLite's integers
            // Db2 for i computes small integers as large ones: SMALLINT * SMALLINT is an INTEGER.
            result.kind = ValueType::Kind::kInteger;
            result.decimal = {std::max({11, a.decimal.precision, b.decimal.precision}), 0};
        } else {
            result.kind = ValueType::Kind::kDecimal;
            if (op == "%") {
                Fail("The % operator cannot be used with decimal values; the result would not be exact.");
                return plain;
            }
            if (op == "+" || op == "-") {
                result.decimal = SumOfTerms(a.decimal, b.decimal);
            } else if (op == "*") {
                result.decimal = ProductType(a.decimal, b.decimal);
            } else if (!QuotientType(a.decimal, b.decimal, result.decimal)) {
                Fail("A division of decimal values would have a negative scale (Db2 for i's rules).");
                return plain;
            }
        }
        // Integer results are checked in 18 digits so that every one is a 64-bit integer.
        ValueType checked = result;
        if (result.kind == ValueType::Kind::kInteger) checked.decimal = {18, 0};
        if (!sqlite_) {
            // NUMERIC and integer arithmetic is exact as written; the column is typed all the same.
            // PostgreSQL would keep smallint arithmetic in smallint and overflow at 32767.
            if (result.kind == ValueType::Kind::kInteger && op != "/") {
                return {AsLargeInteger(left.text, a) + gap + AsLargeInteger(right.text, b),
                        AsLargeInteger(left.exact, a) + gap + AsLargeInteger(right.exact, b), result};
            }
            if (op != "/") return {plain.text, plain.exact, result};
            std::string call = TruncatedQuotient(left.exact, right.exact, checked.decimal.scale);
            return {call, call, result};
        }
        const char* function = op == "+" ? "HOSTDEC_ADD" : op == "-" ? "HOSTDEC_SUB" : op == "*" ? "HOSTDEC_MUL" : "HOSTDEC_DIV";
        std::string call = ExactCall(function, left.exact, right.exact, checked);
        return {call, call, result};
    }

    Operand Primary(size_t i, size_t end, size_t& next) {
        // A unary sign.
        if (IsPunct(i, "-") || IsPunct(i, "+")) {
            size_t after = Skip(i + 1);
            std::string sign(tokens_[i].text);
            std::string gap = Spaces(i + 1, after);
            if (!StartsOperand(after)) {
                next = i + 1;
                return {sign, sign, {}};
            }
            Operand operand = Primary(after, end, next);
            if (sign == "+" || !operand.type.fromData || !sqlite_) {
                const bool typed = sign == "+" || !sqlite_;  // PostgreSQL negates exactly
                return {sign + gap + operand.text, sign + gap + operand.exact, typed ? operand.type : ValueType{}};
            }
            ValueType checked = operand.type;
            if (checked.kind == ValueType::Kind::kInteger) checked.decimal = {18, 0};
            std::string call = ExactCall("HOSTDEC_SUB", "0", operand.exact, checked);
            return {call, call, operand.type};
        }
        Operand operand = Atom(i, end, next);
        // COLLATE binds to its operand.
        size_t at = Skip(next);
        if (IsKeyword(at, "COLLATE")) {
            size_t name = Skip(at + 1);
            if (name < end) {
                std::string suffix = Spaces(next, name) + std::string(tokens_[name].text);
                operand.text += suffix;
                operand.exact += suffix;
                next = name + 1;
            }
        }
        return operand;
    }

    Operand Atom(size_t i, size_t end, size_t& next) {
        const SqlToken& token = tokens_[i];
        next = i + 1;
        std::string text(token.text);
        if (token.kind == SqlTokenKind::Number) {
            Operand operand{text, text, {}};
            const bool decimal = text.find('.') != std::string::npos;
            const bool other = text.find_first_not_of("0123456789.") != std::string::npos;
            if (other) return operand;  // an exponent or a hexadecimal literal
            std::string digits;
            for (char c : text) {
                if (c != '.') digits.push_back(c);
            }
            size_t first = digits.find_first_not_of('0');
            int precision = first == std::string::npos ? 1 : static_cast<int>(digits.size() - first);
            if (decimal) {
                int scale = static_cast<int>(text.size() - text.find('.') - 1);
                operand.type = {ValueType::Kind::kDecimal, {std::max({precision, scale, 1}), scale}, true};
                // SQLite would read a literal with a point as a double; PostgreSQL reads NUMERIC.
                if (sqlite_) operand.exact = "'" + text + "'";
            } else {
                operand.type = {ValueType::Kind::kInteger, {precision > 9 ? 19 : 11, 0}, false};
            }
            if (operand.type.decimal.precision > kMaxDecimalPrecision) operand.type = {};
            return operand;
        }
        if (token.kind == SqlTokenKind::String) return {text, text, {}};
        if (IsPunct(i, "(")) {
            size_t close = Close(i);
            next = close;
            size_t inner = Skip(i + 1);
            size_t innerEnd = close - 1;
            if (StartsOperand(inner)) {
                size_t after = inner;
                Operand operand = Chain(inner, innerEnd, after);
                if (Skip(after) == innerEnd) {
                    std::string head = "(" + Spaces(i + 1, inner);
                    std::string tail = Spaces(after, innerEnd) + ")";
                    return {head + operand.text + tail, head + operand.exact + tail, operand.type};
                }
            }
            std::string body = "(" + Range(i + 1, innerEnd, false) + ")";
            return {body, body, {}};
        }
        if (IsKeyword(i, "CASE")) {
            int depth = 0;
            size_t k = i;
            for (; k < end; ++k) {
                if (IsKeyword(k, "CASE")) ++depth;
                if (IsKeyword(k, "END") && --depth == 0) break;
            }
            std::string body = "CASE" + Range(i + 1, std::min(k, end), false) + (k < end ? "END" : "");
            next = std::min(k + 1, end);
            return {body, body, {}};
        }
        size_t open = Skip(i + 1);
        if (token.kind == SqlTokenKind::Word && IsPunct(open, "(")) return Call(i, open, next);
        // A column reference, perhaps qualified.
        std::string qualifier;
        std::string name = Unquoted(token);
        if (IsPunct(i + 1, ".") && i + 2 < end &&
            (tokens_[i + 2].kind == SqlTokenKind::Word || tokens_[i + 2].kind == SqlTokenKind::Quoted)) {
            qualifier = name;
            name = Unquoted(tokens_[i + 2]);
            text += "." + std::string(tokens_[i + 2].text);
            next = i + 3;
        }
        Operand operand{text, text, {}};
        if (const HostField* field = lookup_(qualifier, name)) operand.type = TypeOfField(*field);
        return operand;
    }

    static std::string Unquoted(const SqlToken& token) {
        if (token.kind != SqlTokenKind::Quoted) return Upper(token.text);
        return std::string(token.text.substr(1, token.text.size() - 2));
    }

    // name( arguments ): SUM and AVG of a decimal become exact, MIN and MAX keep its type.
    Operand Call(size_t nameAt, size_t open, size_t& next) {
        size_t close = Close(open);
        next = close;
        const std::string name = Upper(tokens_[nameAt].text);
        const std::string head = std::string(tokens_[nameAt].text) + Spaces(nameAt + 1, open) + "(";
        size_t inner = Skip(open + 1);
        const size_t innerEnd = close - 1;
        const bool distinct = IsKeyword(inner, "DISTINCT");
        size_t argument = distinct ? Skip(inner + 1) : inner;
        bool aggregate = name == "SUM" || name == "AVG" || name == "MIN" || name == "MAX";
        if (aggregate && StartsOperand(argument)) {
            size_t after = argument;
            Operand operand = Chain(argument, innerEnd, after);
            if (Skip(after) == innerEnd && operand.type.fromData && operand.type.kind != ValueType::Kind::kUnknown) {
                const std::string prefix = Spaces(open + 1, argument);  // DISTINCT included
                ValueType result = operand.type;
                if (name == "MIN" || name == "MAX" ||
                    (name == "SUM" && operand.type.kind == ValueType::Kind::kInteger)) {
                    // Decimals compare by value (their collation); SQLite sums integers exactly.
                    if (name == "SUM") result.decimal = {19, 0};
                    std::string call = head + prefix + operand.exact + ")";
                    return {call, call, result};
                }
                if (distinct) {
                    Fail("AVG of DISTINCT values and SUM of DISTINCT decimal values are not computed exactly.");
                    std::string call = head + prefix + operand.exact + ")";
                    return {call, call, {}};
                }
                ValueType checked = result;
                if (operand.type.kind == ValueType::Kind::kInteger) {
                    checked.decimal = {18, 0};  // AVG of integers is an integer, truncated
                } else {
                    result.decimal = name == "SUM" ? SumAggregateType(operand.type.decimal)
                                                   : AverageAggregateType(operand.type.decimal);
                    checked = result;
                }
                if (!sqlite_) {
                    std::string call = name == "SUM" ? head + prefix + operand.exact + ")"
                                                     : TruncatedQuotient("SUM(" + operand.exact + ")", "COUNT(" + operand.exact + ")",
                                                                         checked.decimal.scale);
                    return {call, call, result};
                }
                std::string function = name == "SUM" ? "HOSTDEC_SUM(" : "HOSTDEC_AVG(";
                std::string call = function + operand.exact + ", " + std::to_string(checked.decimal.precision) +
                                   ", " + std::to_string(checked.decimal.scale) + ")";
                call = checked.kind == ValueType::Kind::kInteger ? "CAST(" + call + " AS INTEGER)"
                                                                 : "CAST(" + call + " AS TEXT) COLLATE HOSTDEC";
                return {call, call, result};
            }
        }
        std::string call = head + Range(open + 1, innerEnd, false) + ")";
        return {call, call, {}};
    }
};

}  // namespace

HostError RewriteDecimalArithmetic(std::string_view text, const FieldLookup& lookup, ArithmeticSpelling spelling,
                                   std::string& rewritten, std::vector<TypedColumn>& columns) {
    std::vector<SqlToken> tokens;
    if (HostError error = TokenizeSql(text, tokens)) return error;
    Rewriter rewriter(tokens, lookup, spelling);
    return rewriter.Run(rewritten, columns);
}

const HostField* TypedResult(const std::vector<TypedColumn>& columns, size_t position) {
    for (const TypedColumn& column : columns) {
        if (column.position == position) return &column.type;
    }
    return nullptr;
}

}  // namespace vxfrpcs::hostdb
