// The guard of the quicksort against its worst case: it keeps an arrangement that
// the partition handles badly from making the sort quadratic, wherever the result
// cannot depend on the procedure.
//
// Where a range's partitions go deeper than about twice the log2 of its size, the
// guard sorts a copy of the range another way, one that takes n log n comparisons
// at most. When no two neighbours of the copy compare equal, no two entries of the
// range do: then the range has only one sorted order, the one the quicksort would
// reach too, and the copy is taken. Otherwise the copy is dropped and the quicksort
// goes on with the range as it was, so that equal entries end where it leaves them.
#pragma once

#include "platform/Threads.h"
#include "quorle/Partition.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <vector>

namespace quorle {

struct GuardSettings {
    // Whether the guard is on; off, the quicksort alone runs, for tests to compare.
    bool guarded = true;
    // Shorter ranges are left to the quicksort: they cost little whatever it does.
    std::size_t leastGuarded = 64;
};

// A range still to sort, with the partitions left before its guard looks at it.
// Its parts inherit what is left. When the guard's sort fails, the range is given
// twice the budget it had at its last look: the tries in each line of descending
// ranges are ever further apart, so that one range takes part in O(log n) of them
// at most and they add O(n log² n) comparisons in all, however often they fail;
// yet a part left with no equal entries is still caught by about twice the depth
// at which its last equal entries were split apart.
struct SortTask {
    Range range;
    std::size_t budget;
    std::size_t lastBudget;
};

namespace quicksort {

inline std::size_t SizeOf(Range range) {
    return std::size_t(range.second - range.first + 1);
}

// Twice the log2 of a size of two or more, rounded down.
inline std::size_t DepthBudget(std::size_t size) {
    return 2 * std::size_t(std::bit_width(size) - 1);
}

// Sorts a copy of e[range] by `compare`, on `threads` threads of `workers` when
// given, and puts it in place when no two neighbours compare equal. Returns whether
// it did; otherwise e[range] is as it was.
template <typename T, typename Compare>
bool SortIfDistinct(T* e, Range range, Compare& compare, unsigned threads,
                    platform::Workers* workers) {
    std::vector<T> copy(e + range.first, e + range.second + 1);
    auto less = [&compare](const T& a, const T& b) { return compare(a, b) < 0; };
    if (workers == nullptr || threads < 2) {
        std::sort(copy.begin(), copy.end(), less);
    } else {
        // Shares sorted side by side, then neighbouring runs merged in rounds.
        std::vector<std::size_t> bounds(threads + 1);
        for (unsigned t = 0; t <= threads; ++t)
            bounds[t] = platform::ShareStart(copy.size(), t, threads);
        workers->Run(threads, [&](unsigned t) {
            std::sort(copy.begin() + std::ptrdiff_t(bounds[t]),
                      copy.begin() + std::ptrdiff_t(bounds[t + 1]), less);
        });
        for (unsigned width = 1; width < threads; width *= 2) {
            auto at = [&](unsigned run) {
                return copy.begin() + std::ptrdiff_t(bounds[std::min(run, threads)]);
            };
            workers->Run((threads + 2 * width - 1) / (2 * width), [&](unsigned m) {
                std::inplace_merge(at(2 * m * width), at((2 * m + 1) * width),
                                   at((2 * m + 2) * width), less);
            });
        }
    }
    for (std::size_t x = 1; x < copy.size(); ++x)
        if (compare(copy[x - 1], copy[x]) == 0)
            return false;
    std::copy(copy.begin(), copy.end(), e + range.first);
    return true;
}

// Counts one partition of the task's range, which is about to be made; when the
// budget is spent, tries the guard's own sort. Returns whether the range is sorted.
template <typename T, typename Compare>
bool Guard(T* e, SortTask& task, Compare& compare, const GuardSettings& settings,
           unsigned threads = 1, platform::Workers* workers = nullptr) {
    if (!settings.guarded)
        return false;
    if (task.budget > 0) {
        --task.budget;
        return false;
    }
    const std::size_t size = SizeOf(task.range);
    if (size >= settings.leastGuarded && SortIfDistinct(e, task.range, compare, threads, workers))
        return true;
    // A range has no more partitions than entries: a larger budget never runs out.
    task.lastBudget = task.budget = std::min(2 * task.lastBudget, size);
    return false;
}

} // namespace quicksort

} // namespace quorle
