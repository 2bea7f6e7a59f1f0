// The sort of the lines, step by step: each line's key made, the entries ordered, the
// lines gathered in their order.
#include "quorle/LineOrder.h"

#include "platform/Platform.h"
#include "quorle/Parallel.h"
#include "quorle/PhaseTimes.h"
#include "quorle/Quicksort.h"
#include "quorle/SortKeys.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace quorle {
namespace {

using namespace sort_keys;

// Makes the entries and records of the chunks this thread takes from `next`, with
// a copy of `model` of its own.
void MakeEntries(const LineList& list, const platform::SortKeyMaker& model, SortEntry* entries,
                 KeyRecords& records, KeyArena& arena, std::atomic<std::size_t>& next) {
    const std::size_t n = list.lines.size();
    platform::SortKeyMaker maker(model);
    std::vector<std::uint8_t> key, chunk;
    for (;;) {
        const std::size_t c = next.fetch_add(1, std::memory_order_relaxed);
        const std::size_t begin = c << kChunkShift;
        if (begin >= n)
            return;
        chunk.clear();
        for (std::size_t i = begin, end = std::min(n, begin + kChunkLines); i < end; ++i) {
            key.clear();
            maker.AppendKey(LineAt(list, i), key);
            entries[i] = SortEntry{KeyPrefix(key), std::uint32_t(i), std::uint32_t(chunk.size())};
            const std::size_t length = key.size();
            PutRecord(length > kLongKey ? arena.Keep(key) : key.data(), length, chunk);
        }
        records.chunks[c] = arena.Store(chunk);
    }
}

} // namespace

void SortLines(LineList& list) {
    SortLines(list, DefaultThreads(list.lines.size()));
}

void SortLines(LineList& list, unsigned threads, Workers* workers, PhaseTimes* times,
               const QuicksortSettings& settings) {
    const std::size_t n = list.lines.size();
    if (n < 2)
        return;
    if (n > UINT32_MAX)
        platform::RaiseOutOfMemory();
    threads = std::max(1u, threads);
    if (workers == nullptr) {
        Workers own(threads - 1);
        SortLines(list, threads, &own, times, settings);
        return;
    }

    // Copying a line costs a few nanoseconds: the copies are shared out only when
    // each thread gets many.
    const unsigned copiers = std::min(threads, ThreadsFor(n, 1 << 16));
    // Written by the threads, share by share: not zeroed first on this one.
    std::vector<std::uint32_t, platform::UninitializedAllocator<std::uint32_t>> order(n);
    {
        std::unique_ptr<SortEntry[]> entries(new SortEntry[n]);
        KeyRecords records;
        records.chunks.resize((n + kChunkLines - 1) >> kChunkShift);
        std::vector<KeyArena> arenas(threads);
        std::atomic<std::size_t> next{0};
        const platform::SortKeyMaker model; // opened once, copied by each thread
        Mark(times, "model");
        const unsigned keyThreads =
            platform::SortKeyThreads({list.text.data(), list.text.size()}, threads);
        workers->Run(keyThreads, [&](unsigned t) {
            MakeEntries(list, model, entries.get(), records, arenas[t], next);
        });
        Mark(times, "keys");
        Quicksort(entries.get(), n, EntryOrder{records}, threads, *workers, settings, times);
        Mark(times, "sort");
        workers->Run(copiers, [&](unsigned t) {
            for (std::size_t i = platform::ShareStart(n, t, copiers),
                             end = platform::ShareStart(n, t + 1, copiers);
                 i < end; ++i)
                order[i] = entries[i].line;
        });
    }
    // The gather reads all over the list, so it is spread over the threads too.
    LineVector sorted(n);
    workers->Run(copiers, [&](unsigned t) {
        for (std::size_t i = platform::ShareStart(n, t, copiers),
                         end = platform::ShareStart(n, t + 1, copiers);
             i < end; ++i)
            sorted[i] = list.lines[order[i]];
    });
    decltype(order)().swap(order);
    list.lines.swap(sorted);
    Mark(times, "gather");
}

} // namespace quorle
