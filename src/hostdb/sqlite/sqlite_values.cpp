// Host fields between SQLite's values and their host-record bytes: a result column read as a
// stored value without a copy, a decoded field bound as a statement's parameter.
#include "hostdb/sqlite/sqlite_values.h"

#include <string>
#include <vector>

#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb {
namespace {

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// The text of a result value, valid until the next step. Read from the column's value, not
// through the sqlite3_column_* calls: those look up the column and check for a failed
// allocation on every call. (The conversation's connection has no mutex, so the value needs
// no protection.)
std::string_view ValueText(sqlite3_value* value) {
    const unsigned char* text = sqlite3_value_text(value);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value))};
}

// A result column as a stored value, valid until the next step. Fields that read characters
// take SQLite's own text of any value that is not a blob.
StoredValue ColumnValue(sqlite3_stmt* stmt, int column, const HostField& field) {
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    StoredValue stored;
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL: return stored;
        case SQLITE_BLOB:
            stored.type = StoredValue::Type::Blob;
            if (const void* bytes = sqlite3_value_blob(value)) {
                stored.text = {static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_value_bytes(value))};
            }
            return stored;
        case SQLITE_INTEGER:
            if (field.kind == FieldKind::Binary || field.kind == FieldKind::Zoned || field.kind == FieldKind::Packed) {
                stored.type = StoredValue::Type::Integer;
                stored.integer = sqlite3_value_int64(value);
                return stored;
            }
            break;
        case SQLITE_FLOAT:
            if (field.kind == FieldKind::Binary || field.kind == FieldKind::Zoned || field.kind == FieldKind::Packed) {
                stored.type = StoredValue::Type::Float;
                stored.real = sqlite3_value_double(value);
                return stored;
            }
            break;
        default: break;
    }
    stored.type = StoredValue::Type::Text;
    stored.text = ValueText(value);
    return stored;
}

void BindStoredValue(sqlite3_stmt* stmt, int index, const StoredValue& value, sqlite3_destructor_type keep) {
    switch (value.type) {
        case StoredValue::Type::Null: sqlite3_bind_null(stmt, index); return;
        case StoredValue::Type::Integer: sqlite3_bind_int64(stmt, index, value.integer); return;
        case StoredValue::Type::Float: sqlite3_bind_double(stmt, index, value.real); return;
        case StoredValue::Type::Text:
            sqlite3_bind_text(stmt, index, value.text.data(), static_cast<int>(value.text.size()), keep);
            return;
        case StoredValue::Type::Blob:
            sqlite3_bind_blob(stmt, index, value.text.data(), static_cast<int>(value.text.size()), keep);
            return;
    }
}

HostError EncodePlannedField(sqlite3_stmt* stmt, int column, const ColumnPlan& plan, const RecordOptions& options,
                             uint8_t* record) {
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(value)) {
        case SQLITE_TEXT:
            if (EncodePlannedText(ValueText(value), plan, options, record)) return {};
            break;
        case SQLITE_INTEGER:
            if (EncodePlannedInteger(sqlite3_value_int64(value), plan, record)) return {};
            break;
        case SQLITE_BLOB:
            if (const void* bytes = sqlite3_value_blob(value);
                EncodePlannedBytes({static_cast<const char*>(bytes), bytes ? static_cast<size_t>(sqlite3_value_bytes(value)) : 0},
                                   plan, record)) {
                return {};
            }
            break;
        default: break;
    }
    return EncodePlannedValue(ColumnValue(stmt, column, plan.field), plan, options, record);
}

}  // namespace

HostError BindTextValue(sqlite3_stmt* stmt, int index, const HostField& field, std::string_view text) {
    std::string room;
    StoredValue value;
    if (HostError error = ParseTextValue(field, text, room, value)) return error;
    BindStoredValue(stmt, index, value, SQLITE_TRANSIENT);
    return {};
}

std::string StoredValueText(sqlite3_stmt* stmt, int column, const HostField& field) {
    int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_BLOB) {
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, column));
        std::string hex = codec::DecodeHex(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
        return field.kind == FieldKind::Hex ? hex : "X'" + hex + "'";  // damaged decimal data
    }
    return ColumnText(stmt, column);
}

HostError EncodeHostField(sqlite3_stmt* stmt, int column, const HostField& field,
                          const RecordOptions& options, uint8_t* out) {
    return EncodeStoredValue(ColumnValue(stmt, column, field), field, options, out);
}

HostError EncodePlannedRecord(sqlite3_stmt* stmt, const RecordPlan& plan, const RecordOptions& options, uint8_t* record) {
    // The loop lives beside the column code so that the compiler folds that code into it.
    const std::vector<ColumnPlan>& columns = plan.Columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (HostError error = EncodePlannedField(stmt, static_cast<int>(i), columns[i], options, record)) return error;
    }
    return {};
}

void BindStoredValue(sqlite3_stmt* stmt, int index, const StoredValue& value) {
    BindStoredValue(stmt, index, value, SQLITE_STATIC);
}

}  // namespace vxfrpcs::hostdb
