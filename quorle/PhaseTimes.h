// The time each step of a run takes, written to standard error in a build made
// with QUORLE_PHASE_TIMES (see bench/README.md); in any other build nothing at all.
#pragma once

#ifdef QUORLE_PHASE_TIMES
#include <chrono>
#include <cstdio>
#endif

namespace quorle {

struct PhaseTimes {
#ifdef QUORLE_PHASE_TIMES
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last = start;
#endif
};

// Ends the step named `step`, which began where the one before it ended.
inline void Mark(PhaseTimes* times, const char* step) {
#ifdef QUORLE_PHASE_TIMES
    if (times == nullptr)
        return;
    const auto now = std::chrono::steady_clock::now();
    using Milliseconds = std::chrono::duration<double, std::milli>;
    std::fprintf(stderr, "quorle phase %-8s %8.2f ms  (%8.2f ms in all)\n", step,
                 Milliseconds(now - times->last).count(), Milliseconds(now - times->start).count());
    times->last = now;
#else
    (void)times;
    (void)step;
#endif
}

} // namespace quorle
