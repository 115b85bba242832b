// The SQL functions that apply the host's exact decimal arithmetic to stored values inside SQLite:
// arguments read as exact decimals, results written at their type or refused.
#include "hostdb/sqlite/sqlite_decimal_functions.h"

#include <cstdint>
#include <string>

#include "hostdb/decimal_arithmetic.h"

namespace vxfrpcs::hostdb {
namespace {

// The argument as an exact decimal; false (with the error set) for a value that is not one.
bool ArgumentValue(sqlite3_context* context, sqlite3_value* argument, ExactDecimal& value) {
    // SQL NULL has no case of its own here; both callers test for it first, because it would
    // otherwise fall to the default branch and become an error.
    switch (sqlite3_value_type(argument)) {
        case SQLITE_INTEGER: {
            int64_t number = sqlite3_value_int64(argument);
            // Negating in unsigned arithmetic covers the lowest 64-bit value, whose positive
            // counterpart does not fit int64_t: -9223372036854775808 gives the magnitude
            // 9223372036854775808.
            uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
            value = {};
            value.negative = number < 0;
            value.digits = std::to_string(magnitude);
            return true;
        }
        case SQLITE_TEXT: {
            // The text is fetched before its byte count is asked for, since sqlite3_value_bytes
            // counts the form the last conversion left behind.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argument));
            if (text && ParseExactDecimal({text, static_cast<size_t>(sqlite3_value_bytes(argument))}, value)) return true;
            sqlite3_result_error(context, "a value in decimal arithmetic is not a number", -1);
            return false;
        }
        // Blobs end here as well as floating-point values; neither is converted.
        default:
            sqlite3_result_error(context, "a floating-point value cannot take part in exact decimal arithmetic", -1);
            return false;
    }
}

DecimalType TypeArguments(sqlite3_value* precision, sqlite3_value* scale) {
    return {sqlite3_value_int(precision), sqlite3_value_int(scale)};
}

void ResultAtType(sqlite3_context* context, const ExactDecimal& value, DecimalType type) {
    std::string text;
    // A value outside the type becomes an SQL error that ends the statement, so no shortened
    // result reaches a row.
    if (!FormatAtType(value, type, text)) {
        std::string message = "a result does not fit decimal(" + std::to_string(type.precision) + "," +
                              std::to_string(type.scale) + ")";
        sqlite3_result_error(context, message.c_str(), -1);
        return;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because the string is gone
    // when this function returns.
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

enum class Operation { kAdd, kSubtract, kMultiply, kDivide };

// The operation is a template argument so that each instance has the plain function signature that
// SQLite registers, with no user data to carry it.
template <Operation operation>
void Arithmetic(sqlite3_context* context, int, sqlite3_value** arguments) {
    // As in SQL arithmetic, a NULL operand gives NULL. This comes before the operands are parsed,
    // so NULL with a malformed operand is still NULL and not an error.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    ExactDecimal left;
    ExactDecimal right;
    if (!ArgumentValue(context, arguments[0], left) || !ArgumentValue(context, arguments[1], right)) return;
    const DecimalType type = TypeArguments(arguments[2], arguments[3]);
    ExactDecimal result;
    switch (operation) {
        case Operation::kAdd: result = Add(left, right); break;
        case Operation::kSubtract: result = Subtract(left, right); break;
        case Operation::kMultiply: result = Multiply(left, right); break;
        case Operation::kDivide:
            // Only division needs the scale beforehand, since a quotient such as 1/3 has no last
            // digit.
            if (!Divide(left, right, type.scale, result)) {
                sqlite3_result_error(context, "division by zero", -1);
                return;
            }
            break;
    }
    ResultAtType(context, result, type);
}

// Zero-filled by SQLite; the sum lives outside it, made at the first value and given back at
// the final call (which SQLite makes also for a query abandoned midway).
struct Accumulator {
    ExactDecimal* sum;
    // Counts the values added, without NULLs; it is the divisor for the average.
    int64_t count;
    DecimalType type;
};

void AccumulateStep(sqlite3_context* context, int, sqlite3_value** arguments) {
    auto* accumulator = static_cast<Accumulator*>(sqlite3_aggregate_context(context, sizeof(Accumulator)));
    if (!accumulator) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // NULL rows leave sum and count alone: 10, NULL, 20 are counted as two values and average 15.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) return;
    ExactDecimal value;
    if (!ArgumentValue(context, arguments[0], value)) return;
    // The running sum is not held to the result type. With decimal(3,0), the values 900, 900, -900
    // pass through 1800 and still end as 900.
    if (!accumulator->sum) accumulator->sum = new ExactDecimal();
    *accumulator->sum = Add(*accumulator->sum, value);
    ++accumulator->count;
    // Precision and scale arrive with each row, and the final call sees no arguments, so they are
    // kept here.
    accumulator->type = TypeArguments(arguments[1], arguments[2]);
}

template <bool average>
void AccumulateFinal(sqlite3_context* context) {
    // Size 0 asks for the existing context without allocating one; it is null when no step ran.
    auto* accumulator = static_cast<Accumulator*>(sqlite3_aggregate_context(context, 0));
    // An empty group, or one with only NULLs, gives NULL and not zero.
    if (!accumulator || !accumulator->sum) {
        sqlite3_result_null(context);
        return;
    }
    const DecimalType type = accumulator->type;
    // The sum is copied and released before formatting, so a result that is refused leaves nothing
    // allocated.
    ExactDecimal result = *accumulator->sum;
    delete accumulator->sum;
    accumulator->sum = nullptr;
    if (average) {
        ExactDecimal count;
        count.digits = std::to_string(accumulator->count);
        // A sum exists only after a value was taken, so the count is at least 1 here.
        Divide(result, count, type.scale, result);
    }
    ResultAtType(context, result, type);
}

}  // namespace

int RegisterDecimalFunctions(sqlite3* db) {
    // SQLITE_DETERMINISTIC promises equal results for equal arguments, which lets SQLite evaluate
    // constant calls once. A function that read outside state could not keep this flag.
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "HOSTDEC_ADD", 4, kFlags, nullptr, Arithmetic<Operation::kAdd>, nullptr, nullptr);
    // The first failure skips the remaining registrations and its code is returned; functions
    // registered before it stay on the connection.
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "HOSTDEC_SUB", 4, kFlags, nullptr, Arithmetic<Operation::kSubtract>, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "HOSTDEC_MUL", 4, kFlags, nullptr, Arithmetic<Operation::kMultiply>, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "HOSTDEC_DIV", 4, kFlags, nullptr, Arithmetic<Operation::kDivide>, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "HOSTDEC_SUM", 3, kFlags, nullptr, nullptr, AccumulateStep, AccumulateFinal<false>);
    if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "HOSTDEC_AVG", 3, kFlags, nullptr, nullptr, AccumulateStep, AccumulateFinal<true>);
    return rc;
}

}  // namespace vxfrpcs::hostdb
