// vxfr_reference_docs PAGE settings [--check]: writes the table of every setting into the docs
// page PAGE between its markers, or with --check exits 1 when the page differs from what it
// would write. vxfr_reference_docs PAGE messages: exits 1 unless the page's table has a row for
// every message id of the catalog. The suite runs both, so that the docs follow the tables.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "reference_docs.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vxfr_reference_docs PAGE settings|messages [--check]\n");
        return 2;
    }
    const std::string page = argv[1], name = argv[2];
    bool check = argc > 3 && std::strcmp(argv[3], "--check") == 0;
    std::ifstream in(page, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string current = text.str(), updated = current;
    if (name == "messages") {
        std::string missing = vxfr::MissingMessageRows(current);
        if (missing.empty() && in) return 0;
        std::fprintf(stderr, "%s has no row for message %s: add one to its table\n", page.c_str(),
                     missing.empty() ? "(the page cannot be read)" : missing.c_str());
        return 1;
    }
    if (!in || !vxfr::ReplaceGenerated(updated, name, vxfr::SettingsReference())) {
        std::fprintf(stderr, "%s: no <!-- generated: %s --> ... <!-- end: %s --> markers\n", page.c_str(),
                     name.c_str(), name.c_str());
        return 1;
    }
    if (check) {
        if (updated == current) return 0;
        std::fprintf(stderr, "%s: the %s table is not the program's own: run scripts/update-docs.sh\n",
                     page.c_str(), name.c_str());
        return 1;
    }
    std::ofstream(page, std::ios::binary) << updated;
    return 0;
}
