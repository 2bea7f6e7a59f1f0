// Running work on several threads. Only the speed depends on it: every result is
// the one a single thread gives.
#pragma once

#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// The cores there are to run on; at least one.
inline unsigned CoreCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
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

} // namespace platform
