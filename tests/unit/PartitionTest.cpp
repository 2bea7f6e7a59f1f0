// The partition in blocks, and several ranges partitioned together by several
// threads, against the plain loop they stand in for.
#include "quorle/Partition.h"

#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Tagged {
    std::uint32_t value, start;
};

int CompareValues(const Tagged& a, const Tagged& b) {
    return (a.value > b.value) - (a.value < b.value);
}

// Arrangements that stop the scans at every entry, at none but the pivot, or at a
// few, and that move where the two ends meet.
struct Shape {
    const char* name;
    std::function<std::uint32_t(std::size_t x, std::size_t n, std::mt19937& random)> value;
};
const Shape kShapes[] = {
    {"all equal", [](std::size_t, std::size_t, std::mt19937&) { return 7u; }},
    {"two values", [](std::size_t, std::size_t, std::mt19937& r) { return r() % 2; }},
    {"five values", [](std::size_t, std::size_t, std::mt19937& r) { return r() % 5; }},
    {"distinct", [](std::size_t, std::size_t, std::mt19937& r) { return std::uint32_t(r()); }},
    {"sorted", [](std::size_t x, std::size_t, std::mt19937&) { return std::uint32_t(x); }},
    {"reversed", [](std::size_t x, std::size_t n, std::mt19937&) { return std::uint32_t(n - x); }},
    {"sorted in pairs",
     [](std::size_t x, std::size_t, std::mt19937&) { return std::uint32_t(x / 2); }},
    {"rising, then falling",
     [](std::size_t x, std::size_t n, std::mt19937&) { return std::uint32_t(std::min(x, n - x)); }},
    {"one value apart",
     [](std::size_t x, std::size_t n, std::mt19937&) { return std::uint32_t(x == n / 3); }},
};

// Same swaps, so the same array after; and the same I and J. The range sits inside
// a longer array, as the quicksort's later ranges do.
TEST(PartitionInBlocks, MakesTheSwapsOfThePlainLoop) {
    constexpr std::ptrdiff_t kBlock = quorle::kPartitionBlock, kMargin = 3;
    std::mt19937 random(5);
    for (const Shape& shape : kShapes) {
        for (std::ptrdiff_t size :
             {std::ptrdiff_t(1), std::ptrdiff_t(2), std::ptrdiff_t(3), 2 * kBlock - 1, 2 * kBlock,
              2 * kBlock + 1, 3 * kBlock, 4 * kBlock - 1, 4 * kBlock + 1, std::ptrdiff_t(1000),
              std::ptrdiff_t(5000)}) {
            const std::size_t n = std::size_t(size + 2 * kMargin);
            std::vector<Tagged> plain(n);
            for (std::size_t x = 0; x < n; ++x)
                plain[x] = {shape.value(x, n, random), std::uint32_t(x)};
            std::vector<Tagged> blocks = plain;
            const quorle::Range range{kMargin, kMargin + size - 1};
            const std::string where = std::string(shape.name) + ", " + std::to_string(size);
            ASSERT_EQ(quorle::PartitionInBlocks(blocks.data(), range, CompareValues),
                      quorle::PartitionSequentially(plain.data(), range, CompareValues))
                << where;
            for (std::size_t x = 0; x < n; ++x)
                ASSERT_EQ(blocks[x].start, plain[x].start) << where << ", at " << x;
        }
    }
}

// Ranges of one array, each of a shape and a size of its own, with gaps between
// them, partitioned together: each range gets the plain loop's swaps and its I and
// J, and no entry outside the ranges moves. Each range is cut into shares for a
// different number of threads, so that a share's place in the whole step and in
// its range differ.
TEST(PartitionEachInParallel, PartitionsEveryRangeAsThePlainLoopDoes) {
    platform::Workers workers(5);
    std::mt19937 random(9);
    const std::ptrdiff_t sizes[] = {1, 2, 700, 3, 2000, 129, 5000, 64, 1000};
    std::vector<Tagged> plain;
    std::vector<quorle::Range> ranges;
    std::vector<unsigned> threads;
    std::size_t shape = 0;
    for (std::ptrdiff_t size : sizes) {
        plain.push_back({99, std::uint32_t(plain.size())}); // a gap
        const std::ptrdiff_t first = std::ptrdiff_t(plain.size());
        for (std::ptrdiff_t x = 0; x < size; ++x)
            plain.push_back({kShapes[shape].value(std::size_t(x), std::size_t(size), random),
                             std::uint32_t(plain.size())});
        ranges.push_back({first, first + size - 1});
        threads.push_back(1 + unsigned(ranges.size() % 4));
        shape = (shape + 1) % std::size(kShapes);
    }
    std::vector<Tagged> together = plain;
    std::vector<std::uint8_t> classes(plain.size());
    const std::vector<quorle::Range> ends = quorle::PartitionEachInParallel(
        together.data(), ranges, threads, CompareValues, classes.data(), workers);
    ASSERT_EQ(ends.size(), ranges.size());
    for (std::size_t r = 0; r < ranges.size(); ++r)
        EXPECT_EQ(ends[r], quorle::PartitionSequentially(plain.data(), ranges[r], CompareValues))
            << "range " << r;
    for (std::size_t x = 0; x < plain.size(); ++x)
        ASSERT_EQ(together[x].start, plain[x].start) << "at " << x;
}

} // namespace
