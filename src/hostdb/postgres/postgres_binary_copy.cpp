// The stored forms read here are the host's own (record_codec.h, date_time_format.h), fixed in
// shape, so a value of another shape is a refusal, never a guess.
#include "hostdb/postgres/postgres_binary_copy.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "hostdb/postgres/postgres_binary_forms.h"
#include "hostdb/postgres/postgres_types.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

// A fixed width, so that each call is a few stores.
template <int kBytes>
void AppendBigEndian(uint64_t bits, std::string& data) {
    char out[kBytes];
    for (int i = 0; i < kBytes; ++i) out[i] = static_cast<char>((bits >> (8 * (kBytes - 1 - i))) & 0xFF);
    data.append(out, kBytes);
}

bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int Number(std::string_view digits) {
    int number = 0;
    for (char c : digits) number = number * 10 + (c - '0');
    return number;
}

// A canonical decimal ("-?digits(.digits)?") as NUMERIC: groups of four digits either side of
// the point, leading and trailing zero groups left out, the display scale its places. On the
// stack: a send writes one for each decimal field of each record.
bool AppendNumeric(std::string_view text, std::string& data) {
    constexpr size_t kMaxGroups = 16;  // 64 digits: past any host field's 31
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view places = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (!IsDigits(whole) || (point != std::string_view::npos && !IsDigits(places))) return false;
    // The digits aligned on groups: the whole part padded on the left, the places on the right.
    const size_t lead = (4 - whole.size() % 4) % 4;
    const size_t count = (lead + whole.size() + places.size() + 3) / 4;
    if (count > kMaxGroups) return false;
    char digits[4 * kMaxGroups];
    std::memset(digits, '0', sizeof digits);
    // An empty part may have no data at all, which memcpy must not be given.
    if (!whole.empty()) std::memcpy(digits + lead, whole.data(), whole.size());
    if (!places.empty()) std::memcpy(digits + lead + whole.size(), places.data(), places.size());
    uint16_t groups[kMaxGroups];
    for (size_t i = 0; i < count; ++i) groups[i] = static_cast<uint16_t>(Number(std::string_view(digits + 4 * i, 4)));
    const int wholeGroups = static_cast<int>((lead + whole.size()) / 4);
    size_t first = 0;
    while (first < count && groups[first] == 0) ++first;
    size_t last = count;
    while (last > first && groups[last - 1] == 0) --last;
    const bool zero = first == last;
    AppendBigEndian<4>(8 + 2 * (last - first), data);
    AppendBigEndian<2>(last - first, data);
    AppendBigEndian<2>(static_cast<uint16_t>(zero ? 0 : wholeGroups - 1 - static_cast<int>(first)), data);
    AppendBigEndian<2>(negative && !zero ? kNumericNegative : 0, data);
    AppendBigEndian<2>(places.size(), data);
    for (size_t i = first; i < last; ++i) AppendBigEndian<2>(groups[i], data);
    return true;
}

// "YYYY-MM-DD" as days from 2000-01-01.
bool ReadDate(std::string_view text, int64_t& days) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    if (!IsDigits(text.substr(0, 4)) || !IsDigits(text.substr(5, 2)) || !IsDigits(text.substr(8, 2))) return false;
    days = DaysFromCivil(Number(text.substr(0, 4)), Number(text.substr(5, 2)), Number(text.substr(8, 2))) - kDaysFrom1970To2000;
    return true;
}

// "HH:MM:SS" with an optional ".ffffff" as microseconds of the day.
bool ReadTime(std::string_view text, int64_t& micros) {
    if (text.size() < 8 || text[2] != ':' || text[5] != ':') return false;
    if (!IsDigits(text.substr(0, 2)) || !IsDigits(text.substr(3, 2)) || !IsDigits(text.substr(6, 2))) return false;
    micros = ((Number(text.substr(0, 2)) * 60LL + Number(text.substr(3, 2))) * 60 + Number(text.substr(6, 2))) * kMicrosPerSecond;
    if (text.size() == 8) return true;
    std::string_view fraction = text.substr(9);
    if (text[8] != '.' || fraction.size() > 6 || !IsDigits(fraction)) return false;
    int64_t part = Number(fraction);
    for (size_t i = fraction.size(); i < 6; ++i) part *= 10;
    micros += part;
    return true;
}

bool AppendDateTime(std::string_view text, uint32_t type, std::string& data) {
    int64_t days = 0, micros = 0;
    if (type == kPgDate) {
        if (!ReadDate(text, days)) return false;
        AppendBigEndian<4>(4, data);
        AppendBigEndian<4>(static_cast<uint64_t>(days), data);
        return true;
    }
    const bool timestamp = type == kPgTimestamp;
    if (timestamp && (text.size() < 11 || text[10] != ' ' || !ReadDate(text.substr(0, 10), days))) return false;
    if (!ReadTime(timestamp ? text.substr(11) : text, micros)) return false;
    AppendBigEndian<4>(8, data);
    AppendBigEndian<8>(static_cast<uint64_t>(days * 86400 * kMicrosPerSecond + micros), data);
    return true;
}

bool AppendInteger(const StoredValue& value, int bytes, std::string& data) {
    int64_t number = value.integer;
    if (value.type == StoredValue::Type::Text) {
        auto [end, error] = std::from_chars(value.text.data(), value.text.data() + value.text.size(), number);
        if (error != std::errc() || end != value.text.data() + value.text.size()) return false;
    } else if (value.type != StoredValue::Type::Integer) {
        return false;
    }
    const int64_t limit = bytes == 8 ? INT64_MAX : (int64_t{1} << (8 * bytes - 1)) - 1;
    if (number > limit || number < -limit - 1) return false;
    AppendBigEndian<4>(static_cast<uint32_t>(bytes), data);
    if (bytes == 2) AppendBigEndian<2>(static_cast<uint64_t>(number), data);
    if (bytes == 4) AppendBigEndian<4>(static_cast<uint64_t>(number), data);
    if (bytes == 8) AppendBigEndian<8>(static_cast<uint64_t>(number), data);
    return true;
}

bool AppendBytes(std::string_view bytes, std::string& data) {
    AppendBigEndian<4>(bytes.size(), data);
    data.append(bytes);
    return true;
}

// The value's text: its own, or an integer's digits in `room`.
std::string_view NumberText(const StoredValue& value, char (&room)[24]) {
    if (value.type != StoredValue::Type::Integer) return value.text;
    auto [end, error] = std::to_chars(room, room + sizeof room, value.integer);
    return {room, static_cast<size_t>(end - room)};
}

}  // namespace

void AppendBinaryCopyHeader(std::string& data) {
    data.append("PGCOPY\n\377\r\n\0", 11);
    AppendBigEndian<4>(0, data);  // flags: no OIDs
    AppendBigEndian<4>(0, data);  // no header extension
}

void AppendBinaryCopyTrailer(std::string& data) {
    AppendBigEndian<2>(0xFFFF, data);
}

void AppendBinaryFieldCount(uint16_t count, std::string& data) {
    AppendBigEndian<2>(count, data);
}

bool AppendBinaryValue(const StoredValue& value, uint32_t type, std::string& data) {
    if (value.type == StoredValue::Type::Null) {
        AppendBigEndian<4>(0xFFFFFFFF, data);
        return true;
    }
    const size_t start = data.size();
    char room[24];
    bool written = false;
    switch (type) {
        case kPgBpchar: case kPgVarchar: case kPgText: written = value.type == StoredValue::Type::Text && AppendBytes(value.text, data); break;
        case kPgBytea: written = value.type == StoredValue::Type::Blob && AppendBytes(value.text, data); break;
        case kPgInt2: written = AppendInteger(value, 2, data); break;
        case kPgInt4: written = AppendInteger(value, 4, data); break;
        case kPgInt8: written = AppendInteger(value, 8, data); break;
        case kPgNumeric:
            written = (value.type == StoredValue::Type::Text || value.type == StoredValue::Type::Integer) &&
                      AppendNumeric(NumberText(value, room), data);
            break;
        case kPgDate: case kPgTime: case kPgTimestamp:
            written = value.type == StoredValue::Type::Text && AppendDateTime(value.text, type, data);
            break;
        default: break;
    }
    if (!written) data.resize(start);
    return written;
}

}  // namespace vxfrpcs::hostdb
