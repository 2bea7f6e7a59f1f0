// The keys' ranks, which stand for the keys in the quicksort: an order of the
// entries by key, made by a radix sort of their prefixes, that numbers each key by
// where it first stands in it.
//
// The quicksort compares a line with the same lines over and over, and lines with
// equal keys in full each time. Ranked once, each key in its comparisons is one
// number, which compares with another exactly as the keys do: so the quicksort
// makes the same swaps, and the key records can go before it runs.
#pragma once

#include "platform/Threads.h"
#include "quorle/SortKeys.h"
#include "quorle/TaskQueue.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorle::sort_keys {

// An entry once its key is ranked: half the size of one that holds its key.
struct RankedEntry {
    std::uint32_t rank;
    std::uint32_t line;
};

// The comparison the quicksort is given for ranked entries: the sign is that of
// CompareEntries on the entries they were made from.
struct RankOrder {
    int operator()(const RankedEntry& a, const RankedEntry& b) const {
        return (a.rank > b.rank) - (a.rank < b.rank);
    }
};

namespace ranking {

// Entries, from e[begin], whose keys agree in all bytes before `depth` and in the
// bytes of the next eight above the one at `shift` (bits). While a bucket is sorted,
// its entries' `prefix` holds their key's eight bytes from `depth`, zero-padded; a
// shift below 0 means those are equal too.
struct Bucket {
    std::size_t begin, size;
    int shift;
    std::size_t depth;
};

// Buckets this short are sorted by comparison.
inline constexpr std::size_t kShortBucket = 64;
// Buckets this long are offered to the other threads.
inline constexpr std::size_t kOfferedBucket = std::size_t(1) << 12;

// The spans the threads sort apart (RankBySpans), the prefixes sampled for each
// bound, and how many times its share of the whole one may hold before the spans
// are given up.
inline constexpr std::size_t kSpans = 256, kSampledPerSpan = 8, kSpanExcess = 8;
// How many entries ahead the records are fetched.
inline constexpr std::size_t kAhead = 16;

inline unsigned ByteAt(const SortEntry& entry, int shift) {
    return unsigned(entry.prefix >> shift) & 0xff;
}

struct Ranking {
    SortEntry* e;
    const KeyRecords& records;
    TaskQueue<Bucket>* queue; // none: all on this thread
};

// Gives the entries of one key, e[begin, begin + size), their rank: where the
// first of them stands in the order. Their records are read no more.
inline void Number(const Ranking& r, std::size_t begin, std::size_t size) {
    for (std::size_t x = begin; x < begin + size; ++x)
        r.e[x].record = std::uint32_t(begin);
}

// Numbers a bucket whose entries agree in all bytes before `depth` + 8, looking at
// their keys' later bytes. The keys that end within those bytes come first, those
// with more bytes being the longer, each of them the shorter with zeros after: they
// are told apart by their lengths, which their `prefix` holds for the while. The
// others go on as a bucket of the next eight bytes, returned.
inline Bucket Descend(const Ranking& r, Bucket b) {
    const std::size_t depth = b.depth + kPrefixBytes;
    SortEntry* e = r.e + b.begin;
    std::size_t ended = 0;
    for (std::size_t x = 0; x < b.size; ++x) {
        // The records are all over memory: each is asked for well before it is read.
        if (x + kAhead < b.size)
            __builtin_prefetch(r.records.Of(e[x + kAhead]));
        const std::uint8_t* rest = r.records.Of(e[x]);
        const std::size_t length = TakeKey(rest);
        std::uint64_t word = 0;
        if (length > depth) {
            // The record's bytes start after the first kPrefixBytes of the key.
            for (std::size_t i = depth; i < depth + kPrefixBytes; ++i)
                word = (word << 8) | (i < length ? rest[i - kPrefixBytes] : 0);
        } else {
            word = length;
        }
        e[x].prefix = word;
        if (length <= depth)
            std::swap(e[x], e[ended++]);
    }
    std::sort(e, e + ended,
              [](const SortEntry& x, const SortEntry& y) { return x.prefix < y.prefix; });
    for (std::size_t first = 0, last; first < ended; first = last) {
        for (last = first + 1; last < ended && e[last].prefix == e[first].prefix; ++last) {
        }
        Number(r, b.begin + first, last - first);
    }
    return Bucket{b.begin + ended, b.size - ended, 56, depth};
}

// Sorts a bucket by key and numbers its entries: by the bytes of the prefix one at a
// time, each part of one byte on by the next, short parts by comparing the prefix;
// where the prefixes agree, on by the next eight bytes of the keys. The largest part
// goes on here and the others are done first, offered to other threads when long,
// so that no more than log2 of the entries are ever waiting here.
inline void SortBucket(const Ranking& r, Bucket b) {
    for (;;) {
        if (b.size == 0)
            return;
        if (b.size == 1)
            return Number(r, b.begin, 1);
        if (b.shift < 0) {
            b = Descend(r, b);
            continue;
        }
        SortEntry* e = r.e + b.begin;
        Bucket largest{0, 0, -1, b.depth};
        const auto take = [&](Bucket part) {
            if (part.size > largest.size)
                std::swap(part, largest);
            if (part.size == 0)
                return;
            if (r.queue != nullptr && part.size >= kOfferedBucket)
                Offer(*r.queue, part);
            else
                SortBucket(r, part);
        };
        if (b.size <= kShortBucket) {
            std::sort(e, e + b.size,
                      [](const SortEntry& x, const SortEntry& y) { return x.prefix < y.prefix; });
            for (std::size_t first = 0, last; first < b.size; first = last) {
                for (last = first + 1; last < b.size && e[last].prefix == e[first].prefix; ++last) {
                }
                take(Bucket{b.begin + first, last - first, -1, b.depth});
            }
            b = largest;
            continue;
        }
        std::size_t counts[256] = {};
        for (std::size_t x = 0; x < b.size; ++x)
            ++counts[ByteAt(e[x], b.shift)];
        if (counts[ByteAt(e[0], b.shift)] == b.size) {
            b.shift -= 8; // one byte in all: on to the next
            continue;
        }
        // Each entry moved straight to the next free place of its part.
        std::size_t next[256], ends[256];
        for (std::size_t v = 0, at = 0; v < 256; ++v) {
            next[v] = at;
            at += counts[v];
            ends[v] = at;
        }
        for (unsigned v = 0; v < 256; ++v) {
            while (next[v] < ends[v]) {
                SortEntry entry = e[next[v]];
                for (unsigned to = ByteAt(entry, b.shift); to != v; to = ByteAt(entry, b.shift))
                    std::swap(entry, e[next[to]++]);
                e[next[v]++] = entry;
            }
        }
        for (std::size_t v = 0, at = 0; v < 256; at += counts[v], ++v)
            take(Bucket{b.begin + at, counts[v], b.shift - 8, b.depth});
        b = largest;
    }
}

// Where the whole is cut into spans of prefixes for the threads: bounds taken from a
// sample of the prefixes, each span those below its bound and not below the last,
// so that entries of one prefix are in one span.
struct Spans {
    // kSpans - 1 of them, rising, the last ones as high as can be when the sample
    // has fewer values.
    std::uint64_t bounds[kSpans - 1];

    // How many bounds are not above the entry's prefix, by halves without branches.
    unsigned Of(const SortEntry& entry) const {
        unsigned span = 0;
        for (unsigned half = kSpans / 2; half > 0; half /= 2)
            span += unsigned(bounds[span + half - 1] <= entry.prefix) * half;
        return span;
    }
};

inline Spans SpansOf(const SortEntry* e, std::size_t n) {
    std::vector<std::uint64_t> sample(kSpans * kSampledPerSpan);
    for (std::size_t x = 0; x < sample.size(); ++x)
        sample[x] = e[platform::ShareStart(n, unsigned(x), unsigned(sample.size()))].prefix;
    std::sort(sample.begin(), sample.end());
    Spans spans;
    std::size_t count = 0;
    for (std::size_t x = kSampledPerSpan; x < sample.size(); x += kSampledPerSpan)
        if (count == 0 || spans.bounds[count - 1] < sample[x])
            spans.bounds[count++] = sample[x];
    std::fill(spans.bounds + count, std::end(spans.bounds), UINT64_MAX);
    return spans;
}

// Ranks the entries' keys span by span, each span gathered by one thread from the
// threads' shares, each of which it has put in order of span first, and sorted
// apart from the rest. Returns false, having done nothing, when one span would hold
// too many entries to be gathered (many of one prefix).
inline bool RankBySpans(SortEntry* e, std::size_t n, const KeyRecords& records, unsigned threads,
                        platform::Workers& workers, std::uint32_t* ranks) {
    const Spans spans = SpansOf(e, n);
    const unsigned count = unsigned(kSpans);
    // counts[t * count + s]: entries of span s in share t.
    std::vector<std::size_t> counts(std::size_t(threads) * count);
    workers.Run(threads, [&](unsigned t) {
        std::size_t* mine = counts.data() + std::size_t(t) * count;
        for (std::size_t x = platform::ShareStart(n, t, threads),
                         end = platform::ShareStart(n, t + 1, threads);
             x < end; ++x)
            ++mine[spans.Of(e[x])];
    });
    std::vector<std::size_t> spanStart(count + 1);
    for (unsigned s = 0; s < count; ++s) {
        std::size_t size = 0;
        for (unsigned t = 0; t < threads; ++t)
            size += counts[std::size_t(t) * count + s];
        spanStart[s + 1] = spanStart[s] + size;
        if (size > std::max(n / kSpans * kSpanExcess, kOfferedBucket))
            return false;
    }
    // Each share in order of span, in place, as SortBucket does by a byte.
    workers.Run(threads, [&](unsigned t) {
        SortEntry* share = e + platform::ShareStart(n, t, threads);
        const std::size_t* mine = counts.data() + std::size_t(t) * count;
        std::vector<std::size_t> next(count), ends(count);
        for (std::size_t s = 0, at = 0; s < count; ++s) {
            next[s] = at;
            at += mine[s];
            ends[s] = at;
        }
        for (unsigned s = 0; s < count; ++s) {
            while (next[s] < ends[s]) {
                SortEntry entry = share[next[s]];
                for (unsigned to = spans.Of(entry); to != s; to = spans.Of(entry))
                    std::swap(entry, share[next[to]++]);
                share[next[s]++] = entry;
            }
        }
    });
    // The longest spans first, so that the threads end together.
    std::vector<unsigned> order(count);
    for (unsigned s = 0; s < count; ++s)
        order[s] = s;
    std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        return spanStart[a + 1] - spanStart[a] > spanStart[b + 1] - spanStart[b];
    });
    std::atomic<unsigned> taken{0};
    workers.Run(threads, [&](unsigned) {
        std::vector<SortEntry> gathered;
        for (unsigned k; (k = taken.fetch_add(1, std::memory_order_relaxed)) < count;) {
            const unsigned s = order[k];
            gathered.clear();
            for (unsigned t = 0; t < threads; ++t) {
                const SortEntry* share = e + platform::ShareStart(n, t, threads);
                std::size_t from = 0;
                for (unsigned before = 0; before < s; ++before)
                    from += counts[std::size_t(t) * count + before];
                gathered.insert(gathered.end(), share + from,
                                share + from + counts[std::size_t(t) * count + s]);
            }
            if (gathered.empty())
                continue;
            SortBucket(Ranking{gathered.data(), records, nullptr},
                       Bucket{0, gathered.size(), 56, 0});
            for (const SortEntry& entry : gathered)
                ranks[entry.line] = std::uint32_t(spanStart[s] + entry.record);
        }
    });
    return true;
}

} // namespace ranking

// Puts in ranks[line] the rank of each entry's key: where the first line of that
// key stands in the order of keys, so that the ranks of two lines compare as their
// keys do. Leaves e[0, n) in no useful order, on `threads` threads of `workers`.
inline void RankKeys(SortEntry* e, std::size_t n, const KeyRecords& records, unsigned threads,
                     platform::Workers& workers, std::uint32_t* ranks) {
    using namespace ranking;
    if (threads == 1) {
        SortBucket(Ranking{e, records, nullptr}, Bucket{0, n, 56, 0});
    } else if (RankBySpans(e, n, records, threads, workers, ranks)) {
        return;
    } else {
        // Sorted in place: the first buckets come from one thread's pass over all.
        TaskQueue<Bucket> queue;
        const Ranking r{e, records, &queue};
        queue.waiting.push_back(Bucket{0, n, 56, 0});
        Serve(queue, threads, workers, [&](const Bucket& b) { SortBucket(r, b); });
    }
    workers.Run(threads, [&](unsigned t) {
        for (std::size_t x = platform::ShareStart(n, t, threads),
                         end = platform::ShareStart(n, t + 1, threads);
             x < end; ++x)
            ranks[e[x].line] = e[x].record;
    });
}

} // namespace quorle::sort_keys
