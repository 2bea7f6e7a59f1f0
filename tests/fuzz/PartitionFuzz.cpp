// The partition done by several threads makes exactly the swaps of the sequential
// one and leaves I and J where it does, on arrays with many equal values.
#include "FuzzCheck.h"
#include "TaggedEntry.h"
#include "platform/Threads.h"
#include "quorle/Partition.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::Workers workers(7);
    FuzzedDataProvider input(data, size);
    // Few distinct values make long runs of entries equal to the pivot.
    const int values = input.ConsumeIntegralInRange(1, 6);
    const unsigned threads = input.ConsumeIntegralInRange(1u, 8u);
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, 4000);
    std::vector<TaggedEntry> entries(length);
    for (std::size_t x = 0; x < length; ++x)
        entries[x] = {std::uint32_t(input.ConsumeIntegralInRange(0, values - 1)), std::uint32_t(x)};
    // A range inside the array, as the quicksort's later levels have.
    const std::ptrdiff_t left = input.ConsumeIntegralInRange<std::ptrdiff_t>(0, length - 1);
    const std::ptrdiff_t right =
        input.ConsumeIntegralInRange<std::ptrdiff_t>(left, std::ptrdiff_t(length) - 1);

    std::vector<TaggedEntry> sequential = entries;
    const quorle::Range expected =
        quorle::PartitionSequentially(sequential.data(), {left, right}, CompareTagged);
    std::vector<std::uint8_t> classes(length);
    const quorle::Range got = quorle::PartitionInParallel(
        entries.data(), {left, right}, CompareTagged, threads, classes.data(), workers);
    FUZZ_CHECK(got == expected);
    for (std::size_t x = 0; x < length; ++x)
        FUZZ_CHECK(entries[x].start == sequential[x].start);
    return 0;
}
