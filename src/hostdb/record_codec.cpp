// Conversions of one field between its stored value, its host-record bytes and its PC form.
// Numbers go through the shared codec, so the host writes exactly what PC Support reads.
#include "hostdb/record_codec.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "codec/graphic_text.h"
#include "hostdb/host_value_order.h"
#include "hostdb/stored_decimal.h"
#include "codec/decimal_codec.h"

namespace vxfrpcs::hostdb {
namespace {

// For a text that is empty or all blanks the search gives npos, and npos + 1 wraps to 0, so the
// whole text is erased.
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

// The same without a string, for the per-record path: a view of the value's own text, or of
// `room` (64 characters) where the number is written.
std::string_view NumberView(const StoredValue& value, int decimals, char* room) {
    // A null becomes "0", so a numeric field of a record gets zero for a missing value. TextView
    // turns the same null into an empty text.
    switch (value.type) {
        case StoredValue::Type::Null: return "0";
        case StoredValue::Type::Integer: {
            // The longest 64-bit integer takes 20 characters with its sign, so `room` always
            // suffices and the error needs no test.
            auto [end, error] = std::to_chars(room, room + 64, value.integer);
            return {room, static_cast<size_t>(end - room)};
        }
        case StoredValue::Type::Float: {
            // snprintf returns the length the full text would have, or a negative number on
            // failure. The clamp keeps the view inside `room`, whose last byte is the terminator.
            int size = std::snprintf(room, 64, "%.*f", decimals, value.real);
            return {room, static_cast<size_t>(std::clamp(size, 0, 63))};
        }
        default: return value.text;
    }
}

// The text of a value that is not a number, numbers written in `room` (64 characters).
std::string_view TextView(const StoredValue& value, char* room) {
    switch (value.type) {
        case StoredValue::Type::Null: return {};
        case StoredValue::Type::Integer:
        case StoredValue::Type::Float: return NumberView(value, 0, room);
        default: return value.text;
    }
}

StoredValue TextValue(std::string_view text) {
    StoredValue value;
    value.type = StoredValue::Type::Text;
    value.text = text;
    return value;
}

// A binary field takes every value of its bytes; the others the digits they were given.
int StoredDigits(const HostField& field) {
    // A two-byte binary(4) reaches 32767, so five digits are let through, not four. The digit
    // count alone therefore does not prove that a number fits the bytes; ParseTextValue encodes it
    // as well.
    return field.kind == FieldKind::Binary ? codec::BinaryRangeDigits(codec::BinaryLength(field.length)) : field.length;
}

// Fails for a text that is no decimal number or has more digits than StoredDigits and the field's
// places allow; `canonical` is then left unchanged.
bool ToCanonical(std::string_view text, const HostField& field, std::string& canonical) {
    codec::ScaledDigits value;
    if (!codec::ParseDecimalText(text, StoredDigits(field), field.decimals, value)) return false;
    canonical = CanonicalDecimal(value, field.decimals);
    return true;
}

// The stored value of a canonical number held by `room`.
StoredValue NumberValue(const HostField& field, const std::string& room) {
    // std::stoll throws on a text without a number or beyond 64 bits. ParseTextValue calls this
    // only after ToCanonical and a trial EncodeBinary have accepted the text.
    if (field.kind == FieldKind::Binary && field.decimals == 0) {
        StoredValue value;
        value.type = StoredValue::Type::Integer;
        value.integer = std::stoll(room);
        return value;
    }
    return TextValue(room);
}

// The stored form of `count` decoded digits at `out`: no leading zeros, "-" only when nonzero, as
// CanonicalDecimal writes it. 0 when the value has more integer digits than the field's `digits`
// allow.
size_t CanonicalFromDigits(const codec::FixedDigits& value, size_t count, int digits, int decimals, char* out) {
    // Seven digits 0012345 with 2 decimals split into 5 whole digits and 2 places; two leading
    // zeros are skipped and "123.45" is written. `count` must not be below `decimals`, or the
    // unsigned subtraction wraps.
    const size_t places = static_cast<size_t>(decimals);
    const size_t whole = count - places;
    const char* digit = value.digit;
    size_t lead = 0;
    while (lead < whole && digit[lead] == '0') ++lead;
    // Packed bytes hold an odd number of digits, so packed(4,0) has room for five: 01234 passes,
    // 12345 has five whole digits and gives 0. A value that fits writes at least one digit, so 0
    // cannot be mistaken for a size.
    if (whole - lead > static_cast<size_t>(digits - decimals)) return 0;
    // A whole digit left after the leading zeros is nonzero by itself; otherwise the places
    // decide. A negative zero with two places comes out as "0.00", so equal values have one stored
    // form.
    bool nonzero = lead < whole;
    for (size_t i = whole; i < count; ++i) nonzero = nonzero || digit[i] != '0';
    char* end = out;
    if (value.negative && nonzero) *end++ = '-';
    // Without whole digits a single zero stands before the point: .05 is stored as "0.05".
    if (lead == whole) *end++ = '0';
    for (size_t i = lead; i < whole; ++i) *end++ = digit[i];
    if (places > 0) {
        *end++ = '.';
        for (size_t i = whole; i < count; ++i) *end++ = digit[i];
    }
    return static_cast<size_t>(end - out);
}

// Runs after DecodeCharacter has found that some byte of the field is untranslatable, and scans
// again to name the first one. The search is kept here so that good records do not pay for
// tracking a position.
HostError RefuseUntranslatable(const uint8_t* in, uint16_t length, const HostField& field,
                               const RecordOptions& options) {
    uint16_t position = 0;
    while (position < length && !options.pcCharacters->hostUntranslatable[in[position]]) ++position;
    char byte[8];
    // The text "0x9C" and its terminator take 5 of the 8 bytes; the test of `position` keeps the
    // read inside the field.
    std::snprintf(byte, sizeof byte, "0x%02X", position < length ? in[position] : 0);
    return RefuseCharacter(field, options, std::string("the PC character ") + byte + " at position " +
                                               std::to_string(position + 1) + " has no equivalent in CCSID " +
                                               std::to_string(options.pcCharacters->ccsid) + ".");
}

// The widest form, such as "0x4341" for a pair, takes 7 bytes with its terminator.
std::string HexCode(uint16_t code, bool pair) {
    char text[8];
    std::snprintf(text, sizeof text, pair ? "0x%04X" : "0x%02X", static_cast<unsigned>(code));
    return text;
}

// Why a field's bytes are not kept as sent, naming the byte (or pair) by its position from 1.
std::string HostTextRefusal(const codec::HostTextFault& fault, int ccsid) {
    const std::string at = " at position " + std::to_string(fault.offset + 1);
    const std::string of = " of CCSID " + std::to_string(ccsid);
    // A code above 0xFF cannot be one byte, so it must be a pair. Only the WrittenOtherwise case
    // needs this, since it can arise for either form.
    const bool pair = fault.code > 0xFF;
    switch (fault.problem) {
        case codec::HostTextProblem::None: return {};
        case codec::HostTextProblem::NotACharacter: return "byte " + HexCode(fault.code, false) + at + " is not a character" + of + ".";
        case codec::HostTextProblem::NotADoubleByteCharacter:
            return "the double-byte code " + HexCode(fault.code, true) + at + " is not a character" + of + ".";
        case codec::HostTextProblem::WrittenOtherwise:
            return std::string(pair ? "the double-byte code " : "byte ") + HexCode(fault.code, pair) + at +
                   " is a character that CCSID " + std::to_string(ccsid) + " writes with other bytes: it would not come back as sent.";
        case codec::HostTextProblem::ShiftInAlone: return "the shift-in 0x0F" + at + " has no shift-out before it.";
        case codec::HostTextProblem::ShiftOutUnclosed: return "the shift-out 0x0E" + at + " has no shift-in after it in the field.";
        case codec::HostTextProblem::NestedShiftOut: return "the shift-out 0x0E" + at + " stands inside a double-byte run.";
        case codec::HostTextProblem::EmptyRun: return "the shift-out 0x0E" + at + " is followed at once by a shift-in (an empty double-byte run).";
        case codec::HostTextProblem::RunsJoined:
            return "the shift-out 0x0E" + at + " follows a shift-in at once: join the two double-byte runs into one.";
        case codec::HostTextProblem::PairCut:
            return "the double-byte character" + at + " is cut by the end of the field (byte " + HexCode(fault.code, false) + ").";
        case codec::HostTextProblem::OddByte:
            return "byte " + HexCode(fault.code, false) + at + " stands alone before the shift-in: a double-byte run holds pairs.";
    }
    return {};
}

std::string CodeText(char32_t character) {
    // Four digits are a minimum: the euro sign gives "U+20AC", and a character outside the basic
    // plane gives five or six digits.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    return code;
}

// Why a text cannot be a graphic field's value, or empty when it can.
std::string GraphicRefusal(codec::GraphicStatus status, const codec::TextFault& fault, const HostField& field) {
    // Callers take the empty string as success, so each status that refuses must yield a text.
    switch (status) {
        case codec::GraphicStatus::Ok: return {};
        case codec::GraphicStatus::TooLong: return "the value is longer than " + std::to_string(field.length) + " characters.";
        case codec::GraphicStatus::OutsideBmp:
            return "character " + CodeText(fault.character) + " has no equivalent in CCSID " + std::to_string(codec::kGraphicCcsid) +
                   " (it holds U+0000 to U+FFFF).";
        case codec::GraphicStatus::Malformed: return "the value is not UTF-8 text.";
    }
    return {};
}

// The codec writes IBM i's preferred positive sign; a field may ask for another one.
void ApplyPositiveSign(const HostField& field, uint8_t* out, uint16_t length) {
    // With `positiveSign` 0xC, a positive zoned field ending in digit 5 has 0xC5 as its last byte,
    // and a packed one 0x5C: zoned keeps the sign in the high half, packed in the low half. Only a
    // half that equals the preferred sign is replaced, so negative values keep theirs.
    if (field.positiveSign == kPreferredPositiveSign || length == 0) return;
    uint8_t& last = out[length - 1];
    if (field.kind == FieldKind::Zoned && (last >> 4) == kPreferredPositiveSign) {
        last = static_cast<uint8_t>((field.positiveSign << 4) | (last & 0x0F));
    } else if (field.kind == FieldKind::Packed && (last & 0x0F) == kPreferredPositiveSign) {
        last = static_cast<uint8_t>((last & 0xF0) | field.positiveSign);
    }
}

}  // namespace

// The least size of the `scratch` given to DecodeStoredValue. The first term covers characters
// that grow when they become UTF-8, the rest the digits, sign, leading zero and point of a
// decimal. The decoders copy into the scratch relying on this; only the date and time decoder
// compares sizes first.
size_t DecodeScratchLength(const HostField& field, const DateTimeOptions& options) {
    return codec::HostCharset::kMaxUtf8PerByte * HostByteLength(field, options) + 2 * codec::kMaxDecimalDigits + 8;
}

// The one measure of a field's place in the record. BuildFieldDescription announces it,
// PcRecordToHost steps by it, and the encoders and decoders work within it, so a change here moves
// every following field.
uint16_t HostByteLength(const HostField& field, const DateTimeOptions& options) {
    switch (field.kind) {
        case FieldKind::Binary: return static_cast<uint16_t>(codec::BinaryLength(field.length));
        case FieldKind::Packed: return static_cast<uint16_t>(codec::PackedLength(field.length));
        case FieldKind::Date:
        case FieldKind::Time:
        case FieldKind::Timestamp: return DateTimeLength(field.kind, options);
        // `length` counts UTF-16 units of two bytes: graphic(10) takes 20 bytes.
        case FieldKind::Graphic: return static_cast<uint16_t>(2 * field.length);
        // Character, hex and zoned fields take one byte for each unit of their length.
        default: return field.length;
    }
}

// Byte 0 is the kind, bytes 1 and 2 the size, bytes 3 to 32 the name; what is not set stays zero.
// `description` must have room for all 40 bytes.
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
        // The name ends at byte 32, so these are the first two bytes behind it, low byte first.
        description[33] = static_cast<uint8_t>(codec::kGraphicCcsid & 0xFF);
        description[34] = static_cast<uint8_t>(codec::kGraphicCcsid >> 8);
    }
    // The switch asks the field's own kind, not the byte just written, though a graphic described
    // as hexadecimal takes the default branch either way.
    switch (field.kind) {
        case FieldKind::Binary:
        case FieldKind::Zoned:
        case FieldKind::Packed:
            // Numeric fields have one byte of length and one of decimals. Other kinds use both
            // bytes for the length, low byte first: 300 is written as 44 and 1.
            description[1] = static_cast<uint8_t>(length);
            description[2] = field.decimals;
            break;
        default:
            description[1] = static_cast<uint8_t>(length & 0xFF);
            description[2] = static_cast<uint8_t>(length >> 8);
    }
    // The blanks go in first so that a short name is padded. A name over 30 bytes is cut, and
    // there is no terminator.
    std::memset(description + 3, ' ', 30);
    std::memcpy(description + 3, name.data(), std::min<size_t>(name.size(), 30));
}

// Each kind builds its text or bytes in `room` and then points the value's content at that result.
// Where a check needs the record form, the field is encoded on trial and the bytes are dropped, so
// a value accepted here does not fail later for its range.
HostError ParseTextValue(const HostField& field, std::string_view text, std::string& room, StoredValue& value) {
    switch (field.kind) {
        case FieldKind::Character: {
            // Trailing blanks are dropped before the count, so "AB" followed by blanks still fits
            // character(2).
            room = TrimBlanks(std::string(text));
            // Characters are counted, not bytes: an accented letter takes two bytes in UTF-8 but
            // one place in the field.
            if (codec::HostCharset::CharacterCount(room) > field.length) {
                return DoesNotFit(field, "\"" + room + "\" is longer than " + std::to_string(field.length) + " characters.");
            }
            value = TextValue(room);
            return {};
        }
        case FieldKind::Graphic: {
            room = TrimBlanks(std::string(text));
            // The units are only a trial of the length and of each character; the stored value
            // stays the UTF-8 text in `room`.
            std::vector<uint8_t> units(2u * field.length);
            codec::TextFault fault;
            std::string refusal = GraphicRefusal(codec::EncodeGraphic(room, units.data(), field.length, &fault), fault, field);
            if (!refusal.empty()) return DoesNotFit(field, "\"" + room + "\": " + refusal);
            value = TextValue(room);
            return {};
        }
        case FieldKind::Hex: {
            // `room` gets its full size first because EncodeHex writes straight into it. The
            // digits must fill the field exactly: hex(2) takes "0A1F", while "0A" is refused and
            // not padded.
            room.assign(field.length, '\0');
            if (text.size() != 2u * field.length ||
                !codec::EncodeHex(text, reinterpret_cast<uint8_t*>(room.data()), room.size())) {
                return DoesNotFit(field, "\"" + std::string(text) + "\" is not " + std::to_string(2 * field.length) + " hex digits.");
            }
            value.type = StoredValue::Type::Blob;
            value.text = room;
            return {};
        }
        case FieldKind::Binary:
        case FieldKind::Zoned:
        case FieldKind::Packed: {
            // For a binary field the trial encoding catches what the digit count lets through:
            // 99999 has the five digits allowed for binary(4) but passes the 32767 of its two
            // bytes. Eight bytes are the widest binary field.
            uint8_t binary[8];
            if (!ToCanonical(text, field, room) ||
                (field.kind == FieldKind::Binary &&
                 !codec::EncodeBinary(room, field.decimals, codec::BinaryLength(field.length), binary))) {
                return DoesNotFit(field, "\"" + std::string(text) + "\" is not a number it can hold.");
            }
            value = NumberValue(field, room);
            return {};
        }
        default: {
            // An empty text means no value, so the null StoredValue is the result and not an
            // error.
            value = StoredValue{};
            if (text.empty()) return {};
            if (!NormalizeDateTime(field.kind, text, room)) {
                return DoesNotFit(field, "\"" + std::string(text) + "\" is not a valid value.");
            }
            value = TextValue(room);
            return {};
        }
    }
}

std::string StoredValueText(const StoredValue& value, const HostField& field) {
    // Decimal fields can hold a blob too, when host bytes were kept as they came. They are shown
    // as X'...' so that nobody takes the digits for a number, while a hex field shows its digits
    // bare.
    if (value.type == StoredValue::Type::Blob) {
        std::string hex = codec::DecodeHex(reinterpret_cast<const uint8_t*>(value.text.data()), value.text.size());
        return field.kind == FieldKind::Hex ? hex : "X'" + hex + "'";  // damaged decimal data
    }
    char room[64];
    // A null gives an empty text for numeric fields too, because TextView handles it before
    // NumberView could turn it into "0".
    return std::string(TextView(value, room));
}

namespace {

// Encoding one field of a host record, a step a field kind; `length` is its bytes in the record.

HostError EncodeCharacter(const StoredValue& value, const HostField& field, const RecordOptions& options,
                          uint16_t length, uint8_t* out) {
    char room[64];
    // The value's own text, not a copy.
    std::string_view text = TextView(value, room);
    // No text has more characters than bytes, so the count is made only when the bytes exceed the
    // length. Most values skip it.
    if (text.size() > length && codec::HostCharset::CharacterCount(text) > length) {
        return DoesNotFit(field, "a result value is longer than " + std::to_string(length) + " characters.");
    }
    // The plain Encode is tried first; EncodeField runs only after it has failed, to find out
    // which character or which length was the cause.
    if (options.charset->Encode(text, out, length)) return {};
    // Never a substitute in place of a stored character: name it, or the shifts that do
    // not fit.
    codec::TextFault fault;
    codec::EncodeStatus status = options.charset->EncodeField(text, out, length, false, nullptr, &fault);
    if (status == codec::EncodeStatus::TooLong) {
        return RefuseCharacter(field, options, "a result value takes more than " + std::to_string(length) +
                                                   " bytes in CCSID " + std::to_string(options.charset->Ccsid()) + ".");
    }
    if (status == codec::EncodeStatus::Untranslatable) {
        return RefuseCharacter(field, options, "character " + CodeText(fault.character) + " has no equivalent in CCSID " +
                                                   std::to_string(options.charset->Ccsid()) + ".");
    }
    return {};
}

HostError EncodeGraphicField(const StoredValue& value, const HostField& field, const RecordOptions& options,
                             uint8_t* out) {
    char room[64];
    std::string_view text = value.type == StoredValue::Type::Null ? std::string_view{} : TextView(value, room);
    codec::TextFault fault;
    // No byte length is passed: `out` must have room for two bytes for each character of
    // `field.length`.
    std::string refusal = GraphicRefusal(codec::EncodeGraphic(text, out, field.length, &fault), fault, field);
    if (!refusal.empty()) return RefuseCharacter(field, options, refusal);
    return {};
}

HostError EncodeHexField(const StoredValue& value, const HostField& field, uint16_t length, uint8_t* out) {
    char room[64];
    // The zeros come first, so a value shorter than the field ends in 0x00 bytes and a null fills
    // the field with them.
    std::memset(out, 0, length);
    std::string_view bytes = TextView(value, room);
    if (bytes.size() > length) return DoesNotFit(field, "a result value is longer than " + std::to_string(length) + " bytes.");
    // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return {};
}

// Three ways, the cheapest first: the integer as it is, a text already at the field's scale, then
// the general parse. The first two only fall through when they cannot write the value; the refusal
// comes from the last. A null reaches it as "0".
HostError EncodeBinaryField(const StoredValue& value, const HostField& field, uint16_t length, uint8_t* out) {
    // A binary field's integers are stored as integers: written without a text between.
    if (value.type == StoredValue::Type::Integer && field.decimals == 0 &&
        codec::EncodeBinaryInteger(value.integer, length, out)) {
        return {};
    }
    // A text already at the field's scale goes straight to the bytes.
    if (value.type == StoredValue::Type::Text && StoredTextToBinary(value.text, field.decimals, length, out)) return {};
    char room[64];
    std::string_view text = NumberView(value, field.decimals, room);
    if (!codec::EncodeBinary(text, field.decimals, length, out)) {
        return DoesNotFit(field, "the value " + std::string(text) + " does not fit a " +
                                     std::to_string(length) + "-byte binary field.");
    }
    return {};
}

// Host bytes kept as they came, invalid data included: given back when they are a number of the
// field, else a decimal data error (or zero, where such errors are ignored).
HostError EncodeKeptDecimalBytes(const StoredValue& value, const HostField& field, const RecordOptions& options,
                                 uint16_t length, uint8_t* out) {
    const bool zoned = field.kind == FieldKind::Zoned;
    // Bytes of another length cannot be this field's own form, perhaps because the field was
    // declared otherwise, and are treated like invalid data.
    if (value.text.size() == length) {
        // The bytes are copied before they are checked, so after a failure `out` holds bad data
        // until the zero below replaces it or the refusal ends the record.
        std::memcpy(out, value.text.data(), length);
        std::string text;
        // The packed check reads all digits the bytes hold, which for an even field length is one
        // more than the field declares.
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

HostError EncodeDecimalField(const StoredValue& value, const HostField& field, const RecordOptions& options,
                             uint16_t length, uint8_t* out) {
    // Kept bytes leave here, before ApplyPositiveSign, so a valid number goes back with the very
    // sign it came with.
    if (value.type == StoredValue::Type::Blob) return EncodeKeptDecimalBytes(value, field, options, length, out);
    const bool zoned = field.kind == FieldKind::Zoned;
    char room[64];
    std::string_view text = NumberView(value, field.decimals, room);
    // The stored form at the field's scale is written without a parse; any other text (an
    // expression's, a table's the host did not create) is read by the general parse.
    const bool stored = value.type == StoredValue::Type::Text &&
                        (zoned ? StoredTextToZoned(text, field.length, field.decimals, out)
                               : StoredTextToPacked(text, field.length, field.decimals, out));
    // Integers and floats go to the general parse at once, since only texts can be in the stored
    // form. A text that the short way declines is tried again here before it is refused.
    bool done = stored || (zoned ? codec::EncodeZoned(text, field.length, field.decimals, out)
                                 : codec::EncodePacked(text, field.length, field.decimals, out));
    if (!done) {
        return DoesNotFit(field, "the value " + std::string(text) + " does not fit " + FormatFieldSpec(field) + ".");
    }
    // Done once for both ways of writing, since each leaves the codec's preferred sign in the last
    // byte.
    ApplyPositiveSign(field, out, length);
    return {};
}

HostError EncodeDateTimeField(const StoredValue& value, const HostField& field, const RecordOptions& options,
                              uint16_t length, uint8_t* out) {
    char room[64];
    std::string text;
    std::string_view stored = TextView(value, room);
    // A null skips the formatting and is encoded from an empty text. DecodeDateTimeField does the
    // reverse and reads a blank field as no value.
    if (value.type != StoredValue::Type::Null && !FormatDateTime(field.kind, stored, options.dateTime, text)) {
        return DoesNotFit(field, "the value " + std::string(stored) + " cannot be written in the date or time format in force.");
    }
    options.charset->Encode(text, out, length);
    return {};
}

// Decoding one field of a host record into the stored value, its text or bytes in `scratch`.

HostError DecodeCharacter(const uint8_t* in, const HostField& field, const RecordOptions& options, uint16_t length,
                          char* scratch, StoredValue& value) {
    // `pcCharacters` set means that the field still has its PC bytes, which PcRecordToHost leaves
    // alone. Without it the bytes are EBCDIC and are checked for coming back unchanged.
    if (options.pcCharacters) {
        // A PC character without an EBCDIC equivalent would be stored as the substitute.
        bool missing = false;
        // The loop looks at every byte without leaving early; the position is searched for only
        // when something is missing.
        for (uint16_t i = 0; i < length; ++i) missing |= options.pcCharacters->hostUntranslatable[in[i]];
        if (missing) return RefuseUntranslatable(in, length, field, options);
    } else if (codec::HostTextFault fault; !options.charset->CheckField(in, length, fault)) {
        // Kept as UTF-8 text, the field must give back its very bytes: never a substitute.
        return RefuseCharacter(field, options, HostTextRefusal(fault, options.charset->Ccsid()));
    }
    // With PC characters the table takes each byte to its host code on the way to UTF-8; a null
    // table says that the bytes are host codes already.
    size_t size = options.charset->DecodeTrimmedTo(in, length, scratch,
                                                   options.pcCharacters ? options.pcCharacters->toHost.data() : nullptr);
    value = TextValue({scratch, size});
    return {};
}

HostError DecodeGraphicField(const uint8_t* in, const HostField& field, const RecordOptions& options, char* scratch,
                             StoredValue& value) {
    std::string text;
    codec::TextFault fault;
    // The position in the refusal counts from 1, the codec's offset from 0.
    if (!codec::DecodeGraphic(in, field.length, text, &fault)) {
        return RefuseCharacter(field, options, "the code " + CodeText(fault.character) + " at position " +
                                                   std::to_string(fault.offset + 1) + " is not a character of CCSID " +
                                                   std::to_string(codec::kGraphicCcsid) + ".");
    }
    std::memcpy(scratch, text.data(), text.size());  // at most 3 bytes a character
    value = TextValue({scratch, text.size()});
    return {};
}

HostError DecodeDecimalField(const uint8_t* in, const HostField& field, const RecordOptions& options, uint16_t length,
                             char* scratch, StoredValue& value) {
    // The digits as read, then the stored form in the scratch: no text between.
    const bool zoned = field.kind == FieldKind::Zoned;
    // Zoned has a digit a byte, so the count is the field's length. Packed takes every digit of
    // its bytes, so a nonzero spare digit is noticed and not silently lost.
    const int decoded = zoned ? field.length : codec::PackedDigits(length);
    codec::FixedDigits digits;
    bool valid = zoned ? codec::DecodeZonedDigits(in, decoded, digits) : codec::DecodePackedDigits(in, decoded, digits);
    if (!valid) {
        if (!options.ignoreDecimalErrors) {
            return Refuse(kHostDecimalDataError, "Field " + field.name + ": decimal data error in the record.");
        }
        // The reset also clears the sign. The digits must then be the character '0', not zero
        // bytes, because CanonicalFromDigits compares and copies characters; with two decimals the
        // value becomes "0.00".
        digits = {};  // stored as zero
        std::memset(digits.digit, '0', sizeof digits.digit);
    }
    size_t size = CanonicalFromDigits(digits, static_cast<size_t>(decoded), field.length, field.decimals, scratch);
    // Valid digits that are too many for the field. The second decode serves only to show the
    // number in the message.
    if (size == 0) {
        std::string text;
        zoned ? codec::DecodeZoned(in, decoded, field.decimals, text)
              : codec::DecodePacked(in, decoded, field.decimals, text);
        return DoesNotFit(field, "the value " + TrimBlanks(text) + " does not fit " + FormatFieldSpec(field) + ".");
    }
    value = TextValue({scratch, size});
    return {};
}

HostError DecodeBinaryField(const uint8_t* in, const HostField& field, const RecordOptions& options, uint16_t length,
                            char* scratch, StoredValue& value) {
    // Any pattern of bits is a valid integer, so this way cannot fail and leaves the scratch
    // untouched.
    if (field.decimals == 0) {  // stored as an integer: no text at all, every value of the bytes
        value.type = StoredValue::Type::Integer;
        value.integer = codec::BinaryValue(in, length);
        return {};
    }
    std::string text;
    std::string canonical;
    // Every value of the bytes is one of the field's (StoredDigits), so only a field the
    // codec cannot read fails here.
    if (!codec::DecodeBinary(in, field.decimals, length, text) || !ToCanonical(text, field, canonical)) {
        if (!options.ignoreDecimalErrors) {
            return Refuse(kHostDecimalDataError, "Field " + field.name + ": decimal data error in the record.");
        }
        canonical = "0";
    }
    std::memcpy(scratch, canonical.data(), canonical.size());
    value = TextValue({scratch, canonical.size()});
    return {};
}

HostError DecodeDateTimeField(const uint8_t* in, const HostField& field, const RecordOptions& options,
                              uint16_t length, char* scratch, StoredValue& value) {
    std::string text = options.charset->Decode(in, length);
    // A blank field is no value. The value is null here because DecodeStoredValue reset it before
    // the call.
    if (TrimBlanks(text).empty()) return {};
    std::string stored;
    if (!ParseDateTime(field.kind, text, options.dateTime, stored)) {
        return DoesNotFit(field, "\"" + text + "\" is not a value of the date or time format in force.");
    }
    // The stored form can be longer than the field's own: a date written with a two-digit year
    // grows when the century is added. The size is therefore compared before the copy into the
    // scratch.
    if (stored.size() > DecodeScratchLength(field, options.dateTime)) {
        return DoesNotFit(field, "\"" + text + "\" is not a value of the date or time format in force.");
    }
    std::memcpy(scratch, stored.data(), stored.size());
    value = TextValue({scratch, stored.size()});
    return {};
}

}  // namespace

// Works out the length on each call. A caller that handles many records can compute HostByteLength
// once and use the overload below, which must be given that same length.
HostError EncodeStoredValue(const StoredValue& value, const HostField& field, const RecordOptions& options,
                            uint8_t* out) {
    return EncodeStoredValue(value, field, HostByteLength(field, options.dateTime), options, out);
}

// `out` must have room for `length` bytes. After a refusal its content is not to be used, since
// some encoders write before they check.
HostError EncodeStoredValue(const StoredValue& value, const HostField& field, uint16_t length,
                            const RecordOptions& options, uint8_t* out) {
    switch (field.kind) {
        case FieldKind::Character: return EncodeCharacter(value, field, options, length, out);
        // Graphic takes its size from `field.length`, so the caller's `length` has no part in it.
        case FieldKind::Graphic: return EncodeGraphicField(value, field, options, out);
        case FieldKind::Hex: return EncodeHexField(value, field, length, out);
        case FieldKind::Binary: return EncodeBinaryField(value, field, length, out);
        case FieldKind::Zoned:
        case FieldKind::Packed: return EncodeDecimalField(value, field, options, length, out);
        // Date, time and timestamp, whose length depends on the format in `options`.
        default: return EncodeDateTimeField(value, field, options, length, out);
    }
}

HostError DecodeStoredValue(const uint8_t* in, const HostField& field, const RecordOptions& options,
                            char* scratch, StoredValue& value) {
    return DecodeStoredValue(in, field, HostByteLength(field, options.dateTime), options, scratch, value);
}

// `scratch` needs DecodeScratchLength bytes. Each kind that yields a text or bytes puts them
// there, so using the same scratch for a second field overwrites the first one's content.
HostError DecodeStoredValue(const uint8_t* in, const HostField& field, uint16_t length, const RecordOptions& options,
                            char* scratch, StoredValue& value) {
    // Reset first, so that a decoder returning early leaves a null and nothing of the previous
    // field.
    value = StoredValue{};
    switch (field.kind) {
        case FieldKind::Character: return DecodeCharacter(in, field, options, length, scratch, value);
        case FieldKind::Hex:
            // Hex bytes are taken as they are, with no check and no trimming: every byte value is
            // allowed, and trailing zeros belong to the value.
            std::memcpy(scratch, in, length);
            value.type = StoredValue::Type::Blob;
            value.text = {scratch, length};
            return {};
        case FieldKind::Graphic: return DecodeGraphicField(in, field, options, scratch, value);
        case FieldKind::Zoned:
        case FieldKind::Packed: return DecodeDecimalField(in, field, options, length, scratch, value);
        case FieldKind::Binary: return DecodeBinaryField(in, field, options, length, scratch, value);
        default: return DecodeDateTimeField(in, field, options, length, scratch, value);
    }
}

// Turns the record from PC to host form in place, before its fields are decoded. It must run once
// only: a second pass would reverse the binary fields back. After a refusal the fields before the
// failing one are already in host form and the rest are not, so the record cannot be used in
// either form.
HostError PcRecordToHost(uint8_t* record, const std::vector<HostField>& fields,
                         const RecordOptions& options, const codec::CodePageTables& tables) {
    size_t position = 0;
    for (const HostField& field : fields) {
        const uint16_t length = HostByteLength(field, options.dateTime);
        uint8_t* bytes = record + position;
        switch (field.kind) {
            case FieldKind::Binary:
                // The PC keeps the low byte first, the host the high byte: 0x34 0x12 becomes 0x12
                // 0x34, which is 4660.
                std::reverse(bytes, bytes + length);
                break;
            case FieldKind::Zoned:
                if (!codec::DosToZoned(bytes, bytes, length)) {
                    if (!options.ignoreDecimalErrors) {
                        return Refuse(kHostDecimalDataError, "Field " + field.name + ": decimal data error in the record.");
                    }
                    // Overwrites whatever the failed conversion left in the field, so that
                    // decoding finds a valid zero there.
                    codec::EncodeZoned("0", field.length, field.decimals, bytes);
                }
                break;
            case FieldKind::Packed:
            case FieldKind::Hex:
            case FieldKind::Graphic:
                break;  // the same bytes in both forms
            case FieldKind::Character:
                // DecodeCharacter does it, with the tables of `options.pcCharacters`, and can so
                // name a PC character that has no host code. Translating here too would convert
                // the bytes twice.
                break;  // translated as it is decoded
            default:
                // Dates and times are translated here because DecodeDateTimeField reads them in
                // the host's character set.
                codec::TranslateToHost(tables, bytes, bytes, length);
        }
        // Reached for every kind, also those that change nothing, because the next field starts
        // right behind this one.
        position += length;
    }
    return {};
}

}  // namespace vxfrpcs::hostdb
