// Conversions of one field between its stored value, its host-record bytes and its PC form.
// Numbers go through the shared codec, so the host writes exactly what PC Support reads.
#include "hostdb/record_codec.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "hostdb/graphic_text.h"
#include "hostdb/sql_collations.h"
#include "pcsupport/decimal_codec.h"

namespace vxfrpcs::hostdb {
namespace {

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

std::string TrimBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

HostError DoesNotFit(const HostField& field, std::string_view detail) {
    return Refuse(kHostValueDoesNotFit, "Field " + field.name + ": " + std::string(detail));
}

// A character the record's CCSID or PC page cannot hold, named with the record and the field.
HostError RefuseCharacter(const HostField& field, const RecordOptions& options, std::string_view detail) {
    return Refuse(kHostValueDoesNotFit, "Record " + std::to_string(options.recordNumber) + ", field " + field.name +
                                            ": " + std::string(detail));
}

// The value of a numeric result column as a number text.
std::string NumberText(sqlite3_stmt* stmt, int column, int decimals) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL: return "0";
        case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT: {
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", decimals, sqlite3_column_double(stmt, column));
            return text;
        }
        default: return ColumnText(stmt, column);
    }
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

// The same without a string, for the per-record path: a view of the column's own text, or of
// `room` (64 characters) where the number is written.
std::string_view NumberView(sqlite3_value* value, int type, int decimals, char* room) {
    switch (type) {
        case SQLITE_NULL: return "0";
        case SQLITE_INTEGER: {
            auto [end, error] = std::to_chars(room, room + 64, sqlite3_value_int64(value));
            return {room, static_cast<size_t>(end - room)};
        }
        case SQLITE_FLOAT: {
            int size = std::snprintf(room, 64, "%.*f", decimals, sqlite3_value_double(value));
            return {room, static_cast<size_t>(std::clamp(size, 0, 63))};
        }
        default: return ValueText(value);
    }
}

int StoredDigits(const HostField& field) { return field.length; }

bool ToCanonical(std::string_view text, const HostField& field, std::string& canonical) {
    codec::ScaledDigits value;
    if (!codec::ParseDecimalText(text, StoredDigits(field), field.decimals, value)) return false;
    canonical = CanonicalDecimal(value, field.decimals);
    return true;
}

bool BindNumber(sqlite3_stmt* stmt, int index, const HostField& field, const std::string& canonical) {
    if (field.kind == FieldKind::Binary && field.decimals == 0) {
        return sqlite3_bind_int64(stmt, index, std::stoll(canonical)) == SQLITE_OK;
    }
    return sqlite3_bind_text(stmt, index, canonical.data(), static_cast<int>(canonical.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// The stored form of `count` decoded digits at `out`: no leading zeros, "-" only when nonzero, as
// CanonicalDecimal writes it. 0 when the value has more integer digits than the field's `digits`
// allow.
size_t CanonicalFromDigits(const codec::FixedDigits& value, size_t count, int digits, int decimals, char* out) {
    const size_t places = static_cast<size_t>(decimals);
    const size_t whole = count - places;
    const char* digit = value.digit;
    size_t lead = 0;
    while (lead < whole && digit[lead] == '0') ++lead;
    if (whole - lead > static_cast<size_t>(digits - decimals)) return 0;
    bool nonzero = lead < whole;
    for (size_t i = whole; i < count; ++i) nonzero = nonzero || digit[i] != '0';
    char* end = out;
    if (value.negative && nonzero) *end++ = '-';
    if (lead == whole) *end++ = '0';
    for (size_t i = lead; i < whole; ++i) *end++ = digit[i];
    if (places > 0) {
        *end++ = '.';
        for (size_t i = whole; i < count; ++i) *end++ = digit[i];
    }
    return static_cast<size_t>(end - out);
}

HostError RefuseUntranslatable(const uint8_t* in, uint16_t length, const HostField& field,
                               const RecordOptions& options) {
    uint16_t position = 0;
    while (position < length && !options.pcCharacters->hostUntranslatable[in[position]]) ++position;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", position < length ? in[position] : 0);
    return RefuseCharacter(field, options, std::string("the PC character ") + byte + " at position " +
                                               std::to_string(position + 1) + " has no equivalent in CCSID " +
                                               std::to_string(options.pcCharacters->ccsid) + ".");
}

std::string CodeText(char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    return code;
}

// Why a text cannot be a graphic field's value, or empty when it can.
std::string GraphicRefusal(GraphicStatus status, const TextFault& fault, const HostField& field) {
    switch (status) {
        case GraphicStatus::Ok: return {};
        case GraphicStatus::TooLong: return "the value is longer than " + std::to_string(field.length) + " characters.";
        case GraphicStatus::OutsideBmp:
            return "character " + CodeText(fault.character) + " has no equivalent in CCSID " + std::to_string(kGraphicCcsid) +
                   " (it holds U+0000 to U+FFFF).";
        case GraphicStatus::Malformed: return "the value is not UTF-8 text.";
    }
    return {};
}

}  // namespace

size_t DecodeScratchLength(const HostField& field, const DateTimeOptions& options) {
    return HostCharset::kMaxUtf8PerByte * HostByteLength(field, options) + 2 * codec::kMaxDecimalDigits + 8;
}

uint16_t HostByteLength(const HostField& field, const DateTimeOptions& options) {
    switch (field.kind) {
        case FieldKind::Binary: return static_cast<uint16_t>(codec::BinaryLength(field.length));
        case FieldKind::Packed: return static_cast<uint16_t>(codec::PackedLength(field.length));
        case FieldKind::Date:
        case FieldKind::Time:
        case FieldKind::Timestamp: return DateTimeLength(field.kind, options);
        case FieldKind::Graphic: return static_cast<uint16_t>(2 * field.length);
        default: return field.length;
    }
}

void BuildFieldDescription(const HostField& field, std::string_view name,
                           const DateTimeOptions& options, uint8_t description[40]) {
    std::memset(description, 0, 40);
    description[0] = static_cast<uint8_t>(field.kind);
    uint16_t length = HostByteLength(field, options);
    if (field.kind == FieldKind::Graphic) {
        // The library converts character fields with the file's EBCDIC CCSID only, which would
        // garble UTF-16; as hexadecimal its bytes travel exactly. The CCSID rides in the bytes
        // after the name, which the library does not read.
        description[0] = static_cast<uint8_t>(FieldKind::Hex);
        description[33] = static_cast<uint8_t>(kGraphicCcsid & 0xFF);
        description[34] = static_cast<uint8_t>(kGraphicCcsid >> 8);
    }
    switch (field.kind) {
        case FieldKind::Binary:
        case FieldKind::Zoned:
        case FieldKind::Packed:
            description[1] = static_cast<uint8_t>(length);
            description[2] = field.decimals;
            break;
        default:
            description[1] = static_cast<uint8_t>(length & 0xFF);
            description[2] = static_cast<uint8_t>(length >> 8);
    }
    std::memset(description + 3, ' ', 30);
    std::memcpy(description + 3, name.data(), std::min<size_t>(name.size(), 30));
}

HostError BindTextValue(sqlite3_stmt* stmt, int index, const HostField& field, std::string_view text) {
    switch (field.kind) {
        case FieldKind::Character: {
            std::string value = TrimBlanks(std::string(text));
            if (HostCharset::CharacterCount(value) > field.length) {
                return DoesNotFit(field, "\"" + value + "\" is longer than " + std::to_string(field.length) + " characters.");
            }
            sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            return {};
        }
        case FieldKind::Graphic: {
            std::string value = TrimBlanks(std::string(text));
            std::vector<uint8_t> units(2u * field.length);
            TextFault fault;
            std::string refusal = GraphicRefusal(EncodeGraphic(value, units.data(), field.length, &fault), fault, field);
            if (!refusal.empty()) return DoesNotFit(field, "\"" + value + "\": " + refusal);
            sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            return {};
        }
        case FieldKind::Hex: {
            std::vector<uint8_t> bytes(field.length);
            if (text.size() != 2u * field.length || !codec::EncodeHex(text, bytes.data(), bytes.size())) {
                return DoesNotFit(field, "\"" + std::string(text) + "\" is not " + std::to_string(2 * field.length) + " hex digits.");
            }
            sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            return {};
        }
        case FieldKind::Binary:
        case FieldKind::Zoned:
        case FieldKind::Packed: {
            std::string canonical;
            uint8_t binary[8];
            if (!ToCanonical(text, field, canonical) ||
                (field.kind == FieldKind::Binary &&
                 !codec::EncodeBinary(canonical, field.decimals, codec::BinaryLength(field.length), binary))) {
                return DoesNotFit(field, "\"" + std::string(text) + "\" is not a number it can hold.");
            }
            BindNumber(stmt, index, field, canonical);
            return {};
        }
        default: {
            if (text.empty()) {
                sqlite3_bind_null(stmt, index);
                return {};
            }
            std::string stored;
            if (!NormalizeDateTime(field.kind, text, stored)) {
                return DoesNotFit(field, "\"" + std::string(text) + "\" is not a valid value.");
            }
            sqlite3_bind_text(stmt, index, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
            return {};
        }
    }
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
    const uint16_t length = HostByteLength(field, options.dateTime);
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    const int type = sqlite3_value_type(value);
    switch (field.kind) {
        case FieldKind::Character: {
            // The column's own text, not a copy.
            std::string_view text = type == SQLITE_NULL ? std::string_view{} : ValueText(value);
            if (text.size() > length && HostCharset::CharacterCount(text) > length) {
                return DoesNotFit(field, "a result value is longer than " + std::to_string(length) + " characters.");
            }
            if (options.charset->Encode(text, out, length)) return {};
            // Never a substitute in place of a stored character: name it, or the shifts that do
            // not fit.
            TextFault fault;
            EncodeStatus status = options.charset->EncodeField(text, out, length, false, nullptr, &fault);
            if (status == EncodeStatus::TooLong) {
                return RefuseCharacter(field, options, "a result value takes more than " + std::to_string(length) +
                                                           " bytes in CCSID " + std::to_string(options.charset->Ccsid()) + ".");
            }
            if (status == EncodeStatus::Untranslatable) {
                return RefuseCharacter(field, options, "character " + CodeText(fault.character) + " has no equivalent in CCSID " +
                                                           std::to_string(options.charset->Ccsid()) + ".");
            }
            return {};
        }
        case FieldKind::Graphic: {
            std::string_view text = type == SQLITE_NULL ? std::string_view{} : ValueText(value);
            TextFault fault;
            std::string refusal = GraphicRefusal(EncodeGraphic(text, out, field.length, &fault), fault, field);
            if (!refusal.empty()) return RefuseCharacter(field, options, refusal);
            return {};
        }
        case FieldKind::Hex: {
            std::memset(out, 0, length);
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, column));
            size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt, column));
            if (size > length) return DoesNotFit(field, "a result value is longer than " + std::to_string(length) + " bytes.");
            if (size > 0) std::memcpy(out, bytes, size);
            return {};
        }
        case FieldKind::Binary: {
            char room[64];
            std::string_view text = NumberView(value, type, field.decimals, room);
            if (!codec::EncodeBinary(text, field.decimals, length, out)) {
                return DoesNotFit(field, "the value " + NumberText(stmt, column, field.decimals) + " does not fit a " +
                                             std::to_string(length) + "-byte binary field.");
            }
            return {};
        }
        case FieldKind::Zoned:
        case FieldKind::Packed: {
            const bool zoned = field.kind == FieldKind::Zoned;
            if (type == SQLITE_BLOB) {  // host bytes kept as they came, invalid data included
                if (sqlite3_column_bytes(stmt, column) == length) {
                    std::memcpy(out, sqlite3_column_blob(stmt, column), length);
                    std::string text;
                    bool valid = zoned ? codec::DecodeZoned(out, field.length, field.decimals, text)
                                       : codec::DecodePacked(out, codec::PackedDigits(length), field.decimals, text);
                    if (valid) return {};
                }
                if (!options.ignoreDecimalErrors) {
                    return Refuse(kHostDecimalDataError, "Field " + field.name + ": decimal data error in the record.");
                }
                zoned ? codec::EncodeZoned("0", field.length, field.decimals, out)
                      : codec::EncodePacked("0", field.length, field.decimals, out);
                return {};
            }
            char room[64];
            std::string_view text = NumberView(value, type, field.decimals, room);
            bool done = zoned ? codec::EncodeZoned(text, field.length, field.decimals, out)
                              : codec::EncodePacked(text, field.length, field.decimals, out);
            if (!done) {
                return DoesNotFit(field, "the value " + NumberText(stmt, column, field.decimals) + " does not fit " +
                                             FormatFieldSpec(field) + ".");
            }
            return {};
        }
        default: {
            std::string text;
            if (type != SQLITE_NULL && !FormatDateTime(field.kind, ColumnText(stmt, column), options.dateTime, text)) {
                return DoesNotFit(field, "the value " + ColumnText(stmt, column) + " cannot be written in the date or time format in force.");
            }
            options.charset->Encode(text, out, length);
            return {};
        }
    }
}

HostError DecodeHostField(const uint8_t* in, const HostField& field, const RecordOptions& options,
                          sqlite3_stmt* stmt, int index, char* scratch) {
    const uint16_t length = HostByteLength(field, options.dateTime);
    switch (field.kind) {
        case FieldKind::Character: {
            if (options.pcCharacters) {
                // A PC character without an EBCDIC equivalent would be stored as the substitute.
                bool missing = false;
                for (uint16_t i = 0; i < length; ++i) missing |= options.pcCharacters->hostUntranslatable[in[i]];
                if (missing) return RefuseUntranslatable(in, length, field, options);
            }
            size_t size = options.charset->DecodeTrimmedTo(in, length, scratch,
                                                           options.pcCharacters ? options.pcCharacters->toHost.data() : nullptr);
            sqlite3_bind_text(stmt, index, scratch, static_cast<int>(size), SQLITE_STATIC);
            return {};
        }
        case FieldKind::Hex:
            std::memcpy(scratch, in, length);
            sqlite3_bind_blob(stmt, index, scratch, length, SQLITE_STATIC);
            return {};
        case FieldKind::Graphic: {
            std::string text;
            TextFault fault;
            if (!DecodeGraphic(in, field.length, text, &fault)) {
                return RefuseCharacter(field, options, "the code " + CodeText(fault.character) + " at position " +
                                                           std::to_string(fault.offset + 1) + " is not a character of CCSID " +
                                                           std::to_string(kGraphicCcsid) + ".");
            }
            std::memcpy(scratch, text.data(), text.size());  // at most 3 bytes a character
            sqlite3_bind_text(stmt, index, scratch, static_cast<int>(text.size()), SQLITE_STATIC);
            return {};
        }
        case FieldKind::Zoned:
        case FieldKind::Packed: {
            // The digits as read, then the stored form in the scratch: no text between.
            const bool zoned = field.kind == FieldKind::Zoned;
            const int decoded = zoned ? field.length : codec::PackedDigits(length);
            codec::FixedDigits value;
            bool valid = zoned ? codec::DecodeZonedDigits(in, decoded, value) : codec::DecodePackedDigits(in, decoded, value);
            if (!valid) {
                if (!options.ignoreDecimalErrors) {
                    return Refuse(kHostDecimalDataError, "Field " + field.name + ": decimal data error in the record.");
                }
                value = {};  // stored as zero
                std::memset(value.digit, '0', sizeof value.digit);
            }
            size_t size = CanonicalFromDigits(value, static_cast<size_t>(decoded), field.length, field.decimals, scratch);
            if (size == 0) {
                std::string text;
                zoned ? codec::DecodeZoned(in, decoded, field.decimals, text)
                      : codec::DecodePacked(in, decoded, field.decimals, text);
                return DoesNotFit(field, "the value " + TrimBlanks(text) + " does not fit " + FormatFieldSpec(field) + ".");
            }
            sqlite3_bind_text(stmt, index, scratch, static_cast<int>(size), SQLITE_STATIC);
            return {};
        }
        case FieldKind::Binary: {
            if (field.decimals == 0) {  // stored as an integer: no text at all
                int64_t value = codec::BinaryValue(in, length);
                int64_t limit = 1;
                for (int i = 0; i < field.length; ++i) limit *= 10;
                if (value <= -limit || value >= limit) {
                    return DoesNotFit(field, "the value " + std::to_string(value) + " does not fit " + FormatFieldSpec(field) + ".");
                }
                sqlite3_bind_int64(stmt, index, value);
                return {};
            }
            std::string text;
            bool valid = codec::DecodeBinary(in, field.decimals, length, text);
            if (!valid) {
                if (!options.ignoreDecimalErrors) {
                    return Refuse(kHostDecimalDataError, "Field " + field.name + ": decimal data error in the record.");
                }
                text = "0";
            }
            std::string canonical;
            if (!ToCanonical(text, field, canonical)) {
                codec::ScaledDigits value;
                codec::ParseDecimalText(text, codec::kMaxDecimalDigits, field.decimals, value);
                return DoesNotFit(field, "the value " + CanonicalDecimal(value, field.decimals) + " does not fit " +
                                             FormatFieldSpec(field) + ".");
            }
            BindNumber(stmt, index, field, canonical);
            return {};
        }
        default: {
            std::string text = options.charset->Decode(in, length);
            if (TrimBlanks(text).empty()) {
                sqlite3_bind_null(stmt, index);
                return {};
            }
            std::string stored;
            if (!ParseDateTime(field.kind, text, options.dateTime, stored)) {
                return DoesNotFit(field, "\"" + text + "\" is not a value of the date or time format in force.");
            }
            sqlite3_bind_text(stmt, index, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
            return {};
        }
    }
}

HostError PcRecordToHost(uint8_t* record, const std::vector<HostField>& fields,
                         const RecordOptions& options, const codec::CodePageTables& tables) {
    size_t position = 0;
    for (const HostField& field : fields) {
        const uint16_t length = HostByteLength(field, options.dateTime);
        uint8_t* bytes = record + position;
        switch (field.kind) {
            case FieldKind::Binary:
                std::reverse(bytes, bytes + length);
                break;
            case FieldKind::Zoned:
                if (!codec::DosToZoned(bytes, bytes, length)) {
                    if (!options.ignoreDecimalErrors) {
                        return Refuse(kHostDecimalDataError, "Field " + field.name + ": decimal data error in the record.");
                    }
                    codec::EncodeZoned("0", field.length, field.decimals, bytes);
                }
                break;
            case FieldKind::Packed:
            case FieldKind::Hex:
            case FieldKind::Graphic:
                break;  // the same bytes in both forms
            case FieldKind::Character:
                break;  // translated as it is decoded
            default:
                codec::TranslateToHost(tables, bytes, bytes, length);
        }
        position += length;
    }
    return {};
}

}  // namespace vxfrpcs::hostdb
