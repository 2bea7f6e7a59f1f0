#include "quorle/LineOrder.h"

#include "platform/Platform.h"
#include "quorle/Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace quorle {
namespace {

// A left range at least this long is worth handing to another thread.
constexpr std::ptrdiff_t kShareRange = 8192;

// One line as the sort sees it: 24 bytes. The sort key of the line is made once;
// its first bytes are kept inline, so that most comparisons look at nothing else.
struct SortEntry {
    std::uint64_t prefix;    // the key's first 8 bytes, big-endian, zero-padded
    const std::uint8_t* key; // the key's bytes after those, kept only when there are any
    std::uint32_t keyLength; // of the whole key
    std::uint32_t line;
};

constexpr std::size_t kPrefixBytes = sizeof(std::uint64_t);
static_assert(sizeof(SortEntry) <= 24, "the sort moves entries; keep them small");

std::uint64_t KeyPrefix(const std::uint8_t* key, std::size_t length) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < kPrefixBytes; ++i)
        prefix = (prefix << 8) | (i < length ? key[i] : 0);
    return prefix;
}

// memcmp order of the whole keys, a proper prefix first.
int CompareEntries(const SortEntry& a, const SortEntry& b) {
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix ? -1 : 1;
    std::uint32_t common = std::min(a.keyLength, b.keyLength);
    if (common > kPrefixBytes)
        if (int order = std::memcmp(a.key, b.key, common - kPrefixBytes); order != 0)
            return order;
    return (a.keyLength > b.keyLength) - (a.keyLength < b.keyLength);
}

// Key bytes in large blocks, so that keys never move once made. Each thread has
// its own, on a cache line of its own.
struct alignas(64) KeyArena {
    static constexpr std::size_t kBlock = 1 << 20;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
    std::uint8_t* free = nullptr;
    std::size_t left = 0;

    const std::uint8_t* Store(const std::uint8_t* bytes, std::size_t size) {
        if (size == 0)
            return nullptr;
        if (size > left) {
            std::size_t blockSize = std::max(kBlock, size);
            blocks.emplace_back(new std::uint8_t[blockSize]);
            free = blocks.back().get();
            left = blockSize;
        }
        std::uint8_t* stored = free;
        std::memcpy(stored, bytes, size);
        free += size;
        left -= size;
        return stored;
    }
};

// Makes the entries of lines [begin, end) with a collation of its own.
void MakeEntries(const LineList& list, std::size_t begin, std::size_t end, SortEntry* entries,
                 KeyArena& arena) {
    platform::SortKeyMaker maker;
    std::vector<std::uint8_t> key;
    for (std::size_t i = begin; i < end; ++i) {
        key.clear();
        maker.AppendKey(LineAt(list, i), key);
        if (key.size() > UINT32_MAX)
            platform::RaiseOutOfMemory();
        SortEntry& entry = entries[i];
        entry.prefix = KeyPrefix(key.data(), key.size());
        entry.key = key.size() > kPrefixBytes
                        ? arena.Store(key.data() + kPrefixBytes, key.size() - kPrefixBytes)
                        : nullptr;
        entry.keyLength = std::uint32_t(key.size());
        entry.line = std::uint32_t(i);
    }
}

using Range = std::pair<std::ptrdiff_t, std::ptrdiff_t>;

// Ranges waiting for a thread, and how many are still unfinished.
struct SharedRanges {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Range> waiting;
    std::size_t unfinished = 0;
};

// The quicksort whose handling of equal lines the output depends on. The pivot
// is followed by its index while the partition moves it. Each left range is set
// aside (offered to other threads when `shared` is given) and the loop goes on
// with the right one. Ranges never overlap, so the order in which they are done,
// and by which thread, does not change the result; keeping them on the heap keeps
// a bad input from exhausting the stack.
void Quicksort(SortEntry* e, Range range, SharedRanges* shared) {
    std::vector<Range> pending{range};
    while (!pending.empty()) {
        auto [left, right] = pending.back();
        pending.pop_back();
        for (;;) {
            std::ptrdiff_t i = left, j = right, p = (left + right) / 2;
            do {
                while (CompareEntries(e[i], e[p]) < 0)
                    ++i;
                while (CompareEntries(e[j], e[p]) > 0)
                    --j;
                if (i <= j) {
                    std::swap(e[i], e[j]);
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (left < j) {
                if (shared != nullptr && j - left >= kShareRange) {
                    std::lock_guard<std::mutex> guard(shared->lock);
                    shared->waiting.emplace_back(left, j);
                    ++shared->unfinished;
                    shared->changed.notify_one();
                } else {
                    pending.emplace_back(left, j);
                }
            }
            left = i;
            if (i >= right)
                break;
        }
    }
}

void SortWorker(SortEntry* entries, SharedRanges& shared) {
    std::unique_lock<std::mutex> guard(shared.lock);
    for (;;) {
        shared.changed.wait(guard,
                            [&] { return !shared.waiting.empty() || shared.unfinished == 0; });
        if (shared.waiting.empty())
            return; // nothing waits and nothing is unfinished: all sorted
        Range range = shared.waiting.back();
        shared.waiting.pop_back();
        guard.unlock();
        Quicksort(entries, range, &shared);
        guard.lock();
        if (--shared.unfinished == 0)
            shared.changed.notify_all();
    }
}

} // namespace

void SortLines(LineList& list) {
    SortLines(list, DefaultThreads(list.lines.size()));
}

void SortLines(LineList& list, unsigned threads) {
    const std::size_t n = list.lines.size();
    if (n < 2)
        return;
    if (n > UINT32_MAX)
        platform::RaiseOutOfMemory();
    threads = std::max(1u, threads);

    std::unique_ptr<SortEntry[]> entries(new SortEntry[n]);
    {
        std::vector<KeyArena> arenas(threads);
        RunOnThreads(threads, [&](unsigned t) {
            MakeEntries(list, n * t / threads, n * (t + 1) / threads, entries.get(), arenas[t]);
        });

        const Range whole{0, std::ptrdiff_t(n) - 1};
        if (threads == 1) {
            Quicksort(entries.get(), whole, nullptr);
        } else {
            SharedRanges shared;
            shared.waiting.push_back(whole);
            shared.unfinished = 1;
            RunOnThreads(threads, [&](unsigned) { SortWorker(entries.get(), shared); });
        }
    }

    // The gather reads all over the list, so it is spread over the threads too.
    std::vector<Line> sorted(n);
    RunOnThreads(threads, [&](unsigned t) {
        for (std::size_t i = n * t / threads, end = n * (t + 1) / threads; i < end; ++i)
            sorted[i] = list.lines[entries[i].line];
    });
    entries.reset();
    list.lines.swap(sorted);
}

void FormatResult(const LineList& list, bool descending, bool dropDuplicates, unsigned threads,
                  const std::function<void(std::string_view)>& write) {
    const std::size_t n = list.lines.size();
    threads = unsigned(std::clamp<std::size_t>(threads, 1, n));
    // Position k of the output is line k of the list, or line n-1-k read backwards.
    auto lineAt = [&](std::size_t k) { return LineAt(list, descending ? n - 1 - k : k); };
    auto written = [&](std::size_t k) {
        return k + 1 == n || !dropDuplicates || !Identical(lineAt(k), lineAt(k + 1));
    };
    std::vector<std::string> blocks(threads);
    RunOnThreads(threads, [&](unsigned t) {
        const std::size_t begin = n * t / threads, end = n * (t + 1) / threads;
        std::string& block = blocks[t];
        block.reserve((list.text.size() / n + 2) * (end - begin) * 9 / 8);
        for (std::size_t k = begin; k < end; ++k) {
            if (!written(k))
                continue;
            block += lineAt(k);
            block += "\r\n";
        }
    });
    for (std::string& block : blocks) {
        write(block);
        std::string().swap(block);
    }
}

} // namespace quorle
