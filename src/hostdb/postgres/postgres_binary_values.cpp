// Numbers as the server writes them (NUMERIC at its display scale from base-10000 groups), dates
// and times in ISO with " BC" and the infinities, bytea as \x and lower-case hex digits.
#include "hostdb/postgres/postgres_binary_values.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "hostdb/postgres/postgres_binary_forms.h"
#include "hostdb/postgres/postgres_types.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr int64_t kMicrosPerDay = 86400LL * 1000000;
// These stand in the same word as kNumericNegative (0x4000) and all three contain its bit, so the
// sign word has to be compared whole; a test of that bit alone would take NaN for a negative
// number.
constexpr uint16_t kNumericNaN = 0xC000;
constexpr uint16_t kNumericPlusInfinity = 0xD000;
constexpr uint16_t kNumericMinusInfinity = 0xF000;

// Seeding with ones when the top bit is set extends the sign of a value shorter than eight bytes:
// FF FE gives -2, 00 FE gives 254. At eight bytes the seed is shifted out entirely.
int64_t BigEndian(const char* bytes, size_t size) {
    uint64_t bits = size > 0 && (static_cast<uint8_t>(bytes[0]) & 0x80) ? ~uint64_t{0} : 0;
    for (size_t i = 0; i < size; ++i) bits = bits << 8 | static_cast<uint8_t>(bytes[i]);
    return static_cast<int64_t>(bits);
}

void AppendInteger(int64_t number, std::string& text) {
    // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room
    // and `error` needs no check.
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, end);
}

// Four digits of a base-10000 group, leading zeros kept.
void AppendGroup(int group, std::string& text) {
    // Holds for groups up to 9999 only; 10000 would give ':' as its first character.
    // ReadNumericForm refuses such a group before NumericText gets here.
    const char digits[4] = {static_cast<char>('0' + group / 1000), static_cast<char>('0' + group / 100 % 10),
                            static_cast<char>('0' + group / 10 % 10), static_cast<char>('0' + group % 10)};
    text.append(digits, 4);
}

// Groups 12 and 3400 with weight 0 and scale 2 give "12", then ".3400", cut to "12.34". Both loops
// go by weight and scale, not by the stored count, so they ask for groups that were left out as
// zero: a single group 5 with weight 1 is 50000. The text is right only while NumericGroup gives 0
// for those.
bool NumericText(const char* bytes, size_t size, std::string& text) {
    NumericForm form;
    if (!ReadNumericForm(bytes, size, form)) return false;
    if (form.sign == kNumericNaN) return text.assign("NaN"), true;
    if (form.sign == kNumericPlusInfinity) return text.assign("Infinity"), true;
    if (form.sign == kNumericMinusInfinity) return text.assign("-Infinity"), true;
    text.clear();
    if (form.sign == kNumericNegative) text += '-';
    if (form.weight < 0) {
        text += '0';
    } else {
        AppendInteger(NumericGroup(form, 0), text);  // the first group without its leading zeros
        for (int i = 1; i <= form.weight; ++i) AppendGroup(NumericGroup(form, i), text);
    }
    if (form.scale > 0) {
        text += '.';
        const size_t end = text.size() + static_cast<size_t>(form.scale);
        // Starts at a negative index when the weight is below -1, which yields the zeros after the
        // point: group 5 with weight -2 and scale 8 gives "0000", then "0005", so 0.00000005. The
        // last group may overshoot the scale by up to three digits, which the resize cuts without
        // rounding.
        for (int i = form.weight + 1; text.size() < end; ++i) AppendGroup(NumericGroup(form, i), text);
        text.resize(end);
    }
    return true;
}

// "YYYY-MM-DD" of days from 2000-01-01, and whether the year is before Christ.
bool AppendDate(int64_t days, std::string& text) {
    int64_t year = 0;
    int month = 0, day = 0;
    CivilDate(days + kDaysFrom1970To2000, year, month, day);
    const bool beforeChrist = year <= 0;
    char part[32];
    std::snprintf(part, sizeof part, "%04lld-%02d-%02d", static_cast<long long>(beforeChrist ? 1 - year : year), month, day);
    text += part;
    return beforeChrist;
}

// "HH:MM:SS" and the fraction of a second without its trailing zeros.
void AppendTime(int64_t micros, std::string& text) {
    const int64_t seconds = micros / 1000000;
    char part[32];
    std::snprintf(part, sizeof part, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    text += part;
    if (int64_t fraction = micros % 1000000; fraction != 0) {
        std::snprintf(part, sizeof part, ".%06lld", static_cast<long long>(fraction));
        std::string_view digits(part);
        // 1500 microseconds become ".001500", then ".0015". The fraction is nonzero, so the search
        // stops at a digit and never leaves a bare point.
        text.append(digits.substr(0, digits.find_last_not_of('0') + 1));
    }
}

bool DateText(const char* bytes, size_t size, std::string& text) {
    if (size != 4) return false;
    const int64_t days = BigEndian(bytes, 4);
    // The two extreme counts stand for the infinities and must be caught before AppendDate, which
    // would turn them into ordinary dates.
    if (days == std::numeric_limits<int32_t>::min()) return text.assign("-infinity"), true;
    if (days == std::numeric_limits<int32_t>::max()) return text.assign("infinity"), true;
    text.clear();
    if (AppendDate(days, text)) text += " BC";
    return true;
}

bool TimestampText(const char* bytes, size_t size, std::string& text) {
    if (size != 8) return false;
    const int64_t micros = BigEndian(bytes, 8);
    if (micros == std::numeric_limits<int64_t>::min()) return text.assign("-infinity"), true;
    if (micros == std::numeric_limits<int64_t>::max()) return text.assign("infinity"), true;
    int64_t days = micros / kMicrosPerDay;
    int64_t rest = micros % kMicrosPerDay;
    // Division truncates toward zero, so a time before 2000 leaves a negative rest. Borrowing a
    // day mends it: -1 becomes day -1 with 86399999999 left, 1999-12-31 23:59:59.999999.
    if (rest < 0) {
        rest += kMicrosPerDay;
        --days;
    }
    text.clear();
    const bool beforeChrist = AppendDate(days, text);
    text += ' ';
    AppendTime(rest, text);
    if (beforeChrist) text += " BC";
    return true;
}

bool ByteaText(const char* bytes, size_t size, std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    text.assign("\\x");
    for (size_t i = 0; i < size; ++i) {
        // Unsigned, so that a byte from 0x80 up cannot give a negative index into kDigits.
        const auto byte = static_cast<uint8_t>(bytes[i]);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return true;
}

}  // namespace

// ndigits, weight (of the first group, in groups), sign, display scale, then the groups.
bool ReadNumericForm(const char* bytes, size_t size, NumericForm& form) {
    if (!ReadNumericHeader(bytes, size, form)) return false;
    // The special values pass on their header alone, so NumericText must test for them before it
    // reads a group.
    if (!IsFiniteNumeric(form)) return true;  // no groups to read
    for (int i = 0; i < form.count; ++i) {
        if (NumericGroup(form, i) > 9999) return false;
    }
    return true;
}

// Integers are judged by width and NUMERIC by its header and groups, without building text. Other
// types are converted into a scratch string and only the success is kept; an unknown type is
// refused there.
bool IsBinaryForm(uint32_t type, const char* bytes, size_t size) {
    NumericForm form;
    switch (type) {
        case kPgInt2: return size == 2;
        case kPgInt4: return size == 4;
        case kPgInt8: return size == 8;
        case kPgNumeric: return ReadNumericForm(bytes, size, form);
        default: {
            std::string room;
            std::string_view text;
            return BinaryValueText(type, bytes, size, room, text);
        }
    }
}

int64_t BinaryInteger(const char* bytes, size_t size) {
    return BigEndian(bytes, size);
}

// Keep this list in step with the switch in BinaryValueText: a type named here but not there would
// have each of its values refused.
bool ReadsBinary(uint32_t type) {
    switch (type) {
        case kPgBytea: case kPgInt8: case kPgInt2: case kPgInt4: case kPgText: case kPgBpchar: case kPgVarchar:
        case kPgDate: case kPgTime: case kPgTimestamp: case kPgNumeric: return true;
        default: return false;
    }
}

// For text types `text` views the caller's `bytes`, otherwise `room`, so it lasts only as long as
// that buffer stays unchanged; reusing `room` for the next value ends it. After false, `text` may
// be untouched or show leftovers in `room`, and is not to be used.
bool BinaryValueText(uint32_t type, const char* bytes, size_t size, std::string& room, std::string_view& text) {
    bool read = true;
    switch (type) {
        case kPgText: case kPgBpchar: case kPgVarchar: text = {bytes, size}; return true;
        case kPgInt2: case kPgInt4: case kPgInt8:
            if (size != (type == kPgInt2 ? 2u : type == kPgInt4 ? 4u : 8u)) return false;
            room.clear();
            AppendInteger(BigEndian(bytes, size), room);
            break;
        case kPgNumeric: read = NumericText(bytes, size, room); break;
        case kPgDate: read = DateText(bytes, size, room); break;
        case kPgTime:
            read = size == 8;
            room.clear();
            if (read) AppendTime(BigEndian(bytes, 8), room);
            break;
        case kPgTimestamp: read = TimestampText(bytes, size, room); break;
        case kPgBytea: read = ByteaText(bytes, size, room); break;
        default: return false;
    }
    text = room;
    return read;
}

}  // namespace vxfrpcs::hostdb
