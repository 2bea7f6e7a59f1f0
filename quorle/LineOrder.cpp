// The sort of the lines, step by step: each line's key made, the entries ordered, the
// lines gathered in their order.
#include "quorle/LineOrder.h"

#include "platform/Platform.h"
#include "quorle/PackedLines.h"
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

// Lists of this many lines and more are packed while sorted (SortLines).
constexpr std::size_t kPackedLines = std::size_t(1) << 16;

// Makes the entries and records of the chunks this thread takes from `next`, with
// a copy of `model` of its own. The `n` lines are list.lines, or `packed` a group
// a chunk when given.
void MakeEntries(const LineList& list, std::size_t n, const PackedLines* packed,
                 const platform::SortKeyMaker& model, SortEntry* entries, KeyRecords& records,
                 KeyArena& arena, std::atomic<std::size_t>& next) {
    platform::SortKeyMaker maker(model);
    std::vector<std::uint8_t> key, chunk;
    std::vector<Line> unpacked(packed != nullptr ? kChunkLines : 0);
    for (;;) {
        const std::size_t c = next.fetch_add(1, std::memory_order_relaxed);
        const std::size_t begin = c << kChunkShift;
        if (begin >= n)
            return;
        const Line* lines = unpacked.data();
        if (packed != nullptr)
            packed->UnpackGroup(c, unpacked.data());
        else
            lines = list.lines.data() + begin;
        chunk.clear();
        for (std::size_t i = begin, end = std::min(n, begin + kChunkLines); i < end; ++i) {
            key.clear();
            maker.AppendKey(TextOf(list, lines[i - begin]), key);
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
    const std::size_t chunks = (n + kChunkLines - 1) >> kChunkShift;
    // While the keys are made and sorted, the run's largest memory, the lines of a
    // large list are held packed, and put in order from there. Packing them costs
    // more than they take in a short run.
    PackedLines packed;
    const bool packing = n >= kPackedLines;
    if (packing) {
        packed.Pack(list.lines, kChunkShift, copiers, *workers);
        Mark(times, "pack");
    }
    // Written by the threads, share by share: not zeroed first on this one.
    std::vector<std::uint32_t, platform::UninitializedAllocator<std::uint32_t>> order;
    LineVector sorted;
    {
        std::vector<SortEntry, platform::UninitializedAllocator<SortEntry>> entries(n);
        // Each large array takes over the pages of the one it follows, which the
        // system would otherwise give back only to find and zero fresh ones.
        if (packing) {
            platform::PassLargeArrayMemory(list.lines.data(), n * sizeof(Line), entries.data(),
                                           n * sizeof(SortEntry));
            LineVector().swap(list.lines);
        }
        // The key threads take chunks of a page each, so they would all start on
        // every region of the array at once.
        platform::TouchLargeArray(entries.data(), n * sizeof(SortEntry), *workers);
        {
            KeyRecords records;
            records.chunks.resize(chunks);
            std::vector<KeyArena> arenas(threads);
            std::atomic<std::size_t> next{0};
            // Copied by each thread; what stands behind it is opened at most once.
            const platform::SortKeyMaker model;
            Mark(times, "model");
            const unsigned keyThreads =
                platform::SortKeyThreads({list.text.data(), list.text.size()}, threads);
            workers->Run(keyThreads, [&](unsigned t) {
                MakeEntries(list, n, packing ? &packed : nullptr, model, entries.data(), records,
                            arenas[t], next);
            });
            Mark(times, "keys");
            Quicksort(entries.data(), n, EntryOrder{records}, threads, *workers, settings, times);
            Mark(times, "sort");
        }
        // The records go before the order is made, so that the two are never held
        // at once: the run's peak is then while the sort holds its keys. Packed
        // lines are read in text order, so their order is where each line goes;
        // otherwise it is the line each place takes.
        order = decltype(order)(n);
        if (packing)
            platform::TouchLargeArray(order.data(), n * sizeof order[0], *workers);
        workers->Run(copiers, [&](unsigned t) {
            for (std::size_t i = platform::ShareStart(n, t, copiers),
                             end = platform::ShareStart(n, t + 1, copiers);
                 i < end; ++i)
                if (packing)
                    order[entries[i].line] = std::uint32_t(i);
                else
                    order[i] = entries[i].line;
        });
        if (packing) {
            sorted = LineVector(n);
            platform::PassLargeArrayMemory(entries.data(), n * sizeof(SortEntry), sorted.data(),
                                           n * sizeof(Line));
        }
    }
    // Both reach all over the list, so they are spread over the threads too.
    if (packing) {
        platform::TouchLargeArray(sorted.data(), n * sizeof(Line), *workers);
        workers->Run(copiers, [&](unsigned t) {
            std::vector<Line> lines(kChunkLines);
            for (std::size_t c = platform::ShareStart(chunks, t, copiers),
                             last = platform::ShareStart(chunks, t + 1, copiers);
                 c < last; ++c) {
                packed.UnpackGroup(c, lines.data());
                for (std::size_t i = c << kChunkShift, end = std::min(n, i + kChunkLines); i < end;
                     ++i)
                    sorted[order[i]] = lines[i - (c << kChunkShift)];
            }
        });
        packed = PackedLines();
    } else {
        // Made only now, where the entries' memory may serve it.
        sorted = LineVector(n);
        workers->Run(copiers, [&](unsigned t) {
            for (std::size_t i = platform::ShareStart(n, t, copiers),
                             end = platform::ShareStart(n, t + 1, copiers);
                 i < end; ++i)
                sorted[i] = list.lines[order[i]];
        });
    }
    decltype(order)().swap(order);
    list.lines.swap(sorted);
    Mark(times, "gather");
}

} // namespace quorle
