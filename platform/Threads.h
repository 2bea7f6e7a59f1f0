// Running work on several threads. Only the speed depends on it: every result is
// the one a single thread gives.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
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
void HoldInterruptions();
void AllowInterruptions();
// Whether an interruption must wait until new threads run, not only until they are
// made (Process.inc).
bool InterruptionsWaitForNewThreads();
// The processors this process may run on, as the system says; 0 if it does not
// say (Process.inc).
unsigned UsableProcessors();
} // namespace internal

// Where share `t` of `count` shares of `size` things begins. Worked out in 64 bits:
// on a 32-bit system a size of bytes times a share number soon passes 4 GiB.
inline std::size_t ShareStart(std::size_t size, unsigned t, unsigned count) {
    return std::size_t(std::uint64_t(size) * t / count);
}

// Watches for about 50 microseconds whether `happened()` becomes true, and says
// whether it did. A thread with nothing to do watches a while before it sleeps:
// waking a sleeping thread costs about as much as a short piece of work.
template <typename Happened> bool HappensSoon(Happened&& happened) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    for (unsigned spins = 0;; ++spins) {
        if (happened())
            return true;
        if (spins % 64 == 63 && std::chrono::steady_clock::now() > until)
            return false;
    }
}

// The cores there are to run on; at least one. Those the process is allowed, where
// that is fewer than the machine has (a container's share, `taskset`): threads
// beyond them would only take turns. Asked once.
inline unsigned CoreCount() {
    static const unsigned cores = [] {
        const unsigned usable = internal::UsableProcessors();
        return std::max(1u, usable > 0 ? usable : std::thread::hardware_concurrency());
    }();
    return cores;
}

// Threads kept for the steps of a run. Starting a thread costs tens of
// microseconds, and a run has many parallel steps: each step hands its work to
// these instead. They are started as steps first need them, up to `most`. Between
// steps a worker watches for the next one a little while before it sleeps, and the
// thread that gave out a step watches for its end (HappensSoon); a step waits
// only for the work it gave out, not for workers that did not get to it.
class Workers {
  public:
    explicit Workers(unsigned most) : most(most) {}
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    ~Workers() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
            generation.fetch_add(1);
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
        if (count == 1 || threads.empty()) {
            for (unsigned t = 0; t < count; ++t)
                work(t);
            return;
        }
        bool anyAsleep;
        {
            std::lock_guard<std::mutex> guard(lock);
            job = &work;
            jobCount = count;
            next.store(1);
            finished.store(0);
            generation.fetch_add(1);
            anyAsleep = sleeping > 0;
        }
        if (anyAsleep)
            wake.notify_all();
        work(0);
        finished.fetch_add(1);
        Take();
        // The last pieces are often a few microseconds from done.
        const auto over = [&] { return finished.load() == jobCount && inside.load() == 0; };
        HappensSoon(over);
        std::unique_lock<std::mutex> guard(lock);
        done.wait(guard, over);
        job = nullptr;
    }

  private:
    // A thread the system refuses leaves the work to those there are. An
    // interruption waits while the threads are made, and on some systems until
    // they run; this thread goes on with its own share meanwhile.
    void Start(unsigned wanted) {
        if (threads.size() >= wanted)
            return;
        internal::HoldInterruptions();
        while (threads.size() < wanted) {
            try {
                threads.emplace_back([this, seen = generation.load()] { Serve(seen); });
            } catch (const std::system_error&) {
                most = unsigned(threads.size());
                break;
            }
        }
        if (internal::InterruptionsWaitForNewThreads())
            while (running.load() < threads.size())
                std::this_thread::yield();
        internal::AllowInterruptions();
    }

    void Take() {
        for (unsigned t; (t = next.fetch_add(1)) < jobCount;) {
            (*job)(t);
            finished.fetch_add(1);
        }
    }

    void Serve(std::uint64_t seen) {
        internal::KeepInterruptionsAway();
        running.fetch_add(1);
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            // A worker that comes late finds the step over (no job) or the next one
            // begun; either way it takes only what is still to be given out.
            if (stopping)
                return;
            if (generation.load() == seen || job == nullptr) {
                guard.unlock();
                const bool soon =
                    HappensSoon([&] { return generation.load(std::memory_order_relaxed) != seen; });
                guard.lock();
                if (!soon || job == nullptr) {
                    ++sleeping;
                    wake.wait(guard, [&] {
                        return stopping || (generation.load() != seen && job != nullptr);
                    });
                    --sleeping;
                }
                continue;
            }
            seen = generation.load();
            ++inside;
            guard.unlock();
            Take();
            guard.lock();
            if (--inside == 0 && finished.load() == jobCount)
                done.notify_one();
        }
    }

    unsigned most;
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable wake, done;
    // Under `lock`: the step's work, and the workers asleep.
    const std::function<void(unsigned)>* job = nullptr;
    unsigned jobCount = 0;
    unsigned sleeping = 0;
    bool stopping = false;
    // Changed under `lock`, read without it by a watching thread: the step, and the
    // workers taking its work.
    std::atomic<std::uint64_t> generation{0};
    std::atomic<unsigned> inside{0};
    std::atomic<unsigned> next{0}, finished{0};
    std::atomic<std::size_t> running{0}; // workers that have begun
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
