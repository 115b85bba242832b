// A record plan's conversions against the field-by-field code they stand in for: the same bytes,
// stored values and refusals over the awkward values of every field kind, in both directions,
// for host-form and PC-form records, under single-byte and mixed CCSIDs.
#include <gmock/gmock.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "codec/code_pages.h"
#include "codec/decimal_codec.h"
#include "codec/host_charset.h"
#include "hostdb/record_plan.h"

namespace vxfrpcs::test {
namespace {

using hostdb::FieldKind;
using hostdb::HostError;
using hostdb::HostField;
using hostdb::StoredValue;
using Bytes = std::vector<uint8_t>;

// Thirteen hand-picked fields, then 31-digit zoned and packed fields at each scale from 0 to 31,
// so that the decimal point falls at each possible place, including before the first digit. The PS
// fields have as many decimals as digits. They begin at scale 1, since scale 0 would mean a field
// of no digits, and their even lengths leave a half byte unused: PS2 needs 3 half bytes in 2
// bytes.
std::vector<HostField> AwkwardFields() {
    std::vector<HostField> fields = {
        {"CHR", FieldKind::Character, 6, 0},     {"CHR1", FieldKind::Character, 1, 0},
        {"HEX", FieldKind::Hex, 3, 0},           {"GRA", FieldKind::Graphic, 2, 0},
        {"DAT", FieldKind::Date, 0, 0},          {"TIM", FieldKind::Time, 0, 0},
        {"B4", FieldKind::Binary, 4, 0},         {"B9", FieldKind::Binary, 9, 0},
        {"B18", FieldKind::Binary, 18, 0},       {"B9S2", FieldKind::Binary, 9, 2},
        {"B18S18", FieldKind::Binary, 18, 18},   {"ZC", FieldKind::Zoned, 5, 2, 0xC},
        {"PC", FieldKind::Packed, 5, 2, 0xC},
    };
    for (uint8_t scale = 0; scale <= 31; ++scale) {
        fields.emplace_back("Z" + std::to_string(scale), FieldKind::Zoned, 31, scale);
        fields.emplace_back("P" + std::to_string(scale), FieldKind::Packed, 31, scale);
        if (scale > 0) fields.emplace_back("PS" + std::to_string(scale), FieldKind::Packed, scale, scale);
    }
    return fields;
}

// The value views the caller's string and does not copy it, so the string has to outlive the
// value; a temporary would leave it dangling.
StoredValue Text(const std::string& text) {
    StoredValue value;
    value.type = StoredValue::Type::Text;
    value.text = text;
    return value;
}
StoredValue Integer(int64_t number) {
    StoredValue value;
    value.type = StoredValue::Type::Integer;
    value.integer = number;
    return value;
}
// A literal passed here is measured up to its first zero byte, so bytes containing 00 need a
// string_view with an explicit length.
StoredValue Blob(std::string_view bytes) {
    StoredValue value;
    value.type = StoredValue::Type::Blob;
    value.text = bytes;
    return value;
}

// Texts that live as long as the test: a StoredValue only views its text.
const std::vector<std::string>& ValueTexts(const HostField& field) {
    // Each call adds one list, and the lists stay until the program ends. When the outer vector
    // grows, it moves the inner vectors but not their strings, so views of the strings stay valid.
    // The returned reference does not survive that growth, so a caller has to finish with it
    // before the next call.
    static std::vector<std::vector<std::string>> kept;
    // Texts for all kinds alike, so each field also meets values meant for another: too long,
    // blank-padded, control and multi-byte characters, a lone FF that is no UTF-8, malformed
    // numbers, and a 1 behind forty zeros, whose value is small though its text is long.
    std::vector<std::string> texts = {"", "ABC", "ABCDEF", "ABCDEFG", "AB  ", "  ", "A\x01", "\xC3\xA9", "A\xC3\xA9",
                                      "\xE2\x82\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "\xFF", "12:30:00", "2024-02-29",
                                      "1.5", "abc", "-", "0", "-0", "+1", ".5", "-.5", "1.", "1..0", "-.", ".", "--1",
                                      " 1", "1 ", "1e3", "0.-0", std::string(40, '0') + "1"};
    // Digits before the decimal point. It is 0 where decimals equal the length, and none of the
    // fields used here makes it negative.
    const int whole = field.length - field.decimals;
    // For a packed 5,2 field, whole is 3 and the positive round adds 0.00, 999.99, 1000.00,
    // 00777.99, 0.01, 0000999.99 and 001000.00. The last two have more digits than the field, but
    // just the second of them has too large a value, so a check that merely counts digits would
    // show up.
    for (bool negative : {false, true}) {
        const std::string sign = negative ? "-" : "";
        const std::string places = field.decimals ? "." + std::string(field.decimals, '0') : "";
        const std::string nines = field.decimals ? "." + std::string(field.decimals, '9') : "";
        texts.push_back(sign + "0" + places);                                          // zero, and negative zero
        texts.push_back(sign + std::string(static_cast<size_t>(std::max(whole, 1)), '9') + nines);  // the largest
        texts.push_back(sign + "1" + std::string(static_cast<size_t>(std::max(whole, 0)), '0') + places);  // too many
        texts.push_back(sign + "00" + std::string(static_cast<size_t>(std::max(whole, 1)), '7') + nines);  // leading zeros
        if (field.decimals) texts.push_back(sign + "0." + std::string(field.decimals - 1u, '0') + "1");
        texts.push_back(sign + "0000" + std::string(static_cast<size_t>(whole), '9') + nines);  // zeros past the room
        texts.push_back(sign + "00" + "1" + std::string(static_cast<size_t>(whole), '0') + places);  // too many behind them
    }
    kept.push_back(texts);
    return kept.back();
}

std::vector<StoredValue> Values(const HostField& field) {
    // Decimal bytes kept as a host sent them: a valid packed 5,2, a zoned 5,2, and too short.
    std::vector<StoredValue> values = {StoredValue{}, Blob(""), Blob("\x12\x34\x5F"), Blob("\xF1\xF2\xF3\xF4\xC5"),
                                       Blob("\x12")};
    // These values view the texts kept by ValueTexts, which is why they can be returned from here.
    for (const std::string& text : ValueTexts(field)) values.push_back(Text(text));
    // Around the limits of 16, 32 and 64 bits. 99999 has five digits, yet does not fit a 5,2
    // field, which has room for three before the point.
    for (int64_t number : {int64_t{0}, int64_t{-1}, int64_t{42}, int64_t{32767}, int64_t{-32768}, int64_t{99999},
                           int64_t{std::numeric_limits<int32_t>::max()}, int64_t{std::numeric_limits<int32_t>::min()},
                           std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
        values.push_back(Integer(number));
    }
    StoredValue real;
    real.type = StoredValue::Type::Float;
    real.real = -12.25;
    values.push_back(real);
    return values;
}

// Every byte at the field's first, middle and last position of letters and blanks (characters)
// or of a number (zoned and packed: the largest of the field; else a small one), zeros, ones,
// and the field's bytes of a few numbers (negative zero, every sign, bad digits).
std::vector<Bytes> RecordBytes(const hostdb::ColumnPlan& column, const codec::HostCharset& charset) {
    const size_t length = column.length;
    const HostField& field = column.field;
    std::vector<Bytes> patterns;
    Bytes base(length, codec::kEbcdicBlank);
    // Letters at the start and blanks behind them, so that a replaced byte can fall on either. For
    // zoned and packed fields the number below overwrites this.
    charset.Encode("AB", base.data(), length);
    if (field.kind == FieldKind::Zoned || field.kind == FieldKind::Packed) {
        // For 5,2 this is 999.99. At scale 0 the text ends in its point, and with no whole digits
        // it begins with it.
        const std::string nines = std::string(static_cast<size_t>(field.length - field.decimals), '9') + "." +
                                  std::string(field.decimals, '9');
        field.kind == FieldKind::Zoned ? codec::EncodeZoned(nines, field.length, field.decimals, base.data())
                                       : codec::EncodePacked(nines, field.length, field.decimals, base.data());
    }
    patterns.push_back(base);
    patterns.push_back(Bytes(length, 0x00));
    patterns.push_back(Bytes(length, 0xFF));
    for (unsigned byte = 0; byte < 256; ++byte) {
        // In a field of one byte the three positions coincide and patterns repeat, which costs
        // time but changes nothing. Length - 1 relies on the column having at least one byte.
        for (size_t position : {size_t{0}, length / 2, length - 1}) {
            Bytes bytes = base;
            bytes[position] = static_cast<uint8_t>(byte);
            patterns.push_back(bytes);
        }
    }
    if (column.field.kind == FieldKind::Zoned || column.field.kind == FieldKind::Packed) {
        // A zoned sign sits in the upper half of the last byte, a packed sign in the lower half:
        // with D, zero ends in D0 or 0D and the nines in D9 or 9D. 9 is a digit where a sign
        // belongs. In a packed field of even length the nines also fill the unused half byte: PS2
        // gets 99 9D, three digits for a field of two.
        for (const int sign : {0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x9}) {
            Bytes zero(length, column.field.kind == FieldKind::Zoned ? 0xF0 : 0x00);
            uint8_t& last = zero.back();
            last = column.field.kind == FieldKind::Zoned ? static_cast<uint8_t>(sign << 4) : static_cast<uint8_t>(sign);
            patterns.push_back(zero);  // with 0xD: negative zero
            Bytes nines(length, column.field.kind == FieldKind::Zoned ? 0xF9 : 0x99);
            nines.back() = column.field.kind == FieldKind::Zoned ? static_cast<uint8_t>(sign << 4 | 9) : static_cast<uint8_t>(0x90 | sign);
            patterns.push_back(nines);
        }
    }
    if (column.field.kind == FieldKind::Binary) {
        // The largest and smallest two's complement numbers of the width, most significant byte
        // first. In four bytes that is 2147483647, ten digits where B9 is declared with nine.
        Bytes most(length, 0xFF);
        most[0] = 0x7F;
        Bytes least(length, 0x00);
        least[0] = 0x80;
        patterns.push_back(most);
        patterns.push_back(least);
    }
    return patterns;
}

// Puts a whole outcome into one string, so a single comparison covers code and message, or type
// and contents. After a refusal the value is left out, so whatever a conversion had already stored
// in it does not count as a difference.
std::string Described(const HostError& error, const StoredValue& value) {
    if (error) return "refused " + std::to_string(error.code) + ": " + error.text;
    return "type " + std::to_string(static_cast<int>(value.type)) + " integer " + std::to_string(value.integer) +
           " real " + std::to_string(value.real) + " text [" + std::string(value.text) + "]";
}

struct Setting {
    int ccsid;
    int pcPage;  // of PC-form records; 0: the CCSID has no PC tables, so host form alone
};
constexpr Setting kSettings[] = {{37, 437}, {273, 850}, {930, 0}, {1140, 1252}};

// EncodeStoredValue, given one field and its own buffer, is the reference. EncodePlannedValue must
// give the same refusal or the same bytes for each pairing of CCSID, field and value.
TEST(RecordPlanTest, EncodingARecordGivesTheFieldCodesBytesAndRefusals) {
    for (const Setting& setting : kSettings) {
        hostdb::RecordOptions options;
        options.charset = codec::HostCharset::For(setting.ccsid);
        ASSERT_NE(options.charset, nullptr) << setting.ccsid;
        options.recordNumber = 7;
        // The plan is laid out for these date and time formats, and the same options go to both
        // conversions; different formats would make the comparison meaningless.
        const hostdb::RecordPlan plan(AwkwardFields(), options.dateTime);
        Bytes record(plan.RecordLength(), 0xAA);
        for (const hostdb::ColumnPlan& column : plan.Columns()) {
            for (const StoredValue& value : Values(column.field)) {
                // Both buffers start as AA, so a byte that one conversion writes and the other
                // leaves alone normally shows as a difference.
                Bytes alone(column.length, 0xAA);
                const HostError expected = hostdb::EncodeStoredValue(value, column.field, options, alone.data());
                // Refilled for each value, or bytes of the previous one could hide that the
                // planned conversion wrote too little.
                std::fill(record.begin(), record.end(), 0xAA);
                // It is given the start of the record, not of the field, and has to find the place
                // from the column's offset.
                const HostError planned = hostdb::EncodePlannedValue(value, column, options, record.data());
                const std::string where = "CCSID " + std::to_string(setting.ccsid) + " " + column.field.name + " " +
                                          Described({}, value);
                ASSERT_EQ(Described(planned, {}), Described(expected, {})) << where;
                // Once both have refused alike, the buffers are not compared: what a refusal
                // leaves behind is not part of the agreement.
                if (expected) continue;
                const Bytes written(record.begin() + static_cast<long>(column.offset),
                                    record.begin() + static_cast<long>(column.offset + column.length));
                EXPECT_EQ(written, alone) << where;
            }
        }
    }
}

TEST(RecordPlanTest, DecodingARecordGivesTheFieldCodesValuesAndRefusals) {
    for (const Setting& setting : kSettings) {
        hostdb::RecordOptions options;
        options.charset = codec::HostCharset::For(setting.ccsid);
        const codec::CodePageTables* pc = setting.pcPage ? codec::TablesFor(setting.ccsid, setting.pcPage) : nullptr;
        ASSERT_NE(options.charset, nullptr) << setting.ccsid;
        // Missing tables are acceptable just for a setting that names no PC page, so a failed
        // lookup cannot silently drop the PC-form half of the test.
        ASSERT_TRUE(pc || !setting.pcPage) << setting.ccsid << " " << setting.pcPage;
        std::vector<const codec::CodePageTables*> forms = {nullptr};
        if (pc) forms.push_back(pc);
        hostdb::RecordPlan plan(AwkwardFields(), options.dateTime);
        Bytes record(plan.RecordLength(), 0x40);
        // One buffer serves the whole plan, with each column decoding into its part from
        // scratchOffset. The reference has its own buffer, so neither conversion can overwrite
        // text the other's value may still view.
        std::vector<char> scratch(plan.ScratchLength());
        for (const hostdb::ColumnPlan& column : plan.Columns()) {
            std::vector<char> alone(hostdb::DecodeScratchLength(column.field, options.dateTime));
            for (const Bytes& bytes : RecordBytes(column, *options.charset)) {
                // Host-form and PC-form records alternate through the one plan.
                for (const codec::CodePageTables* form : forms) {
                    // Set before both conversions, as the reference reads it from the options and
                    // CharacterTable is asked again for each form. A table left over from the
                    // other form would show up as wrong characters.
                    options.pcCharacters = form;
                    // Just this column's bytes change; the columns before it keep their last
                    // pattern, so the planned conversion must not depend on its neighbours.
                    std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<long>(column.offset));
                    StoredValue expectedValue;
                    const HostError expected =
                        hostdb::DecodeStoredValue(bytes.data(), column.field, options, alone.data(), expectedValue);
                    // A fresh value for each conversion, so that a member it fails to set cannot
                    // agree by way of an earlier result.
                    StoredValue plannedValue;
                    const HostError planned =
                        hostdb::DecodePlannedValue(record.data(), column, options, plan.CharacterTable(options),
                                                   scratch.data() + column.scratchOffset, plannedValue);
                    EXPECT_EQ(Described(planned, plannedValue), Described(expected, expectedValue))
                        << "CCSID " << setting.ccsid << (form ? " PC form " : " host form ") << column.field.name
                        << " bytes " << codec::DecodeHex(bytes.data(), bytes.size());
                }
            }
        }
    }
}

}  // namespace
}  // namespace vxfrpcs::test
