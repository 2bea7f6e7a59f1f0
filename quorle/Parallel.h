// Spreading work over the cores. Only the speed depends on it: every result is
// the one a single thread gives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace quorle {

// The threads worth starting for a list of `lines` lines: one below a size where
// starting threads costs more than it brings, then one per share of lines.
inline unsigned DefaultThreads(std::size_t lines) {
    constexpr std::size_t kParallelLines = 50000;
    constexpr std::size_t kLinesPerThread = 25000;
    if (lines < kParallelLines)
        return 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::clamp<std::size_t>(lines / kLinesPerThread, 1, cores));
}

// The threads worth starting to go over a text of `bytes` bytes.
inline unsigned ThreadsForText(std::size_t bytes) {
    constexpr std::size_t kBytesPerThread = 1 << 20;
    if (bytes < 4 * kBytesPerThread)
        return 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::clamp<std::size_t>(bytes / kBytesPerThread, 1, cores));
}

// Runs `work(0)` ... `work(count - 1)` on up to `count` threads, this one included.
// Shares whose thread cannot be started are done here.
template <typename Work> void RunOnThreads(unsigned count, Work work) {
    std::vector<std::thread> helpers;
    unsigned started = 1;
    for (unsigned t = 1; t < count; ++t) {
        try {
            helpers.emplace_back(work, t);
            ++started;
        } catch (const std::system_error&) {
            break;
        }
    }
    work(0);
    for (unsigned t = started; t < count; ++t)
        work(t);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace quorle
