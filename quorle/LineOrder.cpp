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
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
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

void FormatResult(const LineList& list, bool descending, bool dropDuplicates, unsigned threads,
                  const std::function<void(std::string_view)>& write, Workers* workers,
                  std::size_t blockBytes) {
    const std::size_t n = list.lines.size();
    // Position k of the output is line k of the list, or line n-1-k read backwards.
    auto lineAt = [&](std::size_t k) { return LineAt(list, descending ? n - 1 - k : k); };
    auto written = [&](std::size_t k) {
        return k + 1 == n || !dropDuplicates || !Identical(lineAt(k), lineAt(k + 1));
    };
    // Blocks of output positions, of about `blockBytes` each on average.
    const std::size_t blockLines =
        std::clamp<std::size_t>(blockBytes / (list.text.size() / n + 2), 1, n);
    const std::size_t blocks = (n + blockLines - 1) / blockLines;
    auto format = [&](std::size_t b, std::string& out) {
        out.clear();
        for (std::size_t k = b * blockLines, end = std::min(n, k + blockLines); k < end; ++k) {
            if (!written(k))
                continue;
            out += lineAt(k);
            out += platform::kLineEnd;
        }
    };
    const unsigned formatters = unsigned(std::min<std::size_t>(threads, blocks));
    if (formatters <= 1) {
        std::string out;
        for (std::size_t b = 0; b < blocks; ++b) {
            format(b, out);
            write(out);
        }
        return;
    }

    // Formatters take blocks in turn; this thread writes them out in order, and
    // formats the next one itself when no formatter has taken it. A block waits for
    // its slot to be written out first, so at most `slots` blocks are held at once.
    struct Slot {
        std::string text;
        bool ready = false;
    };
    const std::size_t slots = 2 * std::size_t(formatters);
    std::vector<Slot> ring(slots);
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    std::size_t writtenBlocks = 0;
    auto formatter = [&] {
        for (;;) {
            const std::size_t b = next.fetch_add(1);
            if (b >= blocks)
                return;
            Slot& slot = ring[b % slots];
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return writtenBlocks + slots > b; });
            }
            format(b, slot.text);
            {
                std::lock_guard<std::mutex> guard(lock);
                slot.ready = true;
            }
            changed.notify_all();
        }
    };
    auto writer = [&] {
        for (std::size_t b = 0; b < blocks; ++b) {
            Slot& slot = ring[b % slots];
            std::size_t unclaimed = b;
            if (next.compare_exchange_strong(unclaimed, b + 1)) {
                format(b, slot.text);
            } else {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return slot.ready; });
            }
            write(slot.text);
            {
                std::lock_guard<std::mutex> guard(lock);
                slot.ready = false;
                ++writtenBlocks;
            }
            changed.notify_all();
        }
    };
    // The writer is work(0), which runs on this thread: the output is written by
    // the program's own thread alone.
    RunOnThreads(workers, formatters + 1, [&](unsigned t) { t == 0 ? writer() : formatter(); });
}

} // namespace quorle
