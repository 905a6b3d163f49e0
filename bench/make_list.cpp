// A generated list file for the window benchmarks (see listgen.h):
//
//   make_list PATH ENTRIES [SEED]
#include "listfile/scan.h"
#include "listgen.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_list PATH ENTRIES [SEED]\n");
        return 2;
    }
    const auto entries = std::size_t(std::strtoull(argv[2], nullptr, 10));
    const auto seed = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 20261210u;
    const auto tree = kxbench::generateTree(entries, 0.1, 12, seed);
    kx::writeNewListFile(*tree, argv[1]);
    return 0;
}
