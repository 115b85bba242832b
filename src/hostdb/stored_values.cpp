// The row that carries values between an engine's texts and the shared record codec.
#include "hostdb/stored_values.h"

#include <charconv>

#include "pcsupport/decimal_codec.h"

namespace vxfrpcs::hostdb {

// Carries one row through a SELECT of bare parameters on a private in-memory connection, so
// parameter n comes back as column n-1 with the type it was bound with. Prepare comes first and
// fixes the width; each row is then bound, stepped and read, and Reset opens the parameters for
// the next one. The destructor lets go of the statement before closing, because sqlite3_close
// refuses a connection that still has an unfinalized statement.
StoredValues::~StoredValues() {
    row_ = Statement();
    sqlite3_close(db_);
}

// May be called again for another width: the connection is kept and only the statement is
// replaced. Three columns give "SELECT ?1, ?2, ?3".
HostError StoredValues::Prepare(size_t columns) {
    row_ = Statement();
    if (!db_ && sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        return Refuse(kHostSystemError, "The host's value row cannot be made.");
    }
    std::string sql = "SELECT ";
    for (size_t i = 0; i < columns; ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 1);
    // An empty select list is a syntax error, so a row without columns selects a constant and can
    // still be stepped.
    if (columns == 0) sql += "1";
    row_ = Statement(db_, sql);
    if (!row_) return Refuse(kHostSystemError, std::string("The host's value row cannot be made: ") + sqlite3_errmsg(db_));
    return {};
}

// SQLite refuses to bind to a statement that has been stepped and not reset. The reset keeps the
// old bindings, so a parameter not bound again carries the previous row's value.
void StoredValues::Reset() {
    sqlite3_reset(row_.get());
}

HostError StoredValues::Step() {
    sqlite3_reset(row_.get());
    if (row_.Step() != SQLITE_ROW) return Refuse(kHostSystemError, std::string("The host's value row failed: ") + sqlite3_errmsg(db_));
    return {};
}

HostError StoredValues::BindText(int index, const HostField& field, const char* text, size_t length) {
    sqlite3_stmt* row = row_.get();
    if (!text) {
        sqlite3_bind_null(row, index);
        return {};
    }
    std::string_view value(text, length);
    switch (field.kind) {
        case FieldKind::Character:
        case FieldKind::Graphic:
            while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
            sqlite3_bind_text(row, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            return {};
        case FieldKind::Hex: {
            // An empty value, "\x" alone, passes and becomes a blob of no bytes. "\x4142" has six
            // characters, which gives (6 - 2) / 2 = 2 bytes.
            if (value.size() < 2 || value[0] != '\\' || value[1] != 'x' || value.size() % 2 != 0) {
                return Refuse(kHostSystemError, "Field " + field.name + ": the database gave no hex value.");
            }
            std::string bytes((value.size() - 2) / 2, '\0');
            if (!codec::EncodeHex(value.substr(2), reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) {
                return Refuse(kHostSystemError, "Field " + field.name + ": the database gave no hex value.");
            }
            sqlite3_bind_blob(row, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            return {};
        }
        case FieldKind::Binary:
            if (field.decimals == 0) {
                int64_t number = 0;
                auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
                // The number must use up the whole text and fit 64 bits. "12.0" stops at the point
                // and is bound as text below instead of being cut to 12.
                if (error == std::errc() && end == value.data() + value.size()) {
                    sqlite3_bind_int64(row, index, number);
                    return {};
                }
            }
            [[fallthrough]];
        default:
            sqlite3_bind_text(row, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            return {};
    }
}

// The form follows the type SQLite holds in the column, not the field's kind, so it needs a
// successful Step before it.
void StoredValues::AppendCopyValue(int column, std::string& line) const {
    sqlite3_stmt* row = row_.get();
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_NULL: line += "\\N"; return;
        case SQLITE_INTEGER: {
            char digits[24];
            // The longest 64-bit value takes 20 characters with its sign, so the 24 always suffice
            // and the error needs no test.
            auto [end, error] = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(row, column));
            line.append(digits, end);
            return;
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(row, column));
            // This appends two backslashes and an x; reading the COPY text takes one backslash
            // away as an escape.
            line += "\\\\x";
            line += codec::DecodeHex(bytes, static_cast<size_t>(sqlite3_column_bytes(row, column)));
            return;
        }
        default: {
            // Floating-point columns come here too. The text is fetched before the size because
            // the fetch may convert the value, and the size must be that of the converted text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
            const size_t size = static_cast<size_t>(sqlite3_column_bytes(row, column));
            for (size_t i = 0; i < size; ++i) {
                switch (text[i]) {
                    case '\\': line += "\\\\"; break;
                    case '\t': line += "\\t"; break;
                    case '\n': line += "\\n"; break;
                    case '\r': line += "\\r"; break;
                    default: line.push_back(text[i]);
                }
            }
        }
    }
}

}  // namespace vxfrpcs::hostdb
