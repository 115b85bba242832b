// The limit of this machine for the ORDERS conversions: a record to a comma-separated line and
// back, written as a plain loop for this one layout (no field list, no procedures, no checks
// beyond what the data needs). The kernels' figures are read as ratios to these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vxfrpcs::bench::plain {

// ORDERS: offsets of its fields in the 97-byte record.
inline constexpr size_t kOrdno = 0, kCustno = 9, kName = 13, kCity = 43, kAmount = 63, kQty = 69,
                        kPrice = 73, kStatus = 82, kOrddate = 83, kTag = 93, kLength = 97;

struct Tables {
    uint8_t toPc[256];
    uint8_t toHost[256];
};

// A decimal held as `digits` nibbles with `decimals` places, in the delimited file's form: no
// leading zeros nor trailing decimal zeros, the point kept after whole digits ("12."), a zero
// with decimals "0", a zero without them nothing, the minus only on a value that is not zero.
inline char* PutDecimal(char* out, const uint8_t* nibbles, int digits, int decimals, bool negative) {
    const int whole = digits - decimals;
    int first = 0;
    while (first < whole && nibbles[first] == 0) ++first;
    int last = digits;
    while (last > first && nibbles[last - 1] == 0) --last;
    char* start = out;
    if (negative && last > first) *out++ = '-';
    for (int i = first; i < whole; ++i) *out++ = static_cast<char>('0' + nibbles[i]);
    if (decimals == 0) return out;
    *out++ = '.';
    for (int i = whole; i < last; ++i) *out++ = static_cast<char>('0' + nibbles[i]);
    if (out - start == 1) start[0] = '0';
    return out;
}

inline char* PutZoned(char* out, const uint8_t* in, int digits, int decimals) {
    uint8_t nibbles[32];
    for (int i = 0; i < digits; ++i) nibbles[i] = in[i] & 0x0F;
    return PutDecimal(out, nibbles, digits, decimals, (in[digits - 1] >> 4) == 0xD);
}

inline char* PutPacked(char* out, const uint8_t* in, int digits, int decimals) {
    uint8_t nibbles[32];
    int bytes = digits / 2 + 1, n = 0;
    for (int i = 0; i < bytes; ++i) {
        if (i > 0 || digits % 2 == 1) nibbles[n++] = in[i] >> 4;  // even counts lead with a pad
        if (i < bytes - 1) nibbles[n++] = in[i] & 0x0F;
    }
    return PutDecimal(out, nibbles, digits, decimals, (in[bytes - 1] & 0x0F) == 0xD);
}

inline char* PutText(char* out, const uint8_t* in, size_t length, const Tables& t) {
    while (length > 0 && in[length - 1] == 0x40) --length;
    bool quote = false;
    char* start = out;
    for (size_t i = 0; i < length; ++i) {
        char c = static_cast<char>(t.toPc[in[i]]);
        quote |= c == ',' || c == '"';
        *out++ = c;
    }
    if (!quote) return out;
    char copy[64];
    size_t n = static_cast<size_t>(out - start);
    std::memcpy(copy, start, n);
    out = start;
    *out++ = '"';
    for (size_t i = 0; i < n; ++i) {
        if (copy[i] == '"') *out++ = '"';
        *out++ = copy[i];
    }
    *out++ = '"';
    return out;
}

// One ORDERS record as a comma-separated line (no line end); returns its length.
inline size_t RecordToCsv(const uint8_t* in, char* line, const Tables& t) {
    static const char kHex[] = "0123456789ABCDEF";
    char* out = line;
    out = PutZoned(out, in + kOrdno, 9, 0);
    *out++ = ',';
    out = PutPacked(out, in + kCustno, 7, 0);
    *out++ = ',';
    out = PutText(out, in + kName, 30, t);
    *out++ = ',';
    out = PutText(out, in + kCity, 20, t);
    *out++ = ',';
    out = PutPacked(out, in + kAmount, 11, 2);
    *out++ = ',';
    auto qty = static_cast<int32_t>(static_cast<uint32_t>(in[kQty]) << 24 | in[kQty + 1] << 16 |
                                    in[kQty + 2] << 8 | in[kQty + 3]);
    char digits[12];
    int n = 0;
    uint32_t magnitude = qty < 0 ? 0u - static_cast<uint32_t>(qty) : static_cast<uint32_t>(qty);
    do digits[n++] = static_cast<char>('0' + magnitude % 10); while ((magnitude /= 10) != 0);
    if (qty < 0) *out++ = '-';
    while (n > 0) *out++ = digits[--n];
    *out++ = ',';
    out = PutZoned(out, in + kPrice, 9, 2);
    *out++ = ',';
    out = PutText(out, in + kStatus, 1, t);
    *out++ = ',';
    out = PutText(out, in + kOrddate, 10, t);
    *out++ = ',';
    for (size_t i = 0; i < 4; ++i) {
        *out++ = kHex[in[kTag + i] >> 4];
        *out++ = kHex[in[kTag + i] & 0x0F];
    }
    return static_cast<size_t>(out - line);
}

// The same line with the line end a received text file has.
inline size_t RecordToCsvLine(const uint8_t* in, char* line, const Tables& t) {
    size_t length = RecordToCsv(in, line, t);
    line[length++] = '\r';
    line[length++] = '\n';
    return length;
}

// The digits of a number's text right-aligned into `digits` nibbles with `decimals` places.
inline bool TakeDecimal(const char* text, size_t length, int digits, int decimals, uint8_t* nibbles,
                        bool& negative) {
    negative = length > 0 && text[0] == '-';
    size_t start = negative ? 1 : 0, point = length;
    for (size_t i = start; i < length; ++i)
        if (text[i] == '.') point = i;
    std::memset(nibbles, 0, static_cast<size_t>(digits));
    int places = point == length ? 0 : static_cast<int>(length - point - 1);
    if (places > decimals) return false;
    int at = digits - 1 - (decimals - places);
    for (size_t i = length; i-- > start;) {
        if (i == point) continue;
        if (at < 0 || text[i] < '0' || text[i] > '9') return false;
        nibbles[at--] = static_cast<uint8_t>(text[i] - '0');
    }
    return true;
}

inline bool TakeZoned(const char* text, size_t length, int digits, int decimals, uint8_t* out) {
    uint8_t nibbles[32];
    bool negative = false;
    if (!TakeDecimal(text, length, digits, decimals, nibbles, negative)) return false;
    for (int i = 0; i < digits; ++i) out[i] = static_cast<uint8_t>(0xF0 | nibbles[i]);
    if (negative) out[digits - 1] = static_cast<uint8_t>(0xD0 | nibbles[digits - 1]);
    return true;
}

inline bool TakePacked(const char* text, size_t length, int digits, int decimals, uint8_t* out) {
    uint8_t nibbles[33];
    bool negative = false;
    int padded = digits % 2 == 0 ? digits + 1 : digits;  // an even count has a leading zero nibble
    nibbles[0] = 0;
    if (!TakeDecimal(text, length, digits, decimals, nibbles + (padded - digits), negative))
        return false;
    int bytes = padded / 2 + 1;
    for (int i = 0; i < bytes - 1; ++i)
        out[i] = static_cast<uint8_t>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
    out[bytes - 1] = static_cast<uint8_t>(nibbles[padded - 1] << 4 | (negative ? 0x0D : 0x0F));
    return true;
}

inline void TakeText(const char* text, size_t length, size_t width, uint8_t* out, const Tables& t) {
    size_t i = 0;
    for (; i < length && i < width; ++i) out[i] = t.toHost[static_cast<uint8_t>(text[i])];
    for (; i < width; ++i) out[i] = 0x40;
}

inline int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// One comma-separated ORDERS line (no line end) into a record; false for a line it cannot read.
inline bool CsvToRecord(const char* line, size_t length, uint8_t* out, const Tables& t) {
    const char* field[10];
    size_t size[10];
    char unquoted[64];
    size_t count = 0, i = 0;
    while (count < 10 && i <= length) {
        if (i < length && line[i] == '"') {  // a quoted field, its quotes doubled
            size_t n = 0;
            for (++i; i < length; ++i) {
                if (line[i] == '"' && (i + 1 >= length || line[i + 1] != '"')) break;
                if (line[i] == '"') ++i;
                if (n < sizeof unquoted) unquoted[n++] = line[i];
            }
            field[count] = unquoted;
            size[count++] = n;
            i += 2;
            continue;
        }
        size_t end = i;
        while (end < length && line[end] != ',') ++end;
        field[count] = line + i;
        size[count++] = end - i;
        i = end + 1;
    }
    if (count != 10) return false;
    if (!TakeZoned(field[0], size[0], 9, 0, out + kOrdno) ||
        !TakePacked(field[1], size[1], 7, 0, out + kCustno))
        return false;
    TakeText(field[2], size[2], 30, out + kName, t);
    TakeText(field[3], size[3], 20, out + kCity, t);
    if (!TakePacked(field[4], size[4], 11, 2, out + kAmount)) return false;
    int64_t qty = 0;
    bool negative = size[5] > 0 && field[5][0] == '-';
    for (size_t k = negative ? 1 : 0; k < size[5]; ++k) qty = qty * 10 + (field[5][k] - '0');
    auto bits = static_cast<uint32_t>(negative ? -qty : qty);
    out[kQty] = static_cast<uint8_t>(bits >> 24);
    out[kQty + 1] = static_cast<uint8_t>(bits >> 16);
    out[kQty + 2] = static_cast<uint8_t>(bits >> 8);
    out[kQty + 3] = static_cast<uint8_t>(bits);
    if (!TakeZoned(field[6], size[6], 9, 2, out + kPrice)) return false;
    TakeText(field[7], size[7], 1, out + kStatus, t);
    TakeText(field[8], size[8], 10, out + kOrddate, t);
    if (size[9] != 8) return false;
    for (size_t k = 0; k < 4; ++k)
        out[kTag + k] = static_cast<uint8_t>(HexValue(field[9][2 * k]) << 4 | HexValue(field[9][2 * k + 1]));
    return true;
}

}  // namespace vxfrpcs::bench::plain
