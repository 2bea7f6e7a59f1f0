// The queue that hands tasks to threads while the tasks add to it: each thread takes
// the task offered last, and all return once no task waits and none is being done.
#pragma once

#include "platform/Threads.h"

#include <condition_variable>
#include <cstddef>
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
};

// Offers a task to the threads serving the queue, from within one of its tasks.
template <typename Task> void Offer(TaskQueue<Task>& queue, const Task& task) {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.waiting.push_back(task);
    ++queue.unfinished;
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
        for (;;) {
            queue.changed.wait(guard,
                               [&] { return !queue.waiting.empty() || queue.unfinished == 0; });
            if (queue.waiting.empty())
                return; // nothing waits and nothing is unfinished: all done
            const Task task = queue.waiting.back();
            queue.waiting.pop_back();
            guard.unlock();
            run(task);
            guard.lock();
            if (--queue.unfinished == 0)
                queue.changed.notify_all();
        }
    });
}

} // namespace quorle
