// Running work on several threads. Only the speed depends on it: every result is
// the one a single thread gives.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace internal {
// Interruptions go to the program's own thread, which holds them back while it
// makes, names or moves a replacement; a worker never takes one (Files.inc).
void KeepInterruptionsAway();
} // namespace internal

// Where share `t` of `count` shares of `size` things begins. Worked out in 64 bits:
// on a 32-bit system a size of bytes times a share number soon passes 4 GiB.
inline std::size_t ShareStart(std::size_t size, unsigned t, unsigned count) {
    return std::size_t(std::uint64_t(size) * t / count);
}

// The cores there are to run on; at least one.
inline unsigned CoreCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

// Threads kept for the steps of a run. Starting a thread costs tens of
// microseconds, and a run has many parallel steps: each step wakes these instead.
// They are started as steps first need them, up to `most`.
class Workers {
  public:
    explicit Workers(unsigned most) : most(most) {}
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    ~Workers() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    }

    // The threads a step can run on: the workers and the one that runs the step.
    unsigned Threads() const { return most + 1; }

    // Runs `work(0)` ... `work(count - 1)`, each once, and returns when all are
    // done: work(0) on this thread, the others on any thread in any order, so work
    // that waits for other work must see to it that it gets done.
    void Run(unsigned count, const std::function<void(unsigned)>& work) {
        if (count == 0)
            return;
        Start(std::min(count - 1, most));
        {
            std::lock_guard<std::mutex> guard(lock);
            job = &work;
            jobCount = count;
            next.store(1);
            checkedIn = 0;
            ++generation;
        }
        wake.notify_all();
        work(0);
        Take();
        std::unique_lock<std::mutex> guard(lock);
        done.wait(guard, [&] { return checkedIn == threads.size(); });
        job = nullptr;
    }

  private:
    // A thread the system refuses leaves the work to those there are.
    void Start(unsigned wanted) {
        while (threads.size() < wanted) {
            try {
                threads.emplace_back([this, seen = generation] { Serve(seen); });
            } catch (const std::system_error&) {
                most = unsigned(threads.size());
                return;
            }
        }
    }

    void Take() {
        for (unsigned t; (t = next.fetch_add(1)) < jobCount;)
            (*job)(t);
    }

    void Serve(std::uint64_t seen) {
        internal::KeepInterruptionsAway();
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            wake.wait(guard, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            guard.unlock();
            Take();
            guard.lock();
            if (++checkedIn == threads.size())
                done.notify_one();
        }
    }

    unsigned most;
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable wake, done;
    const std::function<void(unsigned)>* job = nullptr;
    unsigned jobCount = 0;
    std::atomic<unsigned> next{0};
    std::size_t checkedIn = 0;
    std::uint64_t generation = 0;
    bool stopping = false;
};

// Runs work(0) ... work(count - 1) on `workers`, or on threads of its own when
// none are given.
template <typename Work> void RunOnThreads(Workers* workers, unsigned count, Work&& work) {
    const std::function<void(unsigned)> job(std::forward<Work>(work));
    if (workers != nullptr) {
        workers->Run(count, job);
        return;
    }
    Workers own(count > 0 ? count - 1 : 0);
    own.Run(count, job);
}

} // namespace platform
