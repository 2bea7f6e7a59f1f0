// The quicksort's partition of a range, done by one thread, or by several and for
// several ranges at once: the order of equal lines in the output depends on
// exactly which swaps it makes, so every way makes the same ones.
#pragma once

#include "platform/Threads.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorle {

using Range = std::pair<std::ptrdiff_t, std::ptrdiff_t>;

// Partitions e[left..right] around the entry in the middle and returns where I and
// J end. The pivot is followed by its index P while the partition moves it, and
// every comparison reads the entry that stands at P at that moment. `compare` gives
// <0, 0 or >0. The quicksort makes these swaps faster with PartitionInBlocks; this
// plain loop is what that one is checked against.
template <typename T, typename Compare>
Range PartitionSequentially(T* e, Range range, Compare&& compare) {
    std::ptrdiff_t i = range.first, j = range.second, p = (range.first + range.second) / 2;
    do {
        while (compare(e[i], e[p]) < 0)
            ++i;
        while (compare(e[j], e[p]) > 0)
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
    return {i, j};
}

namespace partition {

// The loop of PartitionSequentially from I and J where an earlier step left them,
// comparing with a copy of the pivot: while P follows the pivot, the entry at P is
// always equal to it.
template <typename T, typename Compare>
Range FinishSequentially(T* e, std::ptrdiff_t i, std::ptrdiff_t j, const T& pivot,
                         Compare& compare) {
    do {
        while (compare(e[i], pivot) < 0)
            ++i;
        while (compare(e[j], pivot) > 0)
            --j;
        if (i <= j) {
            std::swap(e[i], e[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    return {i, j};
}

} // namespace partition

// The entries a block of PartitionInBlocks holds; offsets in a block fit a byte.
inline constexpr std::ptrdiff_t kPartitionBlock = 128;

// The same partition as PartitionSequentially, and the same swaps, with fewer
// mispredicted branches. The scans stop at the up stops and down stops described
// at ParallelPartition, and the k-th swap exchanges the k-th up stop with the k-th
// down stop. While the entries not yet looked at, e[i..j], hold two blocks, a block
// at each end is classified without a branch, the offsets of its stops gathered in
// order; then the stops of the two blocks are swapped in pairs, each up stop before
// each down stop. A block whose stops are all swapped is done; one with stops left
// waits for the next block from the other end. When the ends come closer, I and J
// go to the first stops left (any entries before them are past the scans) and the
// plain loop makes the last swaps and finds where I and J end.
template <typename T, typename Compare>
Range PartitionInBlocks(T* e, Range range, Compare&& compare) {
    constexpr std::ptrdiff_t kBlock = kPartitionBlock;
    std::ptrdiff_t i = range.first, j = range.second;
    const T pivot = e[(i + j) / 2];
    std::uint8_t ups[kBlock], downs[kBlock];
    std::ptrdiff_t upCount = 0, downCount = 0, upFirst = 0, downFirst = 0;
    while (j - i + 1 >= 2 * kBlock) {
        if (upCount == 0) {
            upFirst = 0;
            for (std::ptrdiff_t x = 0; x < kBlock; ++x) {
                ups[upCount] = std::uint8_t(x);
                upCount += compare(e[i + x], pivot) >= 0;
            }
        }
        if (downCount == 0) {
            downFirst = 0;
            for (std::ptrdiff_t x = 0; x < kBlock; ++x) {
                downs[downCount] = std::uint8_t(x);
                downCount += compare(e[j - x], pivot) <= 0;
            }
        }
        const std::ptrdiff_t swaps = std::min(upCount, downCount);
        for (std::ptrdiff_t k = 0; k < swaps; ++k)
            std::swap(e[i + ups[upFirst + k]], e[j - downs[downFirst + k]]);
        upFirst += swaps;
        downFirst += swaps;
        upCount -= swaps;
        downCount -= swaps;
        if (upCount == 0)
            i += kBlock;
        if (downCount == 0)
            j -= kBlock;
    }
    if (upCount > 0)
        i += ups[upFirst];
    if (downCount > 0)
        j -= downs[downFirst];
    return partition::FinishSequentially(e, i, j, pivot, compare);
}

// The partition of one range by several threads, with exactly the swaps the
// sequential partition makes and the same I and J at its end, in three steps:
// Classify on every share, on any threads; CountSwaps, once all are classified;
// Swap on every share, on any threads.
//
// The pivot's value never changes while the partition runs, since P follows it.
// The scan up from the left stops at the entries not below the pivot (its "up
// stops"), the scan down from the right at those not above it ("down stops"),
// each among entries that no swap has touched yet. So the k-th swap exchanges the
// k-th up stop from the left with the k-th down stop from the right, as long as the
// first lies at or before the second; the number of swaps K is the largest k for
// which it does, which is the largest min(G(x), D(x)) over positions x, with G(x)
// the up stops at or before x and D(x) the down stops at or after it. Each entry is
// compared with the pivot once, by the thread whose share holds it; the swaps are
// then found from those results alone and made in parallel, since no two share an
// entry.
template <typename T, typename Compare> class ParallelPartition {
  public:
    // Cut into shares for `threads` threads; `classes` has room for a byte per entry
    // of the range.
    ParallelPartition(T* entries, Range range, unsigned threads, std::uint8_t* classes)
        : e(entries + range.first), base(range.first),
          size(std::size_t(range.second - range.first + 1)), shares(kSharesPerThread * threads),
          classes(classes), pivot(entries[(range.first + range.second) / 2]), upBefore(shares + 1),
          downFrom(shares + 1) {}

    unsigned Shares() const { return shares; }

    // Compares each entry of share s with the pivot. Until CountSwaps, upBefore[s + 1]
    // and downFrom[s] hold the share's own counts.
    void Classify(unsigned s, Compare& compare) {
        std::size_t up = 0, down = 0;
        for (std::size_t x = Bound(s); x < Bound(s + 1); ++x) {
            const int order = compare(e[x], pivot);
            classes[x] = std::uint8_t((order >= 0 ? kUpStop : 0) | (order <= 0 ? kDownStop : 0));
            up += order >= 0;
            down += order <= 0;
        }
        upBefore[s + 1] = up;
        downFrom[s] = down;
    }

    // Only a share whose bound could beat the best found so far is scanned: G and D
    // move by one at a time, so that is seldom more than the share where they cross.
    void CountSwaps() {
        for (unsigned s = 0; s < shares; ++s)
            upBefore[s + 1] += upBefore[s];
        for (unsigned s = shares; s-- > 0;)
            downFrom[s] += downFrom[s + 1];
        std::vector<unsigned> order(shares);
        for (unsigned s = 0; s < shares; ++s)
            order[s] = s;
        auto bound = [&](unsigned s) { return std::min(upBefore[s + 1], downFrom[s]); };
        std::sort(order.begin(), order.end(),
                  [&](unsigned a, unsigned b) { return bound(a) > bound(b); });
        swaps = 0;
        for (unsigned s : order) {
            if (bound(s) <= swaps)
                break;
            std::size_t up = upBefore[s], down = downFrom[s];
            for (std::size_t x = Bound(s); x < Bound(s + 1); ++x) {
                up += classes[x] & kUpStop;
                swaps = std::max(swaps, std::min(up, down));
                down -= (classes[x] & kDownStop) >> 1;
            }
        }
    }

    // The swaps whose up stop lies in share s.
    void Swap(unsigned s) {
        std::size_t k = upBefore[s];
        const std::size_t last = std::min(upBefore[s + 1], swaps);
        if (k >= last)
            return;
        std::size_t down = DownStop(k + 1);
        for (std::size_t x = Bound(s);; ++x) {
            if (!(classes[x] & kUpStop))
                continue;
            std::swap(e[x], e[down]);
            if (++k == last)
                return;
            do
                --down;
            while (!(classes[down] & kDownStop));
        }
    }

    // I and J as the sequential partition leaves them.
    Range Ends() const {
        if (swaps == 0)
            return At(UpStop(1), DownStop(1));
        const std::size_t up = UpStop(swaps), down = DownStop(swaps);
        if (down - up <= 1) // the last swap left I past J
            return At(up + 1, down - 1);
        // One more round of scans, over untouched entries, stops without a swap: the
        // up scan at the next up stop or at the last down stop, which now holds an
        // entry not below the pivot; the down scan alike.
        const std::size_t i = swaps < upBefore[shares] ? std::min(UpStop(swaps + 1), down) : down;
        const std::size_t j = swaps < downFrom[0] ? std::max(DownStop(swaps + 1), up) : up;
        return At(i, j);
    }

  private:
    static constexpr std::uint8_t kUpStop = 1, kDownStop = 2;
    // More shares than threads, so that a thread the system holds up is made up for.
    static constexpr unsigned kSharesPerThread = 4;

    std::size_t Bound(unsigned s) const { return size * s / shares; }
    Range At(std::size_t i, std::size_t j) const {
        return {base + std::ptrdiff_t(i), base + std::ptrdiff_t(j)};
    }

    // The position of the k-th up stop from the left (k from 1).
    std::size_t UpStop(std::size_t k) const {
        unsigned s =
            unsigned(std::upper_bound(upBefore.begin(), upBefore.end(), k - 1) - upBefore.begin()) -
            1;
        std::size_t seen = upBefore[s];
        for (std::size_t x = Bound(s);; ++x)
            if ((classes[x] & kUpStop) && ++seen == k)
                return x;
    }

    // The position of the k-th down stop from the right (k from 1).
    std::size_t DownStop(std::size_t k) const {
        unsigned s = shares - 1;
        while (downFrom[s] < k)
            --s;
        std::size_t seen = downFrom[s + 1];
        for (std::size_t x = Bound(s + 1);; --x)
            if ((classes[x - 1] & kDownStop) && ++seen == k)
                return x - 1;
    }

    T* const e;
    const std::ptrdiff_t base;
    const std::size_t size;
    const unsigned shares;
    std::uint8_t* const classes; // what the pivot comparison gave each entry
    const T pivot;
    std::vector<std::size_t> upBefore; // up stops in the shares before share s
    std::vector<std::size_t> downFrom; // down stops in share s and those after it
    std::size_t swaps = 0;
};

// Partitions each of `ranges`, no two of which share an entry, as
// PartitionSequentially would, range r cut into shares for threads[r] threads.
// The shares of all the ranges are spread over the workers together, in the same
// two parallel steps, so that small ranges do not each wait for their own.
// `classes` has room for a byte per entry of all the ranges. Returns each range's
// I and J.
template <typename T, typename Compare>
std::vector<Range> PartitionEachInParallel(T* e, const std::vector<Range>& ranges,
                                           const std::vector<unsigned>& threads, Compare compare,
                                           std::uint8_t* classes, platform::Workers& workers) {
    std::vector<ParallelPartition<T, Compare>> parts;
    parts.reserve(ranges.size());
    std::vector<unsigned> firstShare{0};
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        parts.emplace_back(e, ranges[r], threads[r], classes);
        classes += ranges[r].second - ranges[r].first + 1;
        firstShare.push_back(firstShare.back() + parts.back().Shares());
    }
    auto onEveryShare = [&](auto&& step) {
        workers.Run(firstShare.back(), [&](unsigned g) {
            const std::size_t r =
                std::size_t(std::upper_bound(firstShare.begin(), firstShare.end(), g) -
                            firstShare.begin()) -
                1;
            step(parts[r], g - firstShare[r]);
        });
    };
    onEveryShare(
        [&](ParallelPartition<T, Compare>& part, unsigned s) { part.Classify(s, compare); });
    for (ParallelPartition<T, Compare>& part : parts)
        part.CountSwaps();
    onEveryShare([](ParallelPartition<T, Compare>& part, unsigned s) { part.Swap(s); });
    std::vector<Range> ends;
    ends.reserve(parts.size());
    for (const ParallelPartition<T, Compare>& part : parts)
        ends.push_back(part.Ends());
    return ends;
}

// The same partition as PartitionSequentially, on `threads` threads of `workers`;
// `classes` has room for a byte per entry of the range.
template <typename T, typename Compare>
Range PartitionInParallel(T* e, Range range, Compare compare, unsigned threads,
                          std::uint8_t* classes, platform::Workers& workers) {
    return PartitionEachInParallel(e, {range}, {threads}, compare, classes, workers).front();
}

} // namespace quorle
