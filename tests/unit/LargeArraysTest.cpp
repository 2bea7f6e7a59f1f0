// Large arrays handing their memory on to the next one.
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

using Bytes = std::vector<char, platform::UninitializedAllocator<char>>;

constexpr std::size_t kMiB = std::size_t(1) << 20;

// Where the bytes of [begin, end) that are not `c` begin, or end.
std::size_t FirstOther(const char* begin, const char* end, char c) {
    return std::size_t(std::find_if(begin, end, [c](char b) { return b != c; }) - begin);
}

// Whole 2 MiB regions from the start of both arrays move, and only those: the part
// of either array past them keeps what it held. Both arrays stay memory that can be
// written. Nothing moves where either array does not begin on a region.
TEST(LargeArrays, WholeRegionsOfMemoryPassToTheNextArray) {
    struct Case {
        std::size_t fromBytes, toBytes, toOffset, moved;
    };
    const Case cases[] = {
        {12 * kMiB - 5, 16 * kMiB, 0, 10 * kMiB}, // the lines to the entries
        {16 * kMiB, 12 * kMiB - 5, 0, 10 * kMiB}, // the entries to the sorted lines
        {4 * kMiB, 4 * kMiB, 0, 4 * kMiB},
        {4 * kMiB + 1, 6 * kMiB - 1, 0, 4 * kMiB},
        {6 * kMiB, 6 * kMiB, 4096, 0}, // `to` not on a region
    };
    for (const Case& c : cases) {
        Bytes from(c.fromBytes), to(c.toOffset + c.toBytes);
        std::fill(from.begin(), from.end(), 'f');
        std::fill(to.begin(), to.end(), 't');
        char* const into = to.data() + c.toOffset;
        platform::PassLargeArrayMemory(from.data(), c.fromBytes, into, c.toBytes);
#if defined(__linux__)
        const std::size_t moved = c.moved; // the system moves pages
#else
        const std::size_t moved = 0;
#endif
        const char* const toEnd = into + c.toBytes;
        const char* const fromEnd = from.data() + c.fromBytes;
        EXPECT_EQ(FirstOther(into, into + moved, 'f'), moved) << c.fromBytes << " to " << c.toBytes;
        EXPECT_EQ(FirstOther(into + moved, toEnd, 't'), c.toBytes - moved);
        EXPECT_EQ(FirstOther(from.data() + moved, fromEnd, 'f'), c.fromBytes - moved);
        EXPECT_EQ(FirstOther(to.data(), into, 't'), c.toOffset);
        // The part that moved away is left with fresh memory, which reads as zero.
        EXPECT_EQ(FirstOther(from.data(), from.data() + moved, '\0'), moved);
        std::fill(from.begin(), from.end(), 'g');
        std::fill(to.begin(), to.end(), 'u');
        EXPECT_EQ(FirstOther(from.data(), fromEnd, 'g'), c.fromBytes);
        EXPECT_EQ(FirstOther(to.data(), toEnd, 'u'), c.toOffset + c.toBytes);
    }
}

} // namespace
