// The number readers against their documented syntax, each checked by a reading of its own:
//   TEXTTONUMERIC: [-](0x hex digits | 0 octal digits | decimal digits), exactly the text (its
//     first 510 characters);
//     0 and the value, 2 outside the range of 8 or 16 bits, 1 for anything else;
//   a send's number field (zoned, packed, binary; fixed-column or comma-separated): blanks
//     around, one sign before or after, digits with at most one decimal character, blanks only
//     zero; accepted exactly when the value fits the field unchanged, and then stored as that
//     value (the host bytes decoded here).
#include <cstdio>
#include <cstring>

#include "fields/field_list.h"
#include "fuzz_library.h"
#include "line_oracle.h"
#include "send/host_record_from_pc.h"
#include "vxfrpcs/vxfrpcs.h"

using namespace vxfrpcs;

namespace {

void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "oracle: %s: [%s]\n", what, text.c_str());
    __builtin_trap();
}

int Digit(char c, int base) {
    int value = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    return value < base ? value : -1;
}

// 1 not a number, else 0 with the magnitude (saturated at 2^40) and the sign.
int ReadCInteger(const std::string& text, bool& negative, uint64_t& magnitude) {
    size_t at = 0;
    negative = !text.empty() && text[0] == '-';
    if (negative) ++at;
    int base = 10;
    if (at < text.size() && text[at] == '0') {
        base = 8;
        if (at + 2 < text.size() + 0 && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
            Digit(text[at + 2], 16) >= 0) {
            base = 16;
            at += 2;
        }
    }
    if (at >= text.size()) return 1;
    magnitude = 0;
    for (; at < text.size(); ++at) {
        int d = Digit(text[at], base);
        if (d < 0) return 1;
        magnitude = std::min<uint64_t>(magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d),
                                       uint64_t{1} << 40);
    }
    return 0;
}

void CheckTextToNumeric(fuzz::Input& input) {
    const uint8_t bits = static_cast<uint8_t>(input.Byte() % 3 == 0 ? 8 : input.Byte() % 2 ? 16 : 32);
    const int16_t isSigned = input.Byte() % 2;
    std::string text = input.Rest();
    text = text.substr(0, text.find('\0'));
    uint32_t result = 0xDEADBEEF;
    const uint16_t status = TEXTTONUMERIC(bits, isSigned, text.c_str(), &result);
    // Only the first 510 characters are read (the library's work area), by design.
    text.resize(std::min<size_t>(text.size(), 510));

    bool negative = false;
    uint64_t magnitude = 0;
    if (ReadCInteger(text, negative, magnitude) != 0) {
        if (status != 1) Fail("not a number, but read as one", text);
        return;
    }
    if (bits == 32) {
        if (status != 0) Fail("a 32-bit number refused", text);
        if (magnitude <= 0x7FFFFFFF) {
            uint32_t expected = static_cast<uint32_t>(magnitude);
            if (negative) expected = 0u - expected;
            if (result != expected) Fail("another value", text);
        }
        return;
    }
    int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    int64_t low = isSigned ? -(int64_t{1} << (bits - 1)) : 0;
    int64_t high = isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
    if (value < low || value > high) {
        if (status != 2) Fail("out of range, but not refused as such", text);
        return;
    }
    if (status != 0 || result != static_cast<uint32_t>(value)) Fail("a number in range not stored", text);
}

// The host bytes of a zoned, packed or binary field as "[-]whole[.places]", as CanonicalNumber
// writes it; "" for bytes that hold no number.
std::string DecodeHost(const FieldDescription& field, const uint8_t* bytes) {
    int16_t places = 0;
    uint16_t length = FieldByteLength(field, places);
    std::string digits;
    bool negative = false;
    switch (FieldType(field)) {
    case kFieldZoned:
        for (uint16_t i = 0; i < length; ++i) {
            uint8_t zone = bytes[i] >> 4, digit = bytes[i] & 0x0F;
            if (digit > 9) return "";
            if (i + 1 == length) negative = zone == 0xD || zone == 0xB;
            else if (zone != 0xF) return "";
            digits += static_cast<char>('0' + digit);
        }
        break;
    case kFieldPacked:
        for (uint16_t i = 0; i < length; ++i) {
            uint8_t high = bytes[i] >> 4, low = bytes[i] & 0x0F;
            if (high > 9) return "";
            digits += static_cast<char>('0' + high);
            if (i + 1 == length) {
                negative = low == 0xD || low == 0xB;
                if (low < 0xA) return "";
            } else {
                if (low > 9) return "";
                digits += static_cast<char>('0' + low);
            }
        }
        break;
    default: {
        int64_t value = (bytes[0] & 0x80) ? -1 : 0;
        for (uint16_t i = 0; i < length; ++i) value = value * 256 + bytes[i];
        if (length == 2) value = static_cast<int16_t>(value);
        negative = value < 0;
        digits = std::to_string(negative ? -value : value);
        break;
    }
    }
    while (digits.size() <= static_cast<size_t>(places)) digits.insert(0, "0");
    std::string text = (negative ? "-" : "") + digits.substr(0, digits.size() - places);
    if (places > 0) text += "." + digits.substr(digits.size() - places);
    return fuzz::CanonicalNumber(text, '.');
}

// Whether the value (canonical) fits the field unchanged.
bool Fits(const FieldDescription& field, const std::string& number) {
    int16_t places = 0;
    uint16_t length = FieldByteLength(field, places);
    bool negative = number[0] == '-';
    std::string body = negative ? number.substr(1) : number;
    size_t point = body.find('.');
    std::string whole = body.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
    if (whole == "0") whole.clear();
    if (fraction.size() > static_cast<size_t>(places)) return false;
    switch (FieldType(field)) {
    case kFieldZoned: return whole.size() <= static_cast<size_t>(length - places);
    case kFieldPacked: return whole.size() <= static_cast<size_t>(2 * length - 1 - places);
    default: {
        if (whole.size() + places > 18) return false;
        std::string scaled = whole + fraction + std::string(places - fraction.size(), '0');
        int64_t value = scaled.empty() ? 0 : std::stoll(scaled);
        if (negative) value = -value;
        int64_t limit = length == 2 ? 32768 : 2147483648LL;
        return value >= -limit && value < limit;
    }
    }
}

void CheckSendNumber(fuzz::Input& input) {
    uint16_t recordLength = 0;
    std::vector<FieldDescription> fields = fuzz::FieldsFrom(input, recordLength);
    FieldDescription& field = fields[0];
    if (FieldType(field) != kFieldZoned && FieldType(field) != kFieldPacked &&
        FieldType(field) != kFieldBinary) {
        return;
    }
    field.next = nullptr;
    const bool fixed = input.Byte() % 2 == 0;
    const char decimalChar = input.Byte() % 2 ? ',' : '.';
    std::string text = input.Rest();
    // A delimited field ends at the separator; what the reader is given ends there too.
    if (!fixed) text = text.substr(0, text.find_first_of(std::string(",\t\0", 3)));
    if (text.size() > 200) text.resize(200);

    TransferClient& client = fuzz::Client();
    client.sendFileType = fixed ? 0 : 5;
    client.hostFileType = 0;
    uint8_t output[64] = {};
    uint16_t consumed = 0;
    uint16_t stored = ConvertNumberToHost(client, decimalChar, field, text.data(),
                                          static_cast<uint16_t>(text.size()),
                                          reinterpret_cast<char*>(output), consumed);
    int16_t places = 0;
    uint16_t length = FieldByteLength(field, places);
    std::string column = text;
    if (fixed) {
        column = text.substr(0, consumed);
        column.resize(consumed, ' ');
    }
    bool fixedBinary = fixed && FieldType(field) == kFieldBinary;
    std::string expected = fuzz::CanonicalNumber(column, decimalChar, fixedBinary ? places : 0);
    bool accept = !expected.empty() && Fits(field, expected);
    if (!accept) {
        if (stored != 0) Fail("accepted, but no number or it does not fit", column);
        return;
    }
    if (stored != length) Fail("a number that fits refused", column);
    if (DecodeHost(field, output) != expected) Fail("stored as another value", column);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    if (input.Byte() % 2 == 0) {
        CheckTextToNumeric(input);
    } else {
        CheckSendNumber(input);
    }
    return 0;
}
