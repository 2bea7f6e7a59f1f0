// The quicksort over a whole array of entries, on one thread or many, and the guard
// that keeps an arrangement its partition handles badly from making it quadratic
// wherever the result cannot depend on the procedure.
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
#include "quorle/PhaseTimes.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quorle {

struct QuicksortSettings {
    // A left range at least this long is worth handing to another thread.
    std::ptrdiff_t shareRange = 1024;
    // A range is partitioned by several threads together when each gets at least
    // this many entries of it.
    std::size_t partitionShare = std::size_t(1) << 15;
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
bool Guard(T* e, SortTask& task, Compare& compare, const QuicksortSettings& settings,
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

// Tasks waiting for a thread, and how many are still unfinished.
struct SharedTasks {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<SortTask> waiting;
    std::size_t unfinished = 0;
};

// The quicksort whose handling of equal entries the result depends on, on one
// task. Each left range is set aside (offered to other threads when `shared` is
// given) and the loop goes on with the right one. Ranges never overlap, so the
// order in which they are done, and by which thread, does not change the result;
// keeping them on the heap keeps a bad input from exhausting the stack.
template <typename T, typename Compare>
void SortTaskAlone(T* e, const SortTask& first, Compare& compare, const QuicksortSettings& settings,
                   SharedTasks* shared) {
    std::vector<SortTask> pending{first};
    while (!pending.empty()) {
        SortTask task = pending.back();
        pending.pop_back();
        for (;;) {
            if (Guard(e, task, compare, settings))
                break;
            const auto [left, right] = task.range;
            const auto [i, j] = PartitionSequentially(e, task.range, compare);
            if (left < j) {
                const SortTask part{{left, j}, task.budget, task.lastBudget};
                if (shared != nullptr && j - left >= settings.shareRange) {
                    std::lock_guard<std::mutex> guard(shared->lock);
                    shared->waiting.push_back(part);
                    ++shared->unfinished;
                    shared->changed.notify_one();
                } else {
                    pending.push_back(part);
                }
            }
            task.range.first = i;
            if (i >= right)
                break;
        }
    }
}

template <typename T, typename Compare>
void SortWorker(T* e, Compare& compare, const QuicksortSettings& settings, SharedTasks& shared) {
    std::unique_lock<std::mutex> guard(shared.lock);
    for (;;) {
        shared.changed.wait(guard,
                            [&] { return !shared.waiting.empty() || shared.unfinished == 0; });
        if (shared.waiting.empty())
            return; // nothing waits and nothing is unfinished: all sorted
        const SortTask task = shared.waiting.back();
        shared.waiting.pop_back();
        guard.unlock();
        SortTaskAlone(e, task, compare, settings, &shared);
        guard.lock();
        if (--shared.unfinished == 0)
            shared.changed.notify_all();
    }
}

} // namespace quicksort

// Sorts e[0, n), n at least 2, by `compare` (<0, 0 or >0), on `threads` threads of
// `workers`; the result is the one thread's. Range by range, each on one thread,
// the first partitions would keep the others waiting: so the top levels, until
// there is a range for every thread, are each partitioned by all of them.
template <typename T, typename Compare>
void Quicksort(T* e, std::size_t n, Compare compare, unsigned threads, platform::Workers& workers,
               const QuicksortSettings& settings = {}, PhaseTimes* times = nullptr) {
    using namespace quicksort;
    const SortTask whole{{0, std::ptrdiff_t(n) - 1}, DepthBudget(n), DepthBudget(n)};
    if (threads == 1) {
        SortTaskAlone(e, whole, compare, settings, nullptr);
        return;
    }
    SharedTasks shared;
    std::unique_ptr<std::uint8_t[]> classes;
    std::vector<SortTask> level{whole}, below;
    while (!level.empty()) {
        if (level.size() + shared.waiting.size() >= threads) {
            shared.waiting.insert(shared.waiting.end(), level.begin(), level.end());
            break;
        }
        for (SortTask& task : level) {
            const auto [left, right] = task.range;
            const std::size_t size = SizeOf(task.range);
            if (size < 2 * settings.partitionShare) {
                shared.waiting.push_back(task);
                continue;
            }
            if (Guard(e, task, compare, settings, threads, &workers))
                continue;
            if (!classes)
                classes.reset(new std::uint8_t[n]);
            const unsigned partitioners =
                unsigned(std::min<std::size_t>(threads, size / settings.partitionShare));
            const auto [i, j] =
                PartitionInParallel(e, task.range, compare, partitioners, classes.get(), workers);
            if (left < j)
                below.push_back({{left, j}, task.budget, task.lastBudget});
            if (i < right)
                below.push_back({{i, right}, task.budget, task.lastBudget});
        }
        level.swap(below);
        below.clear();
    }
    classes.reset();
    shared.unfinished = shared.waiting.size();
    Mark(times, "split");
    if (shared.unfinished > 0)
        workers.Run(threads, [&](unsigned) { SortWorker(e, compare, settings, shared); });
}

} // namespace quorle
