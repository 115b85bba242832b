// The plan's layout is reckoned from the field list alone; its PC byte table is remade only when
// a record of another charset or PC page comes, so the per-record path asks two pointers.
#include "hostdb/record_plan.h"

#include "codec/code_pages.h"

namespace vxfrpcs::hostdb {

RecordPlan::RecordPlan(std::vector<HostField> fields, const DateTimeOptions& dateTime) {
    columns_.reserve(fields.size());
    for (HostField& field : fields) {
        ColumnPlan column;
        column.length = HostByteLength(field, dateTime);
        column.offset = recordLength_;
        column.scratchOffset = scratchLength_;
        recordLength_ += column.length;
        scratchLength_ += DecodeScratchLength(field, dateTime);
        column.field = std::move(field);
        columns_.push_back(std::move(column));
    }
}

const uint8_t* RecordPlan::CharacterTable(const RecordOptions& options) {
    const codec::HostCharset* charset = options.charset;
    const codec::CodePageTables* page = options.pcCharacters;
    if (!charset) return nullptr;
    if (!page) return charset->ExactAscii().data();
    if (pcTableCharset_ != charset || pcTablePage_ != page) {
        // A PC byte without a host equivalent is refused by the general code, which names it.
        for (size_t byte = 0; byte < 256; ++byte) {
            pcToAscii_[byte] = page->hostUntranslatable[byte] ? codec::HostCharset::kNotAscii
                                                              : charset->AsciiOf()[page->toHost[byte]];
        }
        pcTableCharset_ = charset;
        pcTablePage_ = page;
    }
    return pcToAscii_.data();
}

HostError EncodePlannedValue(const StoredValue& value, const ColumnPlan& column, const RecordOptions& options,
                             uint8_t* record) {
    uint8_t* out = record + column.offset;
    // A mixed CCSID drops trailing blanks before it pads; the plain walk keeps them, so such a
    // text takes the general code.
    if (column.field.kind == FieldKind::Character && value.type == StoredValue::Type::Text &&
        !(options.charset->IsMixed() && !value.text.empty() && value.text.back() == ' ') &&
        options.charset->EncodeAsciiField(value.text, out, column.length)) {
        return {};
    }
    return EncodeStoredValue(value, column.field, column.length, options, out);
}

HostError DecodePlannedValue(const uint8_t* record, const ColumnPlan& column, const RecordOptions& options,
                             const uint8_t* characters, char* scratch, StoredValue& value) {
    const uint8_t* in = record + column.offset;
    if (column.field.kind == FieldKind::Character && characters) {
        // Checked and read in one walk; the first byte that is no plain character sends the
        // whole field to the general code, which checks it and names what it refuses.
        uint8_t seen = 0;
        for (size_t i = 0; i < column.length; ++i) {
            const uint8_t ascii = characters[in[i]];
            seen |= ascii;
            scratch[i] = static_cast<char>(ascii);
        }
        if ((seen & codec::HostCharset::kNotAscii) == 0) {
            size_t size = column.length;
            while (size > 0 && scratch[size - 1] == ' ') --size;
            value = StoredValue{};
            value.type = StoredValue::Type::Text;
            value.text = {scratch, size};
            return {};
        }
    }
    return DecodeStoredValue(in, column.field, column.length, options, scratch, value);
}

}  // namespace vxfrpcs::hostdb
