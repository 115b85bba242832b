// What PostgreSQL's binary COPY forms share in both directions: NUMERIC's sign word, and the
// calendar of dates and timestamps (days from 2000-01-01, proleptic Gregorian, year 0 is 1 BC),
// written out rather than taken from <chrono>, whose years stop at 32767 while the server's go
// past 5 million.
#pragma once

#include <cstdint>

namespace vxfrpcs::hostdb {

inline constexpr uint16_t kNumericNegative = 0x4000;
inline constexpr int64_t kDaysFrom1970To2000 = 10957;  // the server counts from 2000-01-01

// Days from 1970-01-01 of a proleptic Gregorian date.
inline int64_t DaysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The proleptic Gregorian date of a day count from 1970-01-01 (year 0 is 1 BC).
inline void CivilDate(int64_t days, int64_t& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace vxfrpcs::hostdb
