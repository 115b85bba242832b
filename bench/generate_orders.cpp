// Writes the ORDERS workload of the benchmarks as comma-separated text, deterministically from a
// seed: ORDNO zoned(9,0), CUSTNO packed(7,0), NAME char(30), CITY char(20), AMOUNT packed(11,2),
// QTY binary(4), PRICE zoned(9,2), STATUS char(1), ORDDATE char(10), TAG hex(4).
// About 5% of amounts and prices are negative and 2% of names hold a comma or a double quote.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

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

const char* const kFirst[] = {"Anna", "Bruno", "Carla", "Dieter", "Elena", "Frank", "Greta",
                              "Hugo", "Ines", "Jonas", "Karin", "Lars", "Mona", "Nils"};
const char* const kLast[] = {"Abbott", "Berger", "Castro", "Dunn", "Eriksen", "Fischer",
                             "Garcia", "Hansen", "Ito", "Jensen", "Keller", "Lopez"};
const char* const kCities[] = {"Rochester", "Boeblingen", "Montpellier", "Toronto", "Yamato",
                               "Hursley", "Vienna", "Austin", "Lisbon", "Oslo", "Turin"};

// A quoted field of comma-separated text: quotes doubled.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Name(Random& random) {
    std::string first = kFirst[random.Below(std::size(kFirst))];
    std::string last = kLast[random.Below(std::size(kLast))];
    switch (random.Below(100)) {
        case 0: return Quoted(last + ", " + first);      // a comma
        case 1: return Quoted(first + " \"" + last + "\"");  // double quotes
        default: return first + " " + last;
    }
}

// A decimal text with `decimals` places from a value in hundredths.
std::string Decimal(int64_t hundredths) {
    char text[32];
    int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    std::snprintf(text, sizeof text, "%s%" PRId64 ".%02" PRId64, hundredths < 0 ? "-" : "",
                  magnitude / 100, magnitude % 100);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: generate_orders ROWS [SEED]\n");
        return 2;
    }
    uint64_t rows = std::strtoull(argv[1], nullptr, 10);
    Random random{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 400};
    std::string line;
    for (uint64_t row = 1; row <= rows; ++row) {
        bool negative = random.Below(20) == 0;
        int64_t amount = static_cast<int64_t>(random.Below(99999999999ull));
        int64_t price = static_cast<int64_t>(random.Below(999999999ull));
        if (negative) {
            amount = -amount;
            price = -price;
        }
        char date[16];
        std::snprintf(date, sizeof date, "20%02d-%02d-%02d", static_cast<int>(random.Below(27)),
                      static_cast<int>(1 + random.Below(12)), static_cast<int>(1 + random.Below(28)));
        line.clear();
        line += std::to_string(row % 1000000000ull) + ",";
        line += std::to_string(random.Below(10000000)) + ",";
        line += Name(random) + ",";
        line += std::string(kCities[random.Below(std::size(kCities))]) + ",";
        line += Decimal(amount) + ",";
        line += std::to_string(static_cast<int64_t>(random.Below(2000)) - 100) + ",";
        line += Decimal(price) + ",";
        line += "OSCP"[random.Below(4)];
        line += ",";
        line += date;
        line += ",";
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08" PRIX64, static_cast<uint64_t>(random.Next() & 0xFFFFFFFFull));
        line += tag;
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}
