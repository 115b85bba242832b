// The mapping between host field types and PostgreSQL column types.
#include "hostdb/postgres/postgres_types.h"

#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb {

// PostgresColumnOid makes the same choice by kind, with the same digit bounds. A column type
// changed here needs its oid changed there.
std::string PostgresColumnType(const HostField& field) {
    const std::string length = std::to_string(field.length);
    switch (field.kind) {
        case FieldKind::Character:
        // The "C" collation compares by byte value, so the order of keys does not depend on the
        // server's locale.
        case FieldKind::Graphic: return "CHAR(" + length + ") COLLATE \"C\"";  // a graphic's length is characters too
        case FieldKind::Hex: return "BYTEA";
        case FieldKind::Binary:
            // The integer type of the field's bytes: 2, 4 or 8 (binary(1-4), (5-9), (10-18)).
            if (field.decimals == 0) return field.length <= 4 ? "SMALLINT" : field.length <= 9 ? "INTEGER" : "BIGINT";
            // With places: the digits of every value of the bytes (binary(4,2) holds 327.67).
            return "NUMERIC(" + std::to_string(codec::BinaryRangeDigits(codec::BinaryLength(field.length))) + "," +
                   std::to_string(field.decimals) + ")";
        case FieldKind::Zoned:
        case FieldKind::Packed: return "NUMERIC(" + length + "," + std::to_string(field.decimals) + ")";
        case FieldKind::Date: return "DATE";
        case FieldKind::Time: return "TIME(0)";
        case FieldKind::Timestamp: return "TIMESTAMP(6)";
    }
    // A kind that no case names becomes TEXT, matched by kPgText in PostgresColumnOid.
    return "TEXT";
}

uint32_t PostgresColumnOid(const HostField& field) {
    switch (field.kind) {
        case FieldKind::Character:
        case FieldKind::Graphic: return kPgBpchar;
        case FieldKind::Hex: return kPgBytea;
        case FieldKind::Binary:
            // The bounds 4 and 9 repeat those of PostgresColumnType: binary(4) is an int2,
            // binary(5) an int4, binary(10) an int8.
            if (field.decimals == 0) return field.length <= 4 ? kPgInt2 : field.length <= 9 ? kPgInt4 : kPgInt8;
            return kPgNumeric;
        case FieldKind::Zoned:
        case FieldKind::Packed: return kPgNumeric;
        case FieldKind::Date: return kPgDate;
        case FieldKind::Time: return kPgTime;
        case FieldKind::Timestamp: return kPgTimestamp;
    }
    return kPgText;
}

bool LengthFromValues(uint32_t type, int32_t typmod) {
    // A negative typmod is a VARCHAR declared without a length. VARCHAR(20) has typmod 24 and
    // takes its length from the catalog.
    return type == kPgText || type == kPgBytea || (type == kPgVarchar && typmod < 0);
}

// Kind and length are set only once the column is accepted; a refusal leaves them as they were,
// with the decimals already cleared.
HostError MapPostgresColumn(uint32_t type, int32_t typmod, std::optional<size_t> longest, HostField& field) {
    auto refuse = [&](const std::string& why) {
        return Refuse(kHostNoField, "Column " + field.name + " cannot be a host field: " + why + ".");
    };
    field.decimals = 0;
    if (LengthFromValues(type, typmod)) {
        // A table without values gives 1, and so does a longest value of 0 bytes below, so the
        // field never has length 0.
        const size_t length = longest.value_or(1);
        if (length > kMaxCharacterLength) return refuse("its longest value has more than 4096 bytes");
        field.kind = type == kPgBytea ? FieldKind::Hex : FieldKind::Character;
        field.length = static_cast<uint16_t>(length == 0 ? 1 : length);
        return {};
    }
    switch (type) {
        case kPgBpchar:
        case kPgVarchar: {
            // CHAR(10) has typmod 14. Without a length typmod is -1, which gives -5 and is
            // refused.
            const int32_t length = typmod - 4;  // the catalog keeps n + 4
            if (length < 1 || length > kMaxCharacterLength) return refuse("its length is not 1 to 4096");
            field.kind = FieldKind::Character;
            field.length = static_cast<uint16_t>(length);
            return {};
        }
        case kPgNumeric: {
            if (typmod < 4) return refuse("NUMERIC without precision");
            // Precision sits in the high half and scale in the low half, after 4 is taken off:
            // NUMERIC(7,2) has typmod 458758, less 4 is 458754, which is 7 * 65536 + 2.
            const int32_t precision = ((typmod - 4) >> 16) & 0xFFFF;
            const int32_t scale = (typmod - 4) & 0xFFFF;
            if (precision < 1 || precision > 31 || scale > precision) return refuse("its precision is not 1 to 31");
            field.kind = FieldKind::Packed;
            field.length = static_cast<uint16_t>(precision);
            field.decimals = static_cast<uint8_t>(scale);
            return {};
        }
        case kPgInt2:
            field.kind = FieldKind::Binary;
            // SMALLINT reaches 32767, five digits, so four would not name its whole range.
            field.length = 5;
            return {};
        case kPgInt4:
            field.kind = FieldKind::Binary;
            // INTEGER reaches 2147483647, ten digits.
            field.length = 10;
            return {};
        case kPgInt8:
            // BIGINT reaches 9223372036854775807, 19 digits, one more than the 18 of the widest
            // binary field, hence packed.
            field.kind = FieldKind::Packed;
            field.length = 19;
            return {};
        // Length 0 because the record length of a date, time or timestamp comes from the format in
        // force, not from the field.
        case kPgDate: field.kind = FieldKind::Date; field.length = 0; return {};
        case kPgTime: field.kind = FieldKind::Time; field.length = 0; return {};
        case kPgTimestamp: field.kind = FieldKind::Timestamp; field.length = 0; return {};
        default: return refuse("its type has no host form");
    }
}

}  // namespace vxfrpcs::hostdb
