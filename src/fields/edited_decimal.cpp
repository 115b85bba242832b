// Host zoned and packed data straight into the edited text of the one-pass receive. A field of
// at most 16 digits is made the characters of one 128-bit value and written with two stores;
// a longer one is unpacked a word at a time into scratch and written with copies of one size.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "fields/numeric_text.h"

namespace vxfrpcs {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kZeroCharacters = kOnes * '0';
constexpr size_t kMostDigits = 31;
// Each copy moves this many characters whatever the value, so that no copy's length is guessed.
constexpr size_t kCopy = 32;

// The digits as characters, with a word of room on either side for the searches below and a
// copy's room after the last digit.
struct DigitText {
    char room[8 + kCopy + kMostDigits + 8];
    char* Digits() { return room + 8; }
};

// The two digit characters of each packed byte (the low nibble of the last byte is the sign).
constexpr std::array<std::array<char, 2>, 256> kPackedPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (int byte = 0; byte < 256; ++byte) {
        pairs[byte] = {static_cast<char>('0' + (byte >> 4)), static_cast<char>('0' + (byte & 0x0F))};
    }
    return pairs;
}();

// The byte of a word loaded from memory that stands first (`lowest`) or last among those not
// zero, by its place in memory.
size_t ByteOfWord(uint64_t word, bool lowest) {
    if constexpr (std::endian::native == std::endian::little) {
        return lowest ? std::countr_zero(word) / 8u : 7u - std::countl_zero(word) / 8u;
    } else {
        return lowest ? std::countl_zero(word) / 8u : 7u - std::countr_zero(word) / 8u;
    }
}

uint64_t NotZeroCharacters(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word ^ kZeroCharacters;
}

// The place of the first digit in [from, end) that is not '0'; `end` when none.
size_t FirstNotZero(const char* digits, size_t from, size_t end) {
    for (size_t i = from; i < end; i += 8) {
        if (const uint64_t word = NotZeroCharacters(digits + i); word != 0) {
            return std::min(end, i + ByteOfWord(word, true));
        }
    }
    return end;
}

// The place past the last digit in [from, end) that is not '0'; `from` when none. Reads up to
// eight characters before `from`, whose digits cannot count since they stand before it.
size_t PastLastNotZero(const char* digits, size_t from, size_t end) {
    for (auto i = static_cast<ptrdiff_t>(end); i > static_cast<ptrdiff_t>(from); i -= 8) {
        if (const uint64_t word = NotZeroCharacters(digits + i - 8); word != 0) {
            return std::max(from, static_cast<size_t>(i) - 8u + ByteOfWord(word, false) + 1u);
        }
    }
    return from;
}

// False for a byte before the last that is not 0xF0..0xF9, a last digit above 9 or a sign below
// 0xA. Eight bytes a word: a zone that is not 0xF, or a digit that carries when 6 is added.
bool ZonedDigits(const uint8_t* in, size_t length, char* digits, bool& negative) {
    const size_t last = length - 1u;
    uint64_t bad = 0;
    size_t i = 0;
    for (; i + 8 <= last; i += 8) {
        uint64_t word;
        std::memcpy(&word, in + i, 8);
        const uint64_t low = word & (kOnes * 0x0F);
        bad |= ((word & (kOnes * 0xF0)) ^ (kOnes * 0xF0)) | ((low + kOnes * 0x06) & (kOnes * 0x10));
        const uint64_t characters = low | kZeroCharacters;
        std::memcpy(digits + i, &characters, 8);
    }
    for (; i < last; ++i) {
        bad |= static_cast<uint8_t>(in[i] - 0xF0) > 9 ? 1u : 0u;
        digits[i] = static_cast<char>('0' | (in[i] & 0x0F));
    }
    const uint8_t digit = in[last] & 0x0F;
    const auto sign = static_cast<uint8_t>(in[last] >> 4);
    digits[last] = static_cast<char>('0' + digit);
    negative = sign == 0xB || sign == 0xD;
    return bad == 0 && digit <= 9 && sign >= 0xA;
}

// False for a digit nibble above 9 or a sign below 0xA; a byte before the last is one compare
// (its low digit above 9, or the whole byte above 0x99 with a high digit above 9).
bool PackedDigits(const uint8_t* in, size_t length, char* digits, bool& negative) {
    const size_t last = length - 1u;
    uint32_t bad = 0;
    for (size_t i = 0; i < last; ++i) {
        bad |= static_cast<uint32_t>((in[i] & 0x0F) > 9) | static_cast<uint32_t>(in[i] > 0x99);
        std::memcpy(digits + 2 * i, kPackedPairs[in[i]].data(), 2);
    }
    const auto digit = static_cast<uint8_t>(in[last] >> 4);
    const uint8_t sign = in[last] & 0x0F;
    digits[2 * last] = static_cast<char>('0' + digit);
    negative = sign == 0xB || sign == 0xD;
    return bad == 0 && digit <= 9 && sign >= 0xA;
}

// Fixed: every column, the leading zeros as blanks and the minus beside the first digit.
// Delimited: no leading zeros nor trailing decimal zeros (a zero with decimals is "0").
int WriteEditedDigits(const char* digits, size_t count, size_t places, bool negative, bool delimited,
                      char separator, char* out) {
    const size_t whole = count - places;
    const size_t first = FirstNotZero(digits, 0, whole);
    const size_t last = PastLastNotZero(digits, first, count);
    const bool minus = negative && last > first;
    if (!delimited) {
        std::memset(out, ' ', kCopy);
        if (minus) out[first] = '-';
        std::memcpy(out + first + 1, digits + first, kCopy);
        if (places == 0) return static_cast<int>(count + 1);
        out[whole + 1] = separator;
        std::memcpy(out + whole + 2, digits + whole, kCopy);
        return static_cast<int>(count + 2);
    }
    size_t written = minus ? 1u : 0u;
    out[0] = '-';
    std::memcpy(out + written, digits + first, kCopy);
    written += whole - first;
    if (places == 0) return static_cast<int>(written);
    out[written++] = separator;
    std::memcpy(out + written, digits + whole, kCopy);
    written += last > whole ? last - whole : 0u;
    if (written == 1) out[0] = '0';  // a zero with decimals: its separator alone
    return static_cast<int>(written);
}


// Short fields in registers: the digits of a field of at most 16 as the characters of one
// 128-bit value, byte i digit i (the processor's byte order is little-endian here), so that
// nothing is stored to be read back at once, which the processor cannot forward.
__extension__ typedef unsigned __int128 Characters;

constexpr Characters Repeated(uint64_t byteTimesOnes) { return Characters{byteTimesOnes} << 64 | byteTimesOnes; }

Characters Below(size_t bytes) {  // the bytes before place `bytes`
    return bytes >= 16 ? ~Characters{0} : (Characters{1} << (8 * bytes)) - 1;
}

Characters From(Characters value, size_t bytes) { return bytes >= 16 ? 0 : value >> (8 * bytes); }

size_t LowestByte(Characters value) {
    const auto low = static_cast<uint64_t>(value);
    return low != 0 ? std::countr_zero(low) / 8u : 8u + std::countr_zero(static_cast<uint64_t>(value >> 64)) / 8u;
}

size_t HighestByte(Characters value) {
    const auto high = static_cast<uint64_t>(value >> 64);
    return high != 0 ? 15u - std::countl_zero(high) / 8u : 7u - std::countl_zero(static_cast<uint64_t>(value)) / 8u;
}

uint64_t Load(const uint8_t* in) {
    uint64_t word;
    std::memcpy(&word, in, 8);
    return word;
}

// Zoned of at most 16 digits; false where the data is not valid decimal data.
bool ZonedCharacters(const uint8_t* in, size_t length, Characters& digits, bool& negative) {
    const Characters bytes = Characters{Load(in + 8)} << 64 | Load(in);
    const Characters low = bytes & Repeated(kOnes * 0x0F);
    const Characters bad = (((bytes & Repeated(kOnes * 0xF0)) ^ Repeated(kOnes * 0xF0)) |
                            ((low + Repeated(kOnes * 0x06)) & Repeated(kOnes * 0x10))) & Below(length - 1);
    digits = low | Repeated(kZeroCharacters);
    const uint8_t lastByte = in[length - 1];
    const auto sign = static_cast<uint8_t>(lastByte >> 4);
    negative = sign == 0xB || sign == 0xD;
    return bad == 0 && (lastByte & 0x0F) <= 9 && sign >= 0xA;
}

// Four packed bytes as their eight nibbles' characters, high nibble first.
uint64_t SpreadNibbles(uint32_t packed) {
    uint64_t lanes = packed;
    lanes = (lanes | lanes << 16) & 0x0000FFFF0000FFFFu;
    lanes = (lanes | lanes << 8) & 0x00FF00FF00FF00FFu;
    return ((lanes >> 4) & 0x000F000F000F000Fu) | ((lanes & 0x000F000F000F000Fu) << 8) | kZeroCharacters;
}

// Packed of at most 8 bytes (15 digits); false where the data is not valid decimal data.
bool PackedCharacters(const uint8_t* in, size_t length, Characters& digits, bool& negative) {
    const uint64_t bytes = Load(in);
    const uint64_t before = length >= 9 ? ~uint64_t{0} : (uint64_t{1} << (8 * (length - 1))) - 1;
    const uint64_t carries = kOnes * 0x06, tens = kOnes * 0x10, nibbles = kOnes * 0x0F;
    const uint64_t bad = ((((bytes & nibbles) + carries) & tens) | ((((bytes >> 4) & nibbles) + carries) & tens)) & before;
    digits = Characters{SpreadNibbles(static_cast<uint32_t>(bytes >> 32))} << 64 |
             SpreadNibbles(static_cast<uint32_t>(bytes));
    const uint8_t lastByte = in[length - 1];
    const uint8_t sign = lastByte & 0x0F;
    negative = sign == 0xB || sign == 0xD;
    return bad == 0 && (lastByte >> 4) <= 9 && sign >= 0xA;
}

void Store(char* out, Characters value) { std::memcpy(out, &value, sizeof value); }

template <bool Delimited>
[[gnu::always_inline]] inline int WriteEditedCharacters(Characters digits, size_t count, size_t places, bool negative,
                                                        char separator, char* out) {
    const size_t whole = count - places;
    const Characters notZero = (digits ^ Repeated(kZeroCharacters)) & Below(count);
    const Characters wholeNotZero = notZero & Below(whole);
    const size_t first = wholeNotZero != 0 ? LowestByte(wholeNotZero) : whole;
    const size_t last = notZero != 0 ? std::max(first, HighestByte(notZero) + 1u) : first;
    const bool minus = negative && last > first;
    if constexpr (!Delimited) {
        const Characters blanks = Below(first);
        out[0] = ' ';
        Store(out + 1, (digits & ~blanks) | (Repeated(kOnes * ' ') & blanks));
        if (minus) out[first] = '-';
        if (places == 0) return static_cast<int>(count + 1);
        out[whole + 1] = separator;
        Store(out + whole + 2, From(digits, whole));
        return static_cast<int>(count + 2);
    }
    size_t written = minus ? 1u : 0u;
    out[0] = '-';
    Store(out + written, From(digits, first));
    written += whole - first;
    if (places == 0) return static_cast<int>(written);
    out[written++] = separator;
    Store(out + written, From(digits, whole));
    written += last > whole ? last - whole : 0u;
    if (written == 1) out[0] = '0';  // a zero with decimals: its separator alone
    return static_cast<int>(written);
}

// The register path when the field is short enough and 16 bytes from it may be read.
template <bool Packed, bool Delimited>
bool WriteShortDecimal(const uint8_t* source, uint8_t length, uint8_t places, char separator, char* out,
                       int& written) {
    if constexpr (std::endian::native != std::endian::little) return false;
    if (length > (Packed ? 8 : 16)) return false;
    Characters digits = 0;
    bool negative = false;
    bool valid = false;
    if constexpr (Packed) valid = PackedCharacters(source, length, digits, negative);
    else valid = ZonedCharacters(source, length, digits, negative);
    const size_t count = Packed ? 2u * length - 1u : length;
    written = valid ? WriteEditedCharacters<Delimited>(digits, count, places, negative, separator, out) : -1;
    return true;
}
// Fields longer than the registers hold: their own frame, kept out of the short fields' way.
[[gnu::noinline]] int WriteLongDecimal(bool packed, const uint8_t* source, uint8_t length, uint8_t places,
                                       bool delimited, char separator, char* out) {
    DigitText text;
    char* digits = text.Digits();
    bool negative = false;
    const bool valid = packed ? PackedDigits(source, length, digits, negative)
                              : ZonedDigits(source, length, digits, negative);
    if (!valid) return -1;
    const size_t count = packed ? 2u * length - 1u : length;
    // The searches read a word past the digits and one before them: neither may look like '0'.
    std::memset(digits + count, 'x', 8);
    std::memset(text.room, 'x', 8);
    return WriteEditedDigits(digits, count, places, negative, delimited, separator, out);
}

}  // namespace

template <bool Packed, bool Delimited>
int WriteEditedDecimalAs(const uint8_t* source, uint8_t length, uint8_t places, char separator, char* out,
                         bool sixteenReadable) {
    if (int written = 0;
        sixteenReadable && WriteShortDecimal<Packed, Delimited>(source, length, places, separator, out, written)) {
        return written;
    }
    return WriteLongDecimal(Packed, source, length, places, Delimited, separator, out);
}
template int WriteEditedDecimalAs<false, false>(const uint8_t*, uint8_t, uint8_t, char, char*, bool);
template int WriteEditedDecimalAs<false, true>(const uint8_t*, uint8_t, uint8_t, char, char*, bool);
template int WriteEditedDecimalAs<true, false>(const uint8_t*, uint8_t, uint8_t, char, char*, bool);
template int WriteEditedDecimalAs<true, true>(const uint8_t*, uint8_t, uint8_t, char, char*, bool);

}  // namespace vxfrpcs
