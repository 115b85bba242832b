// The digits are aligned on groups of four at the decimal point (the whole part padded on the
// left, the places on the right); zero groups at either end are left out, as the server keeps
// them, and a zero is positive with no groups at all.
#include "hostdb/postgres/postgres_binary_numbers.h"

#include "codec/decimal_codec.h"
#include "hostdb/postgres/postgres_binary_forms.h"
#include "hostdb/postgres/postgres_types.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr int kMaxGroups = (3 + codec::kMaxDecimalDigits + 3) / 4;
constexpr uint16_t kPlaceInGroup[4] = {1000, 100, 10, 1};

char* PutWord(uint16_t word, char* out) {
    out[0] = static_cast<char>(word >> 8);
    out[1] = static_cast<char>(word & 0xFF);
    return out + 2;
}

// The digits read from the field's bytes, `count` of them; false on a decimal data error.
bool ReadDigits(const uint8_t* in, const HostField& field, codec::FixedDigits& digits, int& count) {
    if (field.kind == FieldKind::Zoned) {
        count = field.length;
        return codec::DecodeZonedDigits(in, count, digits);
    }
    count = codec::PackedDigits(codec::PackedLength(field.length));
    return codec::DecodePackedDigits(in, count, digits);
}

}  // namespace

bool SendsNumericDirectly(const HostField& field, uint32_t type) {
    return type == kPgNumeric && (field.kind == FieldKind::Zoned || field.kind == FieldKind::Packed) &&
           codec::IsValidDecimalField(field.length, field.decimals);
}

bool AppendNumericFromField(const uint8_t* in, const HostField& field, std::string& data) {
    codec::FixedDigits digits;
    int count = 0;
    if (!ReadDigits(in, field, digits, count)) return false;
    const int places = field.decimals, whole = count - places;
    int lead = 0;
    while (lead < whole && digits.digit[lead] == '0') ++lead;
    if (whole - lead > field.length - places) return false;  // a packed field's spare digit in use
    const int pad = (4 - whole % 4) % 4;
    const int groupCount = (pad + count + 3) / 4;
    uint16_t groups[kMaxGroups] = {};
    for (int i = 0; i < count; ++i) {
        const int at = pad + i;
        groups[at / 4] = static_cast<uint16_t>(groups[at / 4] + (digits.digit[i] - '0') * kPlaceInGroup[at % 4]);
    }
    int first = 0, last = groupCount;
    while (first < last && groups[first] == 0) ++first;
    while (last > first && groups[last - 1] == 0) --last;
    const bool zero = first == last;
    const int held = last - first;
    char form[4 + 8 + 2 * kMaxGroups];
    const uint32_t size = 8 + 2 * static_cast<uint32_t>(held);
    char* out = PutWord(static_cast<uint16_t>(size >> 16), form);
    out = PutWord(static_cast<uint16_t>(size & 0xFFFF), out);
    out = PutWord(static_cast<uint16_t>(held), out);
    out = PutWord(static_cast<uint16_t>(zero ? 0 : (pad + whole) / 4 - 1 - first), out);
    out = PutWord(digits.negative && !zero ? kNumericNegative : 0, out);
    out = PutWord(static_cast<uint16_t>(places), out);
    for (int i = first; i < last; ++i) out = PutWord(groups[i], out);
    data.append(form, static_cast<size_t>(out - form));
    return true;
}

}  // namespace vxfrpcs::hostdb
