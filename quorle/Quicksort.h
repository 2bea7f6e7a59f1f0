// The quicksort over a whole array of entries, on one thread or many. The guard
// that keeps its worst case from making it quadratic is in SortGuard.h; the queue
// that shares its ranges among threads, in TaskQueue.h.
#pragma once

#include "platform/Threads.h"
#include "quorle/Partition.h"
#include "quorle/PhaseTimes.h"
#include "quorle/SortGuard.h"
#include "quorle/TaskQueue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorle {

struct QuicksortSettings {
    // A left range at least this long is worth handing to another thread.
    std::ptrdiff_t shareRange = 1024;
    // A range is partitioned by several threads together when each gets at least
    // this many entries of it.
    std::size_t partitionShare = std::size_t(1) << 15;
    GuardSettings guard;
};

namespace quicksort {

// The quicksort whose handling of equal entries the result depends on, on one
// task. Each left range is set aside (offered to other threads when `shared` is
// given) and the loop goes on with the right one. Ranges never overlap, so the
// order in which they are done, and by which thread, does not change the result;
// keeping them on the heap keeps a bad input from exhausting the stack.
template <typename T, typename Compare>
void SortTaskAlone(T* e, const SortTask& first, Compare& compare, const QuicksortSettings& settings,
                   TaskQueue<SortTask>* shared) {
    std::vector<SortTask> pending{first};
    while (!pending.empty()) {
        SortTask task = pending.back();
        pending.pop_back();
        for (;;) {
            if (Guard(e, task, compare, settings.guard))
                break;
            const auto [left, right] = task.range;
            const auto [i, j] = PartitionInBlocks(e, task.range, compare);
            if (left < j) {
                const SortTask part{{left, j}, task.budget, task.lastBudget};
                if (shared != nullptr && j - left >= settings.shareRange) {
                    Offer(*shared, part);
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

} // namespace quicksort

// Sorts e[0, n), n at least 2, by `compare` (<0, 0 or >0), on `threads` threads of
// `workers`; the result is the one thread's. Range by range, each on one thread,
// the first partitions would keep the others waiting: so the top levels, until
// there is a range for every thread, are partitioned by all of them, a level's
// ranges together.
template <typename T, typename Compare>
void Quicksort(T* e, std::size_t n, Compare compare, unsigned threads, platform::Workers& workers,
               const QuicksortSettings& settings = {}, PhaseTimes* times = nullptr) {
    using namespace quicksort;
    const SortTask whole{{0, std::ptrdiff_t(n) - 1}, DepthBudget(n), DepthBudget(n)};
    if (threads == 1) {
        SortTaskAlone(e, whole, compare, settings, nullptr);
        return;
    }
    TaskQueue<SortTask> shared;
    std::unique_ptr<std::uint8_t[]> classes;
    std::vector<SortTask> level{whole}, below;
    while (!level.empty()) {
        if (level.size() + shared.waiting.size() >= threads) {
            shared.waiting.insert(shared.waiting.end(), level.begin(), level.end());
            break;
        }
        // The ranges of a level are partitioned together, each by a share of the
        // threads that fits its size.
        std::vector<SortTask> splitting;
        std::vector<Range> ranges;
        std::vector<unsigned> partitioners;
        for (SortTask& task : level) {
            const std::size_t size = SizeOf(task.range);
            if (size < 2 * settings.partitionShare) {
                shared.waiting.push_back(task);
                continue;
            }
            if (Guard(e, task, compare, settings.guard, threads, &workers))
                continue;
            splitting.push_back(task);
            ranges.push_back(task.range);
            partitioners.push_back(
                unsigned(std::min<std::size_t>(threads, size / settings.partitionShare)));
        }
        if (!splitting.empty()) {
            if (!classes)
                classes.reset(new std::uint8_t[n]);
            const std::vector<Range> ends =
                PartitionEachInParallel(e, ranges, partitioners, compare, classes.get(), workers);
            for (std::size_t k = 0; k < splitting.size(); ++k) {
                const SortTask& task = splitting[k];
                const auto [left, right] = task.range;
                const auto [i, j] = ends[k];
                if (left < j)
                    below.push_back({{left, j}, task.budget, task.lastBudget});
                if (i < right)
                    below.push_back({{i, right}, task.budget, task.lastBudget});
            }
        }
        level.swap(below);
        below.clear();
    }
    classes.reset();
    Mark(times, "split");
    Serve(shared, threads, workers,
          [&](const SortTask& task) { SortTaskAlone(e, task, compare, settings, &shared); });
}

} // namespace quorle
