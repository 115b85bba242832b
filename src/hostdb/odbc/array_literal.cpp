// PostgreSQL array text of a row array's column: every element quoted, its quotes and
// backslashes escaped, so that no value is read as a delimiter, NULL or a nested array.
#include "hostdb/odbc/array_literal.h"

#include <sqlext.h>

namespace vxfrpcs::hostdb::odbc {
namespace {

void AppendQuotedText(const char* text, size_t length, std::string& literal) {
    literal += '"';
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '"' || text[i] == '\\') literal += '\\';
        literal += text[i];
    }
    literal += '"';
}

void AppendQuotedHex(const char* bytes, size_t length, std::string& literal) {
    static constexpr char kDigits[] = "0123456789abcdef";
    literal += "\"\\\\x";  // bytea's \x, its backslash escaped for the array
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        literal += kDigits[byte >> 4];
        literal += kDigits[byte & 15];
    }
    literal += '"';
}

}  // namespace

void AppendArrayLiteral(const char* values, const SQLLEN* lengths, size_t rows, size_t width, bool bytes, std::string& literal) {
    literal += '{';
    for (size_t row = 0; row < rows; ++row) {
        if (row) literal += ',';
        const char* value = values + row * width;
        if (lengths[row] == SQL_NULL_DATA) literal += "NULL";
        else if (bytes) AppendQuotedHex(value, static_cast<size_t>(lengths[row]), literal);
        else AppendQuotedText(value, static_cast<size_t>(lengths[row]), literal);
    }
    literal += '}';
}

}  // namespace vxfrpcs::hostdb::odbc
