// The queue that hands tasks to threads while the tasks add to it: each thread takes
// the task offered last, and all return once no task waits and none is being done.
#pragma once

#include "platform/Threads.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quorle {

// Tasks waiting for a thread, and how many are unfinished: waiting, or being done
// by a thread, whose task may offer more. The first tasks are put in `waiting`
// before the threads start; from then on tasks come and go through Offer and Serve.
template <typename Task> struct TaskQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Task> waiting;
    std::size_t unfinished = 0;
    // Counts each offer and the end, so that a thread can watch for either
    // without the lock.
    std::atomic<std::uint64_t> news{0};
};

// Offers a task to the threads serving the queue, from within one of its tasks.
template <typename Task> void Offer(TaskQueue<Task>& queue, const Task& task) {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.waiting.push_back(task);
    ++queue.unfinished;
    queue.news.fetch_add(1, std::memory_order_relaxed);
    queue.changed.notify_one();
}

// Does the tasks waiting in the queue, and those they offer, each by `run` on one of
// `threads` threads of `workers`; returns when all are done.
template <typename Task, typename Run>
void Serve(TaskQueue<Task>& queue, unsigned threads, platform::Workers& workers, Run run) {
    queue.unfinished = queue.waiting.size();
    if (queue.unfinished == 0)
        return;
    workers.Run(threads, [&](unsigned) {
        std::unique_lock<std::mutex> guard(queue.lock);
        auto ready = [&] { return !queue.waiting.empty() || queue.unfinished == 0; };
        for (;;) {
            // Tasks are offered a few microseconds apart while the first ones split.
            if (!ready()) {
                const std::uint64_t seen = queue.news.load(std::memory_order_relaxed);
                guard.unlock();
                platform::HappensSoon(
                    [&] { return queue.news.load(std::memory_order_relaxed) != seen; });
                guard.lock();
            }
            queue.changed.wait(guard, ready);
            if (queue.waiting.empty())
                return; // nothing waits and nothing is unfinished: all done
            const Task task = queue.waiting.back();
            queue.waiting.pop_back();
            guard.unlock();
            run(task);
            guard.lock();
            if (--queue.unfinished == 0) {
                queue.news.fetch_add(1, std::memory_order_relaxed);
                queue.changed.notify_all();
            }
        }
    });
}

} // namespace quorle
