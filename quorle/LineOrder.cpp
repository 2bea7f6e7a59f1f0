#include "quorle/LineOrder.h"

#include "platform/Platform.h"
#include "quorle/PackedLines.h"
#include "quorle/Parallel.h"
#include "quorle/PhaseTimes.h"
#include "quorle/Quicksort.h"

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

// Lines are given keys in chunks of this many, which threads take one at a time,
// so that all of them finish together however the work per line varies.
constexpr unsigned kChunkShift = 8;
constexpr std::size_t kChunkLines = std::size_t(1) << kChunkShift;
// Lists of this many lines and more are packed while sorted (SortLines).
constexpr std::size_t kPackedLines = std::size_t(1) << 16;

// One line as the sort sees it: 16 bytes. The sort key of the line is made once;
// its first bytes are kept inline, so that most comparisons look at nothing else.
// The key's length and its later bytes, or where a long key's are, are a record
// among those of its chunk.
struct SortEntry {
    std::uint64_t prefix; // the key's first 8 bytes, big-endian, zero-padded
    std::uint32_t line;
    std::uint32_t record; // where the key's record begins in its chunk's records
};

constexpr std::size_t kPrefixBytes = sizeof(std::uint64_t);
static_assert(sizeof(SortEntry) == 16, "the sort moves entries; keep them small");

// A key longer than this is not copied into its chunk's records: its record points
// to the key, which is kept where it was made. Keys that long are rare and costly to
// copy, and so a chunk's records stay far below what a record's offset can reach.
constexpr std::size_t kLongKey = std::size_t(1) << 16;
constexpr std::size_t kMostLengthBytes = (sizeof(std::size_t) * 8 + 6) / 7;
static_assert(kChunkLines * (kMostLengthBytes + kLongKey) <= UINT32_MAX,
              "a chunk's records must be within reach of SortEntry::record");

// A record: the key's length, seven bits a byte with the high bit on each byte that
// has more after it; then the key's bytes after the prefix, or, for a long key, the
// address of those bytes.
void PutRecord(const std::uint8_t* key, std::size_t length, std::vector<std::uint8_t>& records) {
    std::size_t left = length;
    for (; left >= 0x80; left >>= 7)
        records.push_back(std::uint8_t(left | 0x80));
    records.push_back(std::uint8_t(left));
    if (length > kLongKey) {
        const std::uint8_t* rest = key + kPrefixBytes;
        const auto* address = reinterpret_cast<const std::uint8_t*>(&rest);
        records.insert(records.end(), address, address + sizeof rest);
    } else if (length > kPrefixBytes) {
        records.insert(records.end(), key + kPrefixBytes, key + length);
    }
}

// Reads a record's length and leaves `record` at the key's bytes after the prefix.
std::size_t TakeKey(const std::uint8_t*& record) {
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
        const std::uint8_t byte = *record++;
        length |= std::size_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            break;
    }
    if (length > kLongKey) [[unlikely]] {
        const std::uint8_t* rest;
        std::memcpy(&rest, record, sizeof rest);
        record = rest;
    }
    return length;
}

std::uint64_t KeyPrefix(const std::vector<std::uint8_t>& key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < kPrefixBytes; ++i)
        prefix = (prefix << 8) | (i < key.size() ? key[i] : 0);
    return prefix;
}

// Where each chunk's records are.
struct KeyRecords {
    std::vector<const std::uint8_t*> chunks;

    const std::uint8_t* Of(const SortEntry& entry) const {
        return chunks[entry.line >> kChunkShift] + entry.record;
    }
};

// memcmp order of the whole keys, a proper prefix first.
int CompareEntries(const SortEntry& a, const SortEntry& b, const KeyRecords& records) {
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix ? -1 : 1;
    const std::uint8_t* restA = records.Of(a);
    const std::uint8_t* restB = records.Of(b);
    const std::size_t lengthA = TakeKey(restA), lengthB = TakeKey(restB);
    const std::size_t common = std::min(lengthA, lengthB);
    if (common > kPrefixBytes)
        if (int order = std::memcmp(restA, restB, common - kPrefixBytes); order != 0)
            return order;
    return (lengthA > lengthB) - (lengthA < lengthB);
}

// Record bytes in blocks, so that records never move once stored, and the long keys
// whole, as they were made. Each thread has its own, on a cache line of its own.
// Blocks start small, so that a short run's come from the heap, and double up to a
// megabyte.
struct alignas(64) KeyArena {
    static constexpr std::size_t kFirstBlock = 1 << 16, kLargestBlock = 1 << 20;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
    std::vector<std::vector<std::uint8_t>> longKeys;
    std::uint8_t* free = nullptr;
    std::size_t left = 0, nextBlock = kFirstBlock;

    const std::uint8_t* Store(const std::vector<std::uint8_t>& bytes) {
        if (bytes.size() > left) {
            const std::size_t blockSize = std::max(nextBlock, bytes.size());
            nextBlock = std::min(2 * nextBlock, kLargestBlock);
            blocks.emplace_back(new std::uint8_t[blockSize]);
            free = blocks.back().get();
            left = blockSize;
        }
        std::uint8_t* stored = free;
        std::memcpy(stored, bytes.data(), bytes.size());
        free += bytes.size();
        left -= bytes.size();
        return stored;
    }

    // Takes the key's bytes over, leaving `key` empty; they stay where they are.
    const std::uint8_t* Keep(std::vector<std::uint8_t>& key) {
        longKeys.push_back(std::move(key));
        return longKeys.back().data();
    }
};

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

struct EntryOrder {
    const KeyRecords& records;
    int operator()(const SortEntry& a, const SortEntry& b) const {
        return CompareEntries(a, b, records);
    }
};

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
    // While the keys are made and sorted, the run's largest memory, the lines of a
    // large list are held packed, and put in order from there. Packing them costs
    // more than they take in a short run.
    PackedLines packed;
    const bool packing = n >= kPackedLines;
    if (packing) {
        packed.Pack(list.lines, kChunkShift, copiers, *workers);
        LineVector().swap(list.lines);
        Mark(times, "pack");
    }
    // Written by the threads, share by share: not zeroed first on this one.
    std::vector<std::uint32_t, platform::UninitializedAllocator<std::uint32_t>> order;
    {
        std::unique_ptr<SortEntry[]> entries(new SortEntry[n]);
        {
            KeyRecords records;
            records.chunks.resize((n + kChunkLines - 1) >> kChunkShift);
            std::vector<KeyArena> arenas(threads);
            std::atomic<std::size_t> next{0};
            const platform::SortKeyMaker model; // opened once, copied by each thread
            Mark(times, "model");
            const unsigned keyThreads =
                platform::SortKeyThreads({list.text.data(), list.text.size()}, threads);
            workers->Run(keyThreads, [&](unsigned t) {
                MakeEntries(list, n, packing ? &packed : nullptr, model, entries.get(), records,
                            arenas[t], next);
            });
            Mark(times, "keys");
            Quicksort(entries.get(), n, EntryOrder{records}, threads, *workers, settings, times);
            Mark(times, "sort");
        }
        // The records go before the order is made, so that the two are never held
        // at once: the run's peak is then while the sort holds its keys. Packed
        // lines are read in text order, so their order is where each line goes;
        // otherwise it is the line each place takes.
        order = decltype(order)(n);
        workers->Run(copiers, [&](unsigned t) {
            for (std::size_t i = platform::ShareStart(n, t, copiers),
                             end = platform::ShareStart(n, t + 1, copiers);
                 i < end; ++i)
                if (packing)
                    order[entries[i].line] = std::uint32_t(i);
                else
                    order[i] = entries[i].line;
        });
    }
    // Both reach all over the list, so they are spread over the threads too.
    LineVector sorted(n);
    if (packing) {
        const std::size_t chunks = (n + kChunkLines - 1) >> kChunkShift;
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
            out += "\r\n";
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
