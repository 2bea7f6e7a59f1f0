// How much of the work is spread over the cores. Only the speed depends on it:
// every result is the one a single thread gives.
#pragma once

#include "platform/Threads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quorle {

using platform::RunOnThreads;
using platform::Workers;

// The threads worth starting for `work` units of work when one thread does about
// `perThread` of them in the time that starting it costs many times over.
inline unsigned ThreadsFor(std::size_t work, std::size_t perThread) {
    return unsigned(std::clamp<std::size_t>(work / perThread, 1, platform::CoreCount()));
}

// Lines to sort: a thread and its collation cost about as much as 256 keys, so n
// lines on t threads take about n / t + 256 t key times, the least at t = sqrt(n /
// 256): 6 threads for 10k lines, 10 for 30k, every core from about 60k.
inline unsigned DefaultThreads(std::size_t lines) {
    return unsigned(std::clamp(std::sqrt(double(lines) / 256), 1.0, double(platform::CoreCount())));
}

// A text to go over: about a megabyte a thread.
inline unsigned ThreadsForText(std::size_t bytes) {
    return ThreadsFor(bytes, 1 << 20);
}

} // namespace quorle
