// Splitting work into shares.
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// A 300 MB file read in 16 parts: on a 32-bit system the byte count times the part
// number passes 4 GiB, and the parts must still meet end to end.
TEST(Shares, MeetEndToEndWhereSizeTimesShareOverflows) {
    const std::size_t size = 300000000;
    const unsigned count = 16;
    EXPECT_EQ(platform::ShareStart(size, 0, count), 0u);
    EXPECT_EQ(platform::ShareStart(size, 15, count), 281250000u);
    EXPECT_EQ(platform::ShareStart(size, count, count), size);
    for (unsigned t = 0; t < count; ++t)
        EXPECT_LE(platform::ShareStart(size, t, count), platform::ShareStart(size, t + 1, count));
}

// Steps follow each other quickly, with more or fewer items than workers, while
// workers watch, sleep or come late: every item of every step runs exactly once,
// and each step sees everything the steps before it did.
TEST(Workers, RunEachItemOfEachStepOnceAndInOrderOfSteps) {
    platform::Workers workers(5);
    std::vector<unsigned> written(32, 0), last(32, 0);
    std::vector<std::atomic<unsigned>> runs(32);
    for (unsigned step = 1; step <= 2000; ++step) {
        const unsigned count = 1 + step * 7 % 23;
        for (auto& r : runs)
            r.store(0);
        workers.Run(count, [&](unsigned t) {
            runs[t].fetch_add(1);
            EXPECT_EQ(written[t], last[t]) << "step " << step << " item " << t;
            written[t] = step;
        });
        for (unsigned t = 0; t < runs.size(); ++t) {
            ASSERT_EQ(runs[t].load(), t < count ? 1u : 0u) << "step " << step << " item " << t;
            if (t < count)
                last[t] = step;
            ASSERT_EQ(written[t], last[t]);
        }
        if (step % 500 == 0) // long enough for the workers to fall asleep
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace
