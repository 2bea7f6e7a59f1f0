// The partition in blocks and the one done by several threads make exactly the
// swaps of the plain sequential one and leave I and J where it does: on arrays with
// few distinct values or many, all equal, sorted and reversed, of lengths around
// the multiples of the block.
#include "FuzzCheck.h"
#include "TaggedEntry.h"
#include "platform/Threads.h"
#include "quorle/Partition.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::Workers workers(7);
    FuzzedDataProvider input(data, size);
    // Few distinct values make long runs of entries equal to the pivot; one makes
    // them all equal.
    const std::uint32_t values = input.ConsumeBool() ? input.ConsumeIntegralInRange(1u, 6u)
                                                     : input.ConsumeIntegralInRange(1u, 1u << 20);
    const unsigned threads = input.ConsumeIntegralInRange(1u, 8u);
    // The range, often a few entries from a multiple of the block, where the blocks
    // hand over to the plain loop; inside the array, as the quicksort's later
    // levels have.
    std::ptrdiff_t span = input.ConsumeIntegralInRange<std::ptrdiff_t>(1, 4000);
    if (input.ConsumeBool())
        span = std::max<std::ptrdiff_t>(1, quorle::kPartitionBlock *
                                                   input.ConsumeIntegralInRange(1, 8) +
                                               input.ConsumeIntegralInRange(-3, 3));
    const std::ptrdiff_t left = input.ConsumeIntegralInRange<std::ptrdiff_t>(0, 8);
    const std::ptrdiff_t right = left + span - 1;
    const std::size_t length = std::size_t(right + 1 + input.ConsumeIntegralInRange(0, 8));

    std::vector<std::uint32_t> drawn(length);
    for (std::uint32_t& value : drawn)
        value = input.ConsumeIntegralInRange(0u, values - 1);
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 1:
        std::sort(drawn.begin(), drawn.end());
        break;
    case 2:
        std::sort(drawn.rbegin(), drawn.rend());
        break;
    case 3: // rising, then falling
        std::sort(drawn.begin(), drawn.begin() + std::ptrdiff_t(length / 2));
        std::sort(drawn.begin() + std::ptrdiff_t(length / 2), drawn.end(), std::greater<>());
        break;
    default:
        break;
    }
    std::vector<TaggedEntry> entries(length);
    for (std::size_t x = 0; x < length; ++x)
        entries[x] = {drawn[x], std::uint32_t(x)};

    std::vector<TaggedEntry> sequential = entries, blocks = entries;
    const quorle::Range expected =
        quorle::PartitionSequentially(sequential.data(), {left, right}, CompareTagged);
    FUZZ_CHECK(quorle::PartitionInBlocks(blocks.data(), {left, right}, CompareTagged) == expected);
    std::vector<std::uint8_t> classes(length);
    FUZZ_CHECK(quorle::PartitionInParallel(entries.data(), {left, right}, CompareTagged, threads,
                                           classes.data(), workers) == expected);
    for (std::size_t x = 0; x < length; ++x) {
        FUZZ_CHECK(blocks[x].start == sequential[x].start);
        FUZZ_CHECK(entries[x].start == sequential[x].start);
    }
    return 0;
}
