// Writes the benchmark's degenerate corpus: N distinct eight-digit lines arranged
// so that the quicksort's partition splits off one line at every level, the pivot
// being the largest or the smallest line of its range by turns of a fixed pattern.
//
//     DegenerateLines N > file        (N at most 10,000,000)
//
// bench/corpora.py builds it with the system's compiler; the arrangement itself is
// tests/support/DegenerateOrder.h, which the tests use too.
#include "tests/support/DegenerateOrder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const unsigned long n = argc == 2 ? std::strtoul(argv[1], nullptr, 10) : 0;
    if (n == 0 || n > 10000000) {
        std::fprintf(stderr, "usage: DegenerateLines N (1 to 10000000)\n");
        return 2;
    }
    // Both the recursion and the loop go deep: a fixed pseudo-random choice a level.
    std::uint32_t state = 2463534242u;
    const auto ranks = quorle_test::DegenerateOrder(n, [&state](std::size_t) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state & 1) != 0;
    });
    // Eight digits each, in the order of the ranks.
    const unsigned long step = 90000000 / n;
    std::string text;
    char line[24];
    for (std::uint32_t rank : ranks) {
        std::snprintf(line, sizeof line, "%08lu\n", 10000000 + rank * step);
        text += line;
    }
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
