// The plan's layout is reckoned from the field list alone; its PC byte table is remade only when
// a record of another charset or PC page comes, so the per-record path asks two pointers.
#include "hostdb/record_plan.h"

#include <cstring>

#include "codec/code_pages.h"
#include "codec/decimal_codec.h"
#include "hostdb/stored_decimal.h"

namespace vxfrpcs::hostdb {
namespace {

// A binary field with decimals goes to General, because the integer path writes and reads the bare
// integer and is given no scale to apply.
ColumnPath PathOf(const HostField& field) {
    switch (field.kind) {
        case FieldKind::Character: return ColumnPath::Character;
        case FieldKind::Hex: return ColumnPath::Hex;
        case FieldKind::Zoned: return ColumnPath::Zoned;
        case FieldKind::Packed: return ColumnPath::Packed;
        case FieldKind::Binary: return field.decimals == 0 ? ColumnPath::BinaryInteger : ColumnPath::General;
        default: return ColumnPath::General;
    }
}

// A field's plain characters in one walk of `characters`: false at any byte that is none.
bool DecodePlainCharacters(const uint8_t* in, size_t length, const uint8_t* characters, char* scratch,
                           StoredValue& value) {
    // ORs together every table entry met, so one test after the loop stands for a test per byte.
    // When that test fails, `scratch` has been written over but `value` is untouched, and the
    // caller goes on to the general code.
    uint8_t seen = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t ascii = characters[in[i]];
        seen |= ascii;
        scratch[i] = static_cast<char>(ascii);
    }
    if ((seen & codec::HostCharset::kNotAscii) != 0) return false;
    // "AB" in a four-byte field ends with size 2. An all-blank field ends with size 0 and still
    // gives an empty Text, not Null.
    size_t size = length;
    while (size > 0 && scratch[size - 1] == ' ') --size;
    value = StoredValue{};
    value.type = StoredValue::Type::Text;
    value.text = {scratch, size};
    return true;
}

// Size 0 is how the zoned and packed readers decline a field; `value` is then left alone for the
// general code to set.
bool StoredText(size_t size, const char* scratch, StoredValue& value) {
    if (size == 0) return false;
    value = StoredValue{};
    value.type = StoredValue::Type::Text;
    value.text = {scratch, size};
    return true;
}

}  // namespace

RecordPlan::RecordPlan(std::vector<HostField> fields, const DateTimeOptions& dateTime) {
    columns_.reserve(fields.size());
    for (HostField& field : fields) {
        ColumnPlan column;
        column.path = PathOf(field);
        column.length = HostByteLength(field, dateTime);
        // Both offsets take the running totals before this column is added: fields of 10 and 4
        // bytes stand at 0 and 10, and the record length ends at 14.
        column.offset = recordLength_;
        column.scratchOffset = scratchLength_;
        recordLength_ += column.length;
        scratchLength_ += DecodeScratchLength(field, dateTime);
        // Moved only now, since both length calls above still read `field`.
        column.field = std::move(field);
        columns_.push_back(std::move(column));
    }
}

const uint8_t* RecordPlan::CharacterTable(const RecordOptions& options) {
    const codec::HostCharset* charset = options.charset;
    const codec::CodePageTables* page = options.pcCharacters;
    if (!charset) return nullptr;
    if (!page) return charset->ExactAscii().data();
    // The table is keyed by the two addresses, not by their contents. A call with another pair
    // rewrites the same array, so a pointer returned earlier then reads the new table.
    if (pcTableCharset_ != charset || pcTablePage_ != page) {
        // A PC byte without a host equivalent is refused by the general code, which names it.
        for (size_t byte = 0; byte < 256; ++byte) {
            // Two steps folded into one lookup: PC byte to host byte, then host byte to ASCII or
            // kNotAscii.
            pcToAscii_[byte] = page->hostUntranslatable[byte] ? codec::HostCharset::kNotAscii
                                                              : charset->AsciiOf()[page->toHost[byte]];
        }
        pcTableCharset_ = charset;
        pcTablePage_ = page;
    }
    return pcToAscii_.data();
}

// A Character column needs `options.charset` set, as it is used here without a null test.
bool EncodePlannedText(std::string_view text, const ColumnPlan& column, const RecordOptions& options,
                       uint8_t* record) {
    uint8_t* out = record + column.offset;
    const HostField& field = column.field;
    switch (column.path) {
        case ColumnPath::Character:
            // A mixed CCSID drops trailing blanks before it pads; the plain walk keeps them, so
            // such a text takes the general code.
            if (options.charset->IsMixed() && !text.empty() && text.back() == ' ') return false;
            return options.charset->EncodeAsciiField(text, out, column.length);
        case ColumnPath::Zoned:
            // The writer is not told the field's sign, so only fields with the preferred positive
            // sign may use it; the others return false with no byte written.
            return field.positiveSign == kPreferredPositiveSign && StoredTextToZoned(text, field.length, field.decimals, out);
        case ColumnPath::Packed:
            return field.positiveSign == kPreferredPositiveSign && StoredTextToPacked(text, field.length, field.decimals, out);
        default: return false;
    }
}

bool EncodePlannedInteger(int64_t integer, const ColumnPlan& column, uint8_t* record) {
    return column.path == ColumnPath::BinaryInteger && codec::EncodeBinaryInteger(integer, column.length, record + column.offset);
}

bool EncodePlannedBytes(std::string_view bytes, const ColumnPlan& column, uint8_t* record) {
    // Longer values are left to the general code. Shorter ones are filled up with zero bytes on
    // the right: 12 34 in a four-byte column becomes 12 34 00 00.
    if (column.path != ColumnPath::Hex || bytes.size() > column.length) return false;
    uint8_t* out = record + column.offset;
    std::memset(out, 0, column.length);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return true;
}

// A fast path that declines may have left bytes behind, so the general code starts again at the
// same offset. Null and Float values, and types that don't suit the column's path, go straight to
// it.
HostError EncodePlannedValue(const StoredValue& value, const ColumnPlan& column, const RecordOptions& options,
                             uint8_t* record) {
    if (value.type == StoredValue::Type::Text && EncodePlannedText(value.text, column, options, record)) return {};
    if (value.type == StoredValue::Type::Blob && EncodePlannedBytes(value.text, column, record)) return {};
    if (value.type == StoredValue::Type::Integer && EncodePlannedInteger(value.integer, column, record)) return {};
    return EncodeStoredValue(value, column.field, column.length, options, record + column.offset);
}

// `record` is the whole record, but `scratch` must already point at this column's own room:
// `scratchOffset` is not added here. A decoded text is a view into that room, so it lasts only
// until the room is reused.
HostError DecodePlannedValue(const uint8_t* record, const ColumnPlan& column, const RecordOptions& options,
                             const uint8_t* characters, char* scratch, StoredValue& value) {
    // Whatever the fast paths do not take, bad bytes above all, the general code checks and
    // names.
    const uint8_t* in = record + column.offset;
    const HostField& field = column.field;
    switch (column.path) {
        case ColumnPath::Character:
            if (characters && DecodePlainCharacters(in, column.length, characters, scratch, value)) return {};
            break;
        case ColumnPath::Zoned:
            // The reader fills `scratch` while the argument is evaluated, before StoredText makes
            // a view of it.
            if (StoredText(ZonedToStoredText(in, field.length, field.decimals, scratch), scratch, value)) return {};
            break;
        case ColumnPath::Packed:
            // Packed data holds two digits a byte with the sign in the last half-byte, so bytes
            // and digits are passed separately: 5 digits take 3 bytes.
            if (StoredText(PackedToStoredText(in, column.length, field.length, field.decimals, scratch), scratch, value)) {
                return {};
            }
            break;
        case ColumnPath::BinaryInteger:
            // Every bit pattern is a valid integer, so this path has nothing to refuse and leaves
            // `scratch` unused.
            value = StoredValue{};
            value.type = StoredValue::Type::Integer;
            value.integer = codec::BinaryValue(in, column.length);
            return {};
        case ColumnPath::Hex:  // kept as they came: nothing to read
        case ColumnPath::General: break;
    }
    return DecodeStoredValue(in, field, column.length, options, scratch, value);
}

}  // namespace vxfrpcs::hostdb
