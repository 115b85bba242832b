// The IBM i dialect's catalog and member statements.
#include "hostdb/odbc/odbc_ibmi_catalog.h"

#include <cctype>

namespace vxfrpcs::hostdb::odbc::ibmi {
namespace {

// CCSID 65535: the bytes are not characters of any code page.
constexpr int64_t kBinaryCcsid = 65535;

// Doubles a quote inside the name so that it cannot end the identifier early: A"B becomes "A""B".
std::string Quote(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so a byte above 127 in a
    // signed char has to pass through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The caller must have set the field's name, which the text quotes; LoadIbmiFile keeps this text
// as the reason the column is left out.
HostError NoHostForm(const HostField& field, const std::string& why) {
    return Refuse(kHostNoField, "Column " + field.name + " has no host form: " + why + ".");
}

}  // namespace

// The view has a row for each table, hence DISTINCT. A library with no table of these four types
// gives no row and so is not listed.
CatalogStatement ListLibraries() {
    return {"SELECT DISTINCT SYSTEM_TABLE_SCHEMA FROM QSYS2.SYSTABLES WHERE TABLE_TYPE IN ('T', 'P', 'V', 'L') "
            "ORDER BY SYSTEM_TABLE_SCHEMA",
            {}};
}

// ListIbmiFiles reads these columns by position and tells views from the third, so their order
// must not change.
CatalogStatement ListFiles() {
    return {"SELECT SYSTEM_TABLE_SCHEMA, SYSTEM_TABLE_NAME, TABLE_TYPE FROM QSYS2.SYSTABLES "
            "WHERE TABLE_TYPE IN ('T', 'P', 'V', 'L') ORDER BY SYSTEM_TABLE_SCHEMA, SYSTEM_TABLE_NAME",
            {}};
}

// The member name breaks ties between equal timestamps, which keeps the order the same from one
// run to the next.
CatalogStatement ListMembers() {
    return {"SELECT SYSTEM_TABLE_SCHEMA, SYSTEM_TABLE_NAME, SYSTEM_TABLE_MEMBER FROM QSYS2.SYSPARTITIONSTAT "
            "ORDER BY SYSTEM_TABLE_SCHEMA, SYSTEM_TABLE_NAME, CREATE_TIMESTAMP, SYSTEM_TABLE_MEMBER",
            {}};
}

// LoadIbmiFile reads the five columns by position, and the row order becomes the order of the
// file's fields.
CatalogStatement DescribeFile(const std::string& library, const std::string& file) {
    return {"SELECT SYSTEM_COLUMN_NAME, DATA_TYPE, LENGTH, NUMERIC_SCALE, CCSID FROM QSYS2.SYSCOLUMNS "
            "WHERE SYSTEM_TABLE_SCHEMA = ? AND SYSTEM_TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
            {library, file}};
}

// A member's id is its position in this order plus 1, so the ORDER BY decides which member an id
// means. It matches that of ListMembers.
CatalogStatement FileMembers(const std::string& library, const std::string& file) {
    return {"SELECT SYSTEM_TABLE_MEMBER, NUMBER_ROWS FROM QSYS2.SYSPARTITIONSTAT "
            "WHERE SYSTEM_TABLE_SCHEMA = ? AND SYSTEM_TABLE_NAME = ? ORDER BY CREATE_TIMESTAMP, SYSTEM_TABLE_MEMBER",
            {library, file}};
}

// The library binds to the first marker and the file to the second, on either side of the object
// type.
CatalogStatement Journaled(const std::string& library, const std::string& file) {
    return {"SELECT JOURNALED FROM TABLE(QSYS2.OBJECT_STATISTICS(?, '*FILE', ?)) AS X", {library, file}};
}

std::string AliasName(size_t index) { return "QTEMP.VXFR_MBR" + std::to_string(index); }

// Identifiers cannot be bound to markers, so the names are quoted into the text. Index 2 with LIB,
// F and M gives CREATE OR REPLACE ALIAS QTEMP.VXFR_MBR2 FOR "LIB"."F"("M"); OR REPLACE keeps an
// alias of that name from an earlier use from failing the statement.
std::string CreateAlias(size_t index, const std::string& library, const std::string& file, const std::string& member) {
    return "CREATE OR REPLACE ALIAS " + AliasName(index) + " FOR " + Quote(library) + "." + Quote(file) + "(" + Quote(member) + ")";
}

std::string DropAlias(size_t index) { return "DROP ALIAS " + AliasName(index); }

// Fields A and B at index 1 give (SELECT "A" AS "a", "B" AS "b" FROM QTEMP.VXFR_MBR1). The quotes
// keep the lower case of the result names, which Db2 would otherwise fold to upper case. The alias
// must exist before a statement with this text runs.
std::string ReceiveMember(size_t index, const std::vector<std::string>& fields) {
    std::string sql = "(SELECT ";
    for (size_t i = 0; i < fields.size(); ++i) sql += (i ? ", " : "") + Quote(fields[i]) + " AS " + Quote(Lower(fields[i]));
    return sql + " FROM " + AliasName(index) + ")";
}

// No WHERE is needed: the alias stands for one member, so the file's other members keep their
// records.
std::string ReplaceMember(size_t index) { return "DELETE FROM " + AliasName(index); }

// One loop builds both lists, so the nth marker belongs to the nth field and values must be bound
// in the order of `fields`. Fields A and B give ("A", "B") VALUES (?, ?).
std::string AppendRecord(size_t index, const std::vector<std::string>& fields) {
    std::string columns, marks;
    for (size_t i = 0; i < fields.size(); ++i) {
        columns += (i ? ", " : "") + Quote(fields[i]);
        marks += i ? ", ?" : "?";
    }
    return "INSERT INTO " + AliasName(index) + " (" + columns + ") VALUES (" + marks + ")";
}

// Type names are compared exactly, so the caller trims them first. After a refusal the kind and
// length are not filled in, and the field must not be used.
HostError MapCatalogColumn(const std::string& dataType, int64_t length, int64_t scale, int64_t ccsid, HostField& field) {
    field.decimals = 0;
    const bool fits = length >= 1 && length <= kMaxCharacterLength;
    if (dataType == "CHAR" || dataType == "VARCHAR" || dataType == "BINARY" || dataType == "VARBINARY") {
        if (!fits) return NoHostForm(field, "its length is not 1 to 4096");
        const bool bytes = dataType == "BINARY" || dataType == "VARBINARY" || ccsid == kBinaryCcsid;
        field.kind = bytes ? FieldKind::Hex : FieldKind::Character;
        field.length = static_cast<uint16_t>(length);
        return {};
    }
    if (dataType == "GRAPHIC" || dataType == "VARGRAPHIC") {
        // The length counts two-byte characters, so 2048 of them take the same 4096 bytes as the
        // longest character field.
        if (length < 1 || length > kMaxGraphicLength) return NoHostForm(field, "its length is not 1 to 2048 characters");
        field.kind = FieldKind::Graphic;
        field.length = static_cast<uint16_t>(length);
        return {};
    }
    if (dataType == "DECIMAL" || dataType == "NUMERIC") {
        // Checked before the casts below, which would cut larger values short. DECIMAL(9,2) passes
        // and becomes a packed field of 9 digits with 2 decimals.
        if (length < 1 || length > 31 || scale < 0 || scale > length) return NoHostForm(field, "its precision is not 1 to 31");
        field.kind = dataType == "DECIMAL" ? FieldKind::Packed : FieldKind::Zoned;
        field.length = static_cast<uint16_t>(length);
        field.decimals = static_cast<uint8_t>(scale);
        return {};
    }
    // Binary integers: IBM i's own 2, 4 and 8 bytes, with the scale of a binary field.
    if (dataType == "SMALLINT" || dataType == "INTEGER" || dataType == "BIGINT") {
        // A BIGINT with a scale does not come this way: with scale 2 it goes on to the binary
        // case, as 18 digits with 2 decimals.
        if (dataType == "BIGINT" && scale == 0) {
            field.kind = FieldKind::Packed;  // 19 digits: more than a binary field's 18
            field.length = 19;
            return {};
        }
        field.kind = FieldKind::Binary;
        // The length is in decimal digits, not bytes, and counts those that can take any value: a
        // SMALLINT ends at 32767, so it holds every 4-digit number but not every 5-digit one.
        field.length = dataType == "SMALLINT" ? 4 : dataType == "INTEGER" ? 9 : 18;
        field.decimals = static_cast<uint8_t>(scale);
        return {};
    }
    if (dataType == "DATE") { field.kind = FieldKind::Date; field.length = 0; return {}; }
    if (dataType == "TIME") { field.kind = FieldKind::Time; field.length = 0; return {}; }
    if (dataType == "TIMESTMP" || dataType == "TIMESTAMP") {
        if (scale != 6) return NoHostForm(field, "a timestamp of " + std::to_string(scale) + " fraction digits, not 6");
        field.kind = FieldKind::Timestamp;
        field.length = 0;
        return {};
    }
    if (dataType == "FLOAT" || dataType == "REAL" || dataType == "DOUBLE" || dataType == "DECFLOAT") {
        return NoHostForm(field, "floating point holds few decimal values exactly");
    }
    // Types not handled above, such as CLOB, end here; the loader then leaves out the column, not
    // the whole file.
    return NoHostForm(field, "its type " + dataType + " has no host form");
}

}  // namespace vxfrpcs::hostdb::odbc::ibmi
