// The mapping between host field types and the SQL types of ODBC data sources.
#include "hostdb/odbc/odbc_types.h"

#include <cctype>

#include "hostdb/postgres/postgres_types.h"
#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb::odbc {
namespace {

// Digits of a binary field with places as a decimal: those of every value its bytes hold.
SQLULEN BinaryPlacesDigits(const HostField& field) {
    // Four digits take two bytes, whose largest value, 32767, has five digits, so a length of 4
    // gives 5.
    return static_cast<SQLULEN>(codec::BinaryRangeDigits(codec::BinaryLength(field.length)));
}

// A character's most bytes in UTF-8, the form both ways.
constexpr size_t kUtf8Bytes = 4;
// Room for a result of more digits than a field holds, so that the codec's refusal can show it.
constexpr size_t kDecimalWidth = 80;

std::string StandardColumnType(Dialect dialect, const HostField& field) {
    const std::string length = std::to_string(field.length);
    const std::string scale = std::to_string(field.decimals);
    switch (field.kind) {
        case FieldKind::Character: return "CHAR(" + length + ")";
        case FieldKind::Graphic: return dialect == Dialect::Ibmi ? "GRAPHIC(" + length + ") CCSID 1200" : "NCHAR(" + length + ")";
        case FieldKind::Hex: return "BINARY(" + length + ")";
        case FieldKind::Binary:
            // The limits are the digits that fit whatever their value: 9999 fits a SMALLINT and
            // 999999999 an INTEGER, while ten digits can exceed 2147483647 and need a BIGINT.
            if (field.decimals == 0) return field.length <= 4 ? "SMALLINT" : field.length <= 9 ? "INTEGER" : "BIGINT";
            // With places: the digits of every value of the bytes (binary(4,2) holds 327.67).
            return "DECIMAL(" + std::to_string(BinaryPlacesDigits(field)) + "," + scale + ")";
        case FieldKind::Zoned: return "NUMERIC(" + length + "," + scale + ")";
        case FieldKind::Packed: return "DECIMAL(" + length + "," + scale + ")";
        case FieldKind::Date: return "DATE";
        case FieldKind::Time: return "TIME";
        case FieldKind::Timestamp: return "TIMESTAMP";
    }
    // Reached only by a kind outside the cases above.
    return "CHAR(1)";
}

// SQLite keeps a value in the form it was given where the column's affinity is TEXT: decimals,
// dates and times stay the exact text they arrive as, never a double.
std::string SqliteColumnType(const HostField& field) {
    switch (field.kind) {
        case FieldKind::Hex: return "BLOB";
        case FieldKind::Binary:
            // Whole numbers arrive as text too; INTEGER affinity stores "42" as an integer. With
            // places it would turn "1.50" into the floating-point 1.5, so those stay TEXT.
            if (field.decimals == 0) return "INTEGER";
            return "TEXT";
        default: return "TEXT";
    }
}

HostError NoHostForm(const HostField& field, const std::string& why) {
    return Refuse(kHostNoField, "Column " + field.name + " has no host form: " + why + ".");
}

}  // namespace

std::string ColumnType(Dialect dialect, const HostField& field) {
    switch (dialect) {
        case Dialect::Postgresql: return PostgresColumnType(field);
        case Dialect::Sqlite: return SqliteColumnType(field);
        // Every dialect but the two above shares the standard names; within them only the graphic
        // type depends on the dialect.
        default: return StandardColumnType(dialect, field);
    }
}

// Each case ends in one of three ways: the field is set, the column is refused, or a break leads
// to the text-length rule at the end. A refusal may leave `field` partly changed, so its kind and
// length mean nothing then.
HostError MapColumn(const ColumnShape& shape, uint16_t textLength, HostField& field) {
    field.decimals = 0;
    // A driver may hand a boolean on as text ("1") or a number; it is neither.
    std::string typeName = shape.typeName;
    for (char& c : typeName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Tested before the switch, because a boolean reported as SQL_VARCHAR would otherwise become a
    // character field. The prefix covers both BOOL and BOOLEAN.
    if (shape.type == SQL_BIT || typeName.rfind("BOOL", 0) == 0) return NoHostForm(field, "a boolean has no host type");
    const bool sized = shape.size >= 1 && shape.size <= kMaxCharacterLength;
    switch (shape.type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            // Text of size 0 or above the limit is not refused yet: with a textLength of 200 it
            // becomes a character field of 200.
            if (!sized) break;
            field.kind = shape.type == SQL_WCHAR || shape.type == SQL_WVARCHAR ? FieldKind::Graphic : FieldKind::Character;
            // A wide column between the two limits is refused here; it does not fall back to the
            // text-length.
            if (field.kind == FieldKind::Graphic && shape.size > kMaxGraphicLength) return NoHostForm(field, "it is longer than 2048 characters");
            field.length = static_cast<uint16_t>(shape.size);
            return {};
        case SQL_LONGVARCHAR:
        // Long text takes the text-length even where the driver reports a usable size.
        case SQL_WLONGVARCHAR: break;
        case SQL_BINARY:
        case SQL_VARBINARY:
            if (!sized) return NoHostForm(field, "binary without a length of 1 to 4096 bytes");
            field.kind = FieldKind::Hex;
            field.length = static_cast<uint16_t>(shape.size);
            return {};
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            // Places may equal the precision but not exceed it: (5,5) passes, (5,7) is refused.
            // The checks come before the casts, which would otherwise cut off large sizes or wrap
            // negative places.
            if (shape.size < 1 || shape.size > 31 || shape.digits < 0 || static_cast<SQLULEN>(shape.digits) > shape.size) {
                return NoHostForm(field, "a decimal without a precision of 1 to 31 digits");
            }
            field.kind = shape.type == SQL_DECIMAL ? FieldKind::Packed : FieldKind::Zoned;
            field.length = static_cast<uint16_t>(shape.size);
            field.decimals = static_cast<uint8_t>(shape.digits);
            return {};
        // Five digits cover 32767, as ten cover an INTEGER's 2147483647. The places stay at the 0
        // set on entry.
        case SQL_SMALLINT: field.kind = FieldKind::Binary; field.length = 5; return {};
        case SQL_INTEGER: field.kind = FieldKind::Binary; field.length = 10; return {};
        // The largest BIGINT, 9223372036854775807, has 19 digits, hence a packed field of that
        // length.
        case SQL_BIGINT: field.kind = FieldKind::Packed; field.length = 19; return {};
        case SQL_TYPE_DATE: field.kind = FieldKind::Date; field.length = 0; return {};
        case SQL_TYPE_TIME: field.kind = FieldKind::Time; field.length = 0; return {};
        case SQL_TYPE_TIMESTAMP: field.kind = FieldKind::Timestamp; field.length = 0; return {};
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: return NoHostForm(field, "floating point holds few decimal values exactly");
        default: return NoHostForm(field, "its SQL type " + std::to_string(shape.type) + " has no host form");
    }
    // Text without a length of its own: the system's text-length, or none.
    if (textLength == 0) return NoHostForm(field, "text without a length (give the system a text-length)");
    field.kind = FieldKind::Character;
    field.length = textLength;
    return {};
}

// Starts from text bound as SQL_VARCHAR, so a case sets only what differs. ArrayInserter uses
// `width` as the size of a row's slot, the other members as the parameter's description.
Transport TransportOf(const HostField& field) {
    Transport transport;
    switch (field.kind) {
        case FieldKind::Character:
        case FieldKind::Graphic:
            transport.size = field.length;
            // Sized for the worst case: 10 characters of four bytes each and a terminator take 41
            // bytes.
            transport.width = field.length * kUtf8Bytes + 1;
            return transport;
        case FieldKind::Hex:
            transport.cType = SQL_C_BINARY;
            transport.sqlType = SQL_VARBINARY;
            transport.size = field.length;
            // Bytes carry no terminator, so the slot is exactly the field's length.
            transport.width = field.length;
            return transport;
        case FieldKind::Binary:
            if (field.decimals == 0) {
                // Bound as BIGINT whatever the field's length, so one description serves SMALLINT,
                // INTEGER and BIGINT columns.
                transport.sqlType = SQL_BIGINT;
                transport.size = 19;
                transport.width = kDecimalWidth;
                return transport;
            }
            [[fallthrough]];
        case FieldKind::Zoned:
        case FieldKind::Packed:
            transport.sqlType = field.kind == FieldKind::Zoned ? SQL_NUMERIC : SQL_DECIMAL;
            // The precision matches the column StandardColumnType creates: binary(4,2) is
            // described as 5 digits with 2 places, since its own length of 4 would be too short
            // for 327.67.
            transport.size = field.kind == FieldKind::Binary ? BinaryPlacesDigits(field) : field.length;
            transport.digits = static_cast<SQLSMALLINT>(field.decimals);
            transport.width = kDecimalWidth;
            return transport;
        case FieldKind::Date:
            transport.sqlType = SQL_TYPE_DATE;
            // Ten characters are yyyy-mm-dd; the wider slot leaves room for the terminator.
            transport.size = 10;
            transport.width = 16;
            return transport;
        case FieldKind::Time:
            transport.sqlType = SQL_TYPE_TIME;
            transport.size = 8;
            transport.width = 24;
            return transport;
        case FieldKind::Timestamp:
            transport.sqlType = SQL_TYPE_TIMESTAMP;
            // A date of 10, a separator, a time of 8, a point and 6 fraction digits make 26
            // characters.
            transport.size = 26;
            transport.digits = 6;
            transport.width = 40;
            return transport;
    }
    // For a kind outside the cases the width stays 0, so Put refuses any text that is not empty.
    return transport;
}

}  // namespace vxfrpcs::hostdb::odbc
