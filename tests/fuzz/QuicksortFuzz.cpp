// The quicksort, alone and guarded, leaves every entry where the quicksort with the
// plain partition does, on any number of threads and with any thresholds for its
// parallel steps and its guard: on arrangements that make every partition split off
// one entry, with ties or without, and on arbitrary ones.
#include "FuzzCheck.h"
#include "TaggedEntry.h"
#include "platform/Threads.h"
#include "quorle/Quicksort.h"
#include "tests/support/DegenerateOrder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

// The quicksort alone, range by range, with the plain partition the faster one is
// held to.
static void SortPlainly(std::vector<TaggedEntry>& e) {
    std::vector<quorle::Range> pending{{0, std::ptrdiff_t(e.size()) - 1}};
    while (!pending.empty()) {
        const quorle::Range range = pending.back();
        pending.pop_back();
        if (range.first >= range.second)
            continue;
        const auto [i, j] = quorle::PartitionSequentially(e.data(), range, CompareTagged);
        pending.push_back({range.first, j});
        pending.push_back({i, range.second});
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::Workers workers(7);
    FuzzedDataProvider input(data, size);
    const std::size_t n = input.ConsumeIntegralInRange<std::size_t>(2, 2000);
    const unsigned threads = input.ConsumeIntegralInRange(1u, 8u);
    quorle::QuicksortSettings settings;
    settings.shareRange = input.ConsumeIntegralInRange<std::ptrdiff_t>(1, 512);
    settings.partitionShare = input.ConsumeIntegralInRange<std::size_t>(16, 512);
    settings.guard.leastGuarded = input.ConsumeIntegralInRange<std::size_t>(2, 128);

    std::vector<std::uint32_t> values(n);
    if (input.ConsumeBool()) {
        // Degenerate: each level's pivot the largest or the smallest as the input
        // says, with the ties that keep it so in the first levels; then a run of
        // values merged into ties that change the partitions.
        const std::vector<std::uint8_t> choices = input.ConsumeBytes<std::uint8_t>(64);
        const bool fill = input.ConsumeBool();
        const std::size_t tiedLevels = input.ConsumeIntegralInRange<std::size_t>(0, n);
        values = quorle_test::DegenerateOrder(
            n,
            [&](std::size_t level) {
                const std::size_t bit = level % (8 * choices.size() + 1);
                return bit < 8 * choices.size() ? (choices[bit / 8] >> (bit % 8) & 1) != 0 : fill;
            },
            tiedLevels);
        const unsigned shift = input.ConsumeIntegralInRange(0u, 4u);
        const std::uint32_t tiedFrom = input.ConsumeIntegral<std::uint32_t>() % std::uint32_t(n);
        const std::uint32_t tiedTo = tiedFrom + input.ConsumeIntegralInRange<std::uint32_t>(0, 64);
        for (std::uint32_t& value : values)
            if (value >= tiedFrom && value <= tiedTo)
                value >>= shift;
    } else {
        // Arbitrary, from few distinct values to many.
        const std::uint32_t most = input.ConsumeIntegral<std::uint32_t>();
        for (std::uint32_t& value : values)
            value = input.ConsumeIntegralInRange<std::uint32_t>(0, most);
    }

    std::vector<TaggedEntry> plain(n), alone(n), guarded(n);
    for (std::size_t x = 0; x < n; ++x)
        plain[x] = alone[x] = guarded[x] = {values[x], std::uint32_t(x)};
    SortPlainly(plain);
    quorle::QuicksortSettings unguarded;
    unguarded.guard.guarded = false;
    quorle::Quicksort(alone.data(), n, CompareTagged, 1, workers, unguarded);
    quorle::Quicksort(guarded.data(), n, CompareTagged, threads, workers, settings);
    for (std::size_t x = 0; x < n; ++x) {
        FUZZ_CHECK(alone[x].start == plain[x].start);
        FUZZ_CHECK(guarded[x].start == plain[x].start);
    }
    for (std::size_t x = 1; x < n; ++x)
        FUZZ_CHECK(plain[x - 1].value <= plain[x].value);
    return 0;
}
