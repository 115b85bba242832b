// A NUMERIC's digits are read group by group at their powers of ten; a nonzero digit outside the
// field's places, or past the display scale the server's text would stop at, leaves the value
// to the text path, so that this path never decides a refusal of its own.
#include "hostdb/postgres/postgres_binary_fields.h"

#include <algorithm>
#include <cstring>

#include "codec/decimal_codec.h"
#include "codec/host_charset.h"
#include "hostdb/postgres/postgres_binary_forms.h"
#include "hostdb/postgres/postgres_binary_values.h"
#include "hostdb/postgres/postgres_types.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr uint8_t kNegativeSign = 0xD;

bool IsInteger(uint32_t type) {
    return type == kPgInt2 || type == kPgInt4 || type == kPgInt8;
}

// The field's `digits` digits (the last `places` of them after the point), most significant
// first; false when the value has no such digits or is a negative zero. A digit past the display
// scale, which the server's text leaves out, is left to the text path as well.
bool FieldDigits(const NumericForm& form, int digits, int places, uint8_t* digit, bool& negative) {
    if (form.sign != 0 && form.sign != kNumericNegative) return false;
    const int whole = digits - places;
    const int lowest = -std::min(places, form.scale);
    std::memset(digit, 0, static_cast<size_t>(digits));
    bool nonzero = false;
    for (int i = 0; i < form.count; ++i) {
        const int group = NumericGroup(form, i);
        if (group == 0) continue;
        if (group > 9999) return false;
        const int last = 4 * (form.weight - i);  // the power of ten of its last digit
        const int parts[4] = {group / 1000, group / 100 % 10, group / 10 % 10, group % 10};
        for (int j = 0; j < 4; ++j) {
            if (parts[j] == 0) continue;
            const int power = last + 3 - j;
            if (power >= whole || power < lowest) return false;
            digit[whole - 1 - power] = static_cast<uint8_t>(parts[j]);
        }
        nonzero = true;
    }
    negative = form.sign == kNumericNegative;
    return nonzero || !negative;
}

void WriteZonedDigits(const uint8_t* digit, int digits, bool negative, uint8_t* out) {
    for (int i = 0; i < digits; ++i) out[i] = static_cast<uint8_t>(0xF0 | digit[i]);
    if (negative) out[digits - 1] = static_cast<uint8_t>(kNegativeSign << 4 | digit[digits - 1]);
}

// Two digits a byte, the sign in the last nibble, a leading zero nibble for an even count.
void WritePackedDigits(const uint8_t* digit, int digits, bool negative, uint8_t* out) {
    const int nibbles = 2 * codec::PackedLength(digits);
    const int lead = nibbles - 1 - digits;
    for (int n = 0; n < nibbles; n += 2) {
        const int high = n - lead, low = n + 1 - lead;
        const uint8_t first = high >= 0 ? digit[high] : 0;
        const uint8_t second = low < digits ? digit[low] : (negative ? kNegativeSign : kPreferredPositiveSign);
        out[n / 2] = static_cast<uint8_t>(first << 4 | second);
    }
}

}  // namespace

bool TakesBinaryDirectly(uint32_t type, const HostField& field) {
    if (IsInteger(type)) return field.kind == FieldKind::Binary && field.decimals == 0;
    return type == kPgNumeric && (field.kind == FieldKind::Zoned || field.kind == FieldKind::Packed) &&
           field.positiveSign == kPreferredPositiveSign && codec::IsValidDecimalField(field.length, field.decimals);
}

bool WriteFieldFromBinary(uint32_t type, const HostField& field, const char* bytes, size_t size, uint8_t* out) {
    if (IsInteger(type)) {
        return codec::EncodeBinaryInteger(BinaryInteger(bytes, size), codec::BinaryLength(field.length), out);
    }
    NumericForm form;
    uint8_t digit[codec::kMaxDecimalDigits];
    bool negative = false;
    if (!ReadNumericHeader(bytes, size, form) || !FieldDigits(form, field.length, field.decimals, digit, negative)) {
        return false;
    }
    field.kind == FieldKind::Zoned ? WriteZonedDigits(digit, field.length, negative, out)
                                   : WritePackedDigits(digit, field.length, negative, out);
    return true;
}

bool TakesTextDirectly(uint32_t type, const HostField& field) {
    return field.kind == FieldKind::Character && (type == kPgBpchar || type == kPgVarchar || type == kPgText);
}

bool WriteCharacterField(std::string_view text, const HostField& field, const RecordOptions& options, uint8_t* out) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const size_t length = HostByteLength(field, options.dateTime);
    return options.charset && text.size() <= length && options.charset->Encode(text, out, length);
}

}  // namespace vxfrpcs::hostdb
