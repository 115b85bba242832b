// Exact arithmetic on the host's decimal values, which a database would otherwise compute in
// floating point for zoned, packed and scaled binary values. Each operation is told the precision
// and scale of its result by Db2 for i's rules; a result that the type cannot hold is an error,
// never rounded.
#pragma once

#include <string>
#include <string_view>

namespace vxfrpcs::hostdb {

// Precision and scale of a decimal value (0 <= scale <= precision <= 31).
struct DecimalType {
    int precision = 0;
    int scale = 0;
};

inline constexpr int kMaxDecimalPrecision = 31;

// Db2 for i's result types: addition and subtraction, multiplication, division (an error when
// the scale would be negative: false), SUM and AVG of a decimal argument.
DecimalType SumOfTerms(DecimalType left, DecimalType right);
DecimalType ProductType(DecimalType left, DecimalType right);
bool QuotientType(DecimalType left, DecimalType right, DecimalType& result);
DecimalType SumAggregateType(DecimalType argument);
DecimalType AverageAggregateType(DecimalType argument);

// An exact decimal: sign, digits without leading zeros ("0" for zero), digits after the point.
struct ExactDecimal {
    bool negative = false;
    std::string digits = "0";
    int scale = 0;
};

// [blanks][sign]digits[.digits][blanks]; false for anything else (an exponent included).
bool ParseExactDecimal(std::string_view text, ExactDecimal& value);
ExactDecimal Add(const ExactDecimal& left, const ExactDecimal& right);
ExactDecimal Subtract(const ExactDecimal& left, const ExactDecimal& right);
ExactDecimal Multiply(const ExactDecimal& left, const ExactDecimal& right);
// Truncated toward zero at `scale` places; false when the divisor is zero.
bool Divide(const ExactDecimal& left, const ExactDecimal& right, int scale, ExactDecimal& result);
// The value at exactly `type.scale` places, as the host stores decimals ("-12.50"); false when
// a nonzero digit would be cut or the integer digits exceed precision - scale.
bool FormatAtType(const ExactDecimal& value, DecimalType type, std::string& text);

}  // namespace vxfrpcs::hostdb
