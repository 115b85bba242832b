// The ORDERS workload, row by row from a seed: the same rows for the generator of the CSV file
// and for the micro benchmarks, which encode them into host records. Values are texts as the
// comma-separated file writes them; the name is unquoted here.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

namespace vxfrpcs::bench {

// ORDNO zoned(9,0), CUSTNO packed(7,0), NAME char(30), CITY char(20), AMOUNT packed(11,2),
// QTY binary(9) (4 bytes), PRICE zoned(9,2), STATUS char(1), ORDDATE char(10), TAG hex(4): 97 bytes.
inline constexpr const char* kOrdersFields =
    "ORDNO:zoned(9,0),CUSTNO:packed(7,0),NAME:char(30),CITY:char(20),AMOUNT:packed(11,2),"
    "QTY:binary(9),PRICE:zoned(9,2),STATUS:char(1),ORDDATE:char(10),TAG:hex(4)";
inline constexpr uint16_t kOrdersRecordLength = 97;

// splitmix64: small, fast and the same on every machine.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t Below(uint64_t bound) { return Next() % bound; }
};

struct OrderRow {
    std::string ordno, custno, name, city, amount, qty, price, status, orddate, tag;
};

namespace detail {

inline const char* const kFirst[] = {"Anna", "Bruno", "Carla", "Dieter", "Elena", "Frank", "Greta",
                                     "Hugo", "Ines", "Jonas", "Karin", "Lars", "Mona", "Nils"};
inline const char* const kLast[] = {"Abbott", "Berger", "Castro", "Dunn", "Eriksen", "Fischer",
                                    "Garcia", "Hansen", "Ito", "Jensen", "Keller", "Lopez"};
inline const char* const kCities[] = {"Rochester", "Boeblingen", "Montpellier", "Toronto",
                                      "Yamato", "Hursley", "Vienna", "Austin", "Lisbon", "Oslo",
                                      "Turin"};

// 1% of names hold a comma, 1% double quotes.
inline std::string Name(Random& random) {
    std::string first = kFirst[random.Below(std::size(kFirst))];
    std::string last = kLast[random.Below(std::size(kLast))];
    switch (random.Below(100)) {
        case 0: return last + ", " + first;
        case 1: return first + " \"" + last + "\"";
        default: return first + " " + last;
    }
}

// The text of a value in hundredths, two places.
inline std::string Decimal(int64_t hundredths) {
    char text[32];
    int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    std::snprintf(text, sizeof text, "%s%" PRId64 ".%02" PRId64, hundredths < 0 ? "-" : "",
                  magnitude / 100, magnitude % 100);
    return text;
}

}  // namespace detail

// Row numbers count from 1; every call takes the next values of `random`.
inline OrderRow NextOrder(Random& random, uint64_t row) {
    OrderRow out;
    // 5% of rows have a negative amount and price.
    bool negative = random.Below(20) == 0;
    auto amount = static_cast<int64_t>(random.Below(99999999999ull));
    auto price = static_cast<int64_t>(random.Below(999999999ull));
    if (negative) {
        amount = -amount;
        price = -price;
    }
    char date[16];
    std::snprintf(date, sizeof date, "20%02d-%02d-%02d", static_cast<int>(random.Below(27)),
                  static_cast<int>(1 + random.Below(12)), static_cast<int>(1 + random.Below(28)));
    out.ordno = std::to_string(row % 1000000000ull);
    out.custno = std::to_string(random.Below(10000000));
    out.name = detail::Name(random);
    out.city = detail::kCities[random.Below(std::size(detail::kCities))];
    out.amount = detail::Decimal(amount);
    out.qty = std::to_string(static_cast<int64_t>(random.Below(2000)) - 100);
    out.price = detail::Decimal(price);
    out.status = std::string(1, "OSCP"[random.Below(4)]);
    out.orddate = date;
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08" PRIX64, static_cast<uint64_t>(random.Next() & 0xFFFFFFFFu));
    out.tag = tag;
    return out;
}

}  // namespace vxfrpcs::bench
