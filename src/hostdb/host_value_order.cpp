// Value order for decimal texts and sort-sequence order for character texts, the same for every
// engine that keeps host values as text.
#include "hostdb/host_value_order.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace vxfrpcs::hostdb {
namespace {

// A number as sign, significant digits (no leading or trailing zeros) and the count of digits
// before the decimal point. Zero has no digits.
struct Magnitude {
    bool negative = false;
    std::string digits;
    // "12.50" becomes digits "125" with pointPosition 2, and "0.05" becomes "5" with -1: the value
    // is 0.digits times ten to this power.
    long pointPosition = 0;
};

// Gives nothing unless the whole text is a number. Blanks may stand at either end but not between
// the sign and the digits, so "- 5" is refused.
std::optional<Magnitude> ParseNumber(std::string_view text) {
    size_t i = 0;
    auto blanks = [&] { while (i < text.size() && text[i] == ' ') ++i; };
    blanks();
    Magnitude number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
    std::string digits;
    long integerDigits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
            if (!point) ++integerDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        long exponent = 0;
        size_t start = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            // The cap keeps a long run of exponent digits from overflowing the long.
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
        }
        if (i == start) return std::nullopt;
        // An exponent just moves the point: "1.5e2" has one integer digit plus 2, which gives "15"
        // at position 3, the same as "150".
        integerDigits += negativeExponent ? -exponent : exponent;
    }
    blanks();
    if (i != text.size()) return std::nullopt;
    size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) return Magnitude{};  // zero, whatever its sign
    digits.erase(0, lead);
    // Each leading zero dropped moves the point one place left: "007.5" goes from 3 integer digits
    // to 1. Trailing zeros, dropped next, leave the point where it is.
    integerDigits -= static_cast<long>(lead);
    digits.erase(digits.find_last_not_of('0') + 1);
    number.digits = std::move(digits);
    number.pointPosition = integerDigits;
    return number;
}

int CompareMagnitudes(const Magnitude& left, const Magnitude& right) {
    if (left.digits.empty() || right.digits.empty()) {
        if (left.digits.empty() && right.digits.empty()) return 0;
        if (left.digits.empty()) return right.negative ? 1 : -1;
        return left.negative ? -1 : 1;
    }
    if (left.negative != right.negative) return left.negative ? -1 : 1;
    int order = 0;
    // With no leading zeros, the number with more places before the point is the larger, whatever
    // its digits.
    if (left.pointPosition != right.pointPosition) {
        order = left.pointPosition < right.pointPosition ? -1 : 1;
    } else {
        // At the same point position the digits compare as fractions, so "125" is below "13". A
        // prefix is smaller because the longer text ends in a nonzero digit.
        order = left.digits.compare(right.digits);
        order = order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    return left.negative ? -order : order;
}

// One code point of UTF-8 text (a byte that does not start a valid sequence stands for itself).
char32_t NextCodePoint(std::string_view text, size_t& i) {
    unsigned char first = static_cast<unsigned char>(text[i++]);
    int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text gives its first byte alone, so the loop below
    // never reads past the end.
    if (extra == 0 || i + static_cast<size_t>(extra) > text.size()) return first;
    char32_t value = first & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) value = value << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return value;
}

char32_t FoldCase(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // Latin-1 letters from 0xE0 to 0xFE have their capitals 32 below. 0xF7 is the division sign,
    // not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}

int Sign(long value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

}  // namespace

// The value must have at least `decimals` digits, or integerCount wraps around. Negative "0001250"
// with 2 decimals gives "-12.50", and "25" with 2 gives "0.25".
std::string CanonicalDecimal(const codec::ScaledDigits& value, int decimals) {
    const std::string& digits = value.digits;
    size_t integerCount = digits.size() - static_cast<size_t>(decimals);
    std::string integerPart = digits.substr(0, integerCount);
    size_t lead = integerPart.find_first_not_of('0');
    integerPart = lead == std::string::npos ? "0" : integerPart.substr(lead);
    std::string text = integerPart;
    if (decimals > 0) text += "." + digits.substr(integerCount);
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    return value.negative && !zero ? "-" + text : text;
}

int CompareDecimalTexts(std::string_view left, std::string_view right) {
    std::optional<Magnitude> a = ParseNumber(left);
    std::optional<Magnitude> b = ParseNumber(right);
    if (a && b) return CompareMagnitudes(*a, *b);
    if (a) return -1;
    if (b) return 1;
    int order = std::memcmp(left.data(), right.data(), std::min(left.size(), right.size()));
    return order != 0 ? Sign(order) : Sign(static_cast<long>(left.size()) - static_cast<long>(right.size()));
}

int CompareCharacterTexts(std::string_view left, std::string_view right, SortSequence sequence) {
    // Fixed-length fields compare as if the shorter were padded with blanks.
    size_t i = 0;
    size_t j = 0;
    int tieBreak = 0;
    while (i < left.size() || j < right.size()) {
        char32_t a = i < left.size() ? NextCodePoint(left, i) : U' ';
        char32_t b = j < right.size() ? NextCodePoint(right, j) : U' ';
        if (sequence != SortSequence::Hex) {
            // Remembers the first difference before folding. It counts only if the folded texts
            // are equal: "ab" against "AB" gives 1 under UniqueWeight and 0 under SharedWeight.
            if (tieBreak == 0 && a != b) tieBreak = a < b ? -1 : 1;
            a = FoldCase(a);
            b = FoldCase(b);
        }
        if (a != b) return a < b ? -1 : 1;
    }
    return sequence == SortSequence::UniqueWeight ? tieBreak : 0;
}

}  // namespace vxfrpcs::hostdb
