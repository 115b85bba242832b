// Writes the ORDERS workload of the benchmarks as comma-separated text (PC file type 2, CR LF
// line ends), deterministically from a seed: a name holding a comma or a double quote is quoted,
// its quotes doubled; numbers are bare.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orders_rows.h"

namespace {

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: generate_orders ROWS [SEED] | generate_orders --fields\n");
        return 2;
    }
    if (std::string(argv[1]) == "--fields") {  // the host file's field list
        std::printf("%s\n", vxfrpcs::bench::kOrdersFields);
        return 0;
    }
    uint64_t rows = std::strtoull(argv[1], nullptr, 10);
    vxfrpcs::bench::Random random{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 400};
    std::string line;
    for (uint64_t row = 1; row <= rows; ++row) {
        vxfrpcs::bench::OrderRow order = vxfrpcs::bench::NextOrder(random, row);
        line.clear();
        for (const std::string* field : {&order.ordno, &order.custno, &order.name, &order.city,
                                         &order.amount, &order.qty, &order.price, &order.status,
                                         &order.orddate, &order.tag}) {
            if (!line.empty()) line += ',';
            line += CsvField(*field);
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}
