// Exact decimal arithmetic on digit strings (values of at most a few dozen digits, so schoolbook
// methods are plenty) and Db2 for i's result types.
#include "hostdb/decimal_arithmetic.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vxfrpcs::hostdb {
namespace {

// An all-zero or empty string comes back as "0", so the result has at least one digit. IsZero and
// the length test of CompareMagnitudes count on that form.
std::string StripLeadingZeros(std::string digits) {
    size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// Compares with the one-digit form only, so digits such as "00" would not count as zero; pass
// values that went through Normalized.
bool IsZero(const ExactDecimal& value) { return value.digits == "0"; }

// The digits of `value` with `scale` places (scale >= value.scale).
std::string DigitsAtScale(const ExactDecimal& value, int scale) {
    return value.digits + std::string(static_cast<size_t>(scale - value.scale), '0');
}

// Neither argument may have leading zeros, because the longer string is taken as the larger
// number. At equal length, text order is numeric order.
int CompareMagnitudes(const std::string& left, const std::string& right) {
    if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
    return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
}

std::string AddMagnitudes(const std::string& left, const std::string& right) {
    std::string sum;
    int carry = 0;
    // Runs from the last digit and takes one more turn for a carry left at the end: "99" + "1"
    // gives 0, 0, 1, which is reversed to "100".
    for (size_t i = 0; i < std::max(left.size(), right.size()) || carry; ++i) {
        int digit = carry;
        if (i < left.size()) digit += left[left.size() - 1 - i] - '0';
        if (i < right.size()) digit += right[right.size() - 1 - i] - '0';
        sum.push_back(static_cast<char>('0' + digit % 10));
        carry = digit / 10;
    }
    std::reverse(sum.begin(), sum.end());
    return StripLeadingZeros(sum);
}

// left - right for left >= right.
std::string SubtractMagnitudes(const std::string& left, const std::string& right) {
    std::string difference;
    int borrow = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        int digit = (left[left.size() - 1 - i] - '0') - borrow;
        if (i < right.size()) digit -= right[right.size() - 1 - i] - '0';
        // A negative digit borrows ten from the next place: "100" - "1" collects 9, 9, 0 and
        // becomes "99" once reversed and stripped.
        borrow = digit < 0 ? 1 : 0;
        difference.push_back(static_cast<char>('0' + digit + 10 * borrow));
    }
    std::reverse(difference.begin(), difference.end());
    return StripLeadingZeros(difference);
}

// Zero never keeps a minus sign. The scale stays as it is, so 0.00 is digits "0" with scale 2.
ExactDecimal Normalized(ExactDecimal value) {
    value.digits = StripLeadingZeros(value.digits);
    if (IsZero(value)) value.negative = false;
    return value;
}

// The sign of the right operand comes in separately and right.negative is not read, which lets
// Subtract reuse this with the sign flipped. For 1.5 + 0.25 the digits become "150" and "25" at
// scale 2, giving "175", or 1.75.
ExactDecimal SignedSum(const ExactDecimal& left, bool rightNegative, const ExactDecimal& right) {
    const int scale = std::max(left.scale, right.scale);
    const std::string a = DigitsAtScale(left, scale);
    const std::string b = DigitsAtScale(right, scale);
    ExactDecimal result;
    result.scale = scale;
    if (left.negative == rightNegative) {
        result.digits = AddMagnitudes(a, b);
        result.negative = left.negative;
    } else if (CompareMagnitudes(a, b) >= 0) {
        result.digits = SubtractMagnitudes(a, b);
        result.negative = left.negative;
    } else {
        result.digits = SubtractMagnitudes(b, a);
        result.negative = rightNegative;
    }
    return Normalized(result);
}

}  // namespace

DecimalType SumOfTerms(DecimalType left, DecimalType right) {
    const int scale = std::max(left.scale, right.scale);
    const int whole = std::max(left.precision - left.scale, right.precision - right.scale);
    // The extra digit takes the carry: (5,2) and (7,3) give (8,3). At the 31-digit cap the scale
    // is kept, so integer digits are what is lost.
    return {std::min(kMaxDecimalPrecision, whole + scale + 1), scale};
}

DecimalType ProductType(DecimalType left, DecimalType right) {
    // Precision and scale are capped separately: (5,2) by (4,1) gives (9,3), but (31,10) by
    // (31,10) gives (31,20), with only 11 integer digits left.
    return {std::min(kMaxDecimalPrecision, left.precision + right.precision),
            std::min(kMaxDecimalPrecision, left.scale + right.scale)};
}

bool QuotientType(DecimalType left, DecimalType right, DecimalType& result) {
    // (5,2) over (3,1) gives scale 31 - 5 + 2 - 1 = 27. For (31,0) over (5,2) it is -2: the
    // function returns false, with that scale still in result.
    result = {kMaxDecimalPrecision, kMaxDecimalPrecision - left.precision + left.scale - right.scale};
    return result.scale >= 0;
}

DecimalType SumAggregateType(DecimalType argument) { return {kMaxDecimalPrecision, argument.scale}; }

DecimalType AverageAggregateType(DecimalType argument) {
    // Leaves as many integer digits as the argument has: (5,2) gives (31,28), three in both.
    return {kMaxDecimalPrecision, kMaxDecimalPrecision - argument.precision + argument.scale};
}

bool ParseExactDecimal(std::string_view text, ExactDecimal& value) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // Blank text returns before this and leaves value untouched; a later failure leaves it partly
    // filled.
    value = {};
    if (text.front() == '-' || text.front() == '+') {
        value.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    bool point = false;
    for (char c : text) {
        // A second point falls through to the refusal below. A point needs digits on one side
        // only, so ".5" and "5." both pass.
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits.push_back(c);
            if (point) ++value.scale;
        } else {
            return false;
        }
    }
    // Refuses a lone sign or a lone point.
    if (digits.empty()) return false;
    value.digits = digits;
    value = Normalized(value);
    return true;
}

ExactDecimal Add(const ExactDecimal& left, const ExactDecimal& right) {
    return SignedSum(left, right.negative, right);
}

ExactDecimal Subtract(const ExactDecimal& left, const ExactDecimal& right) {
    return SignedSum(left, !right.negative, right);
}

ExactDecimal Multiply(const ExactDecimal& left, const ExactDecimal& right) {
    std::vector<int> sums(left.digits.size() + right.digits.size(), 0);
    for (size_t i = 0; i < left.digits.size(); ++i) {
        for (size_t j = 0; j < right.digits.size(); ++j) {
            // Slot 0 is kept free for the last carry. 12 * 34 collects 0, 3, 10, 8, and the carry
            // pass below turns that into 0, 4, 0, 8.
            sums[i + j + 1] += (left.digits[i] - '0') * (right.digits[j] - '0');
        }
    }
    for (size_t k = sums.size(); k-- > 1;) {
        sums[k - 1] += sums[k] / 10;
        sums[k] %= 10;
    }
    ExactDecimal result;
    result.digits.clear();
    for (int digit : sums) result.digits.push_back(static_cast<char>('0' + digit));
    result.scale = left.scale + right.scale;
    result.negative = left.negative != right.negative;
    return Normalized(result);
}

bool Divide(const ExactDecimal& left, const ExactDecimal& right, int scale, ExactDecimal& result) {
    if (IsZero(right)) return false;
    // left / right at `scale` places = left.digits * 10^(scale + right.scale - left.scale) over
    // right.digits, truncated; a negative shift drops places of the dividend first.
    int shift = scale + right.scale - left.scale;
    std::string dividend = left.digits;
    if (shift >= 0) {
        dividend += std::string(static_cast<size_t>(shift), '0');
    } else {
        dividend = static_cast<size_t>(-shift) >= dividend.size()
                       ? "0"
                       : dividend.substr(0, dividend.size() - static_cast<size_t>(-shift));
    }
    std::string quotient;
    std::string remainder = "0";
    for (char c : dividend) {
        remainder = StripLeadingZeros(remainder + c);
        int digit = 0;
        // The remainder is below the divisor before each new digit is appended, so this subtracts
        // at most nine times and yields a single digit.
        while (CompareMagnitudes(remainder, right.digits) >= 0) {
            remainder = SubtractMagnitudes(remainder, right.digits);
            ++digit;
        }
        quotient.push_back(static_cast<char>('0' + digit));
    }
    // The reset comes before the signs of left and right are read, so result must not be the same
    // object as either of them.
    result = {};
    result.digits = quotient;
    result.scale = scale;
    result.negative = left.negative != right.negative;
    result = Normalized(result);
    return true;
}

bool FormatAtType(const ExactDecimal& value, DecimalType type, std::string& text) {
    std::string digits = value.digits;
    if (value.scale < type.scale) {
        digits += std::string(static_cast<size_t>(type.scale - value.scale), '0');
    } else if (value.scale > type.scale) {
        const size_t cut = static_cast<size_t>(value.scale - type.scale);
        if (cut >= digits.size()) {
            // The cut takes in every digit, so only zero can pass.
            if (digits.find_first_not_of('0') != std::string::npos) return false;
            digits = "0";
        } else {
            if (digits.find_first_not_of('0', digits.size() - cut) != std::string::npos) return false;
            digits.resize(digits.size() - cut);
        }
    }
    const size_t places = static_cast<size_t>(type.scale);
    // Guarantees a digit before the point: "5" at two places becomes "005" and is written "0.05".
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    std::string whole = StripLeadingZeros(digits.substr(0, digits.size() - places));
    // A whole part of "0" is exempt, because a type such as (2,2) has no integer digits and still
    // writes "0.05".
    if (whole != "0" && whole.size() > static_cast<size_t>(type.precision - type.scale)) return false;
    // A zero that carries a minus sign is written without it.
    const bool nonzero = digits.find_first_not_of('0') != std::string::npos;
    text = (value.negative && nonzero ? "-" : "") + whole;
    if (places > 0) text += "." + digits.substr(digits.size() - places);
    return true;
}

}  // namespace vxfrpcs::hostdb
