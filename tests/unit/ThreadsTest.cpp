// Splitting work into shares.
#include "platform/Threads.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Touching a large array page by page leaves every byte outside the range as it
// was, wherever the range begins and ends against pages and regions, on any number
// of threads; inside it each page is written.
TEST(Shares, ALargeArrayIsTouchedWithinItsRangeOnly) {
    const std::size_t large = platform::kLargeArrayBytes;
    for (unsigned threads : {1u, 3u, 15u})
        for (std::size_t offset : {std::size_t(0), std::size_t(4095), std::size_t(5) << 19})
            for (std::size_t bytes : {large, large + 1, 2 * large + 12345}) {
                std::vector<char> memory(offset + bytes + 8192, 'x');
                platform::Workers workers(threads - 1);
                platform::TouchLargeArray(memory.data() + offset, bytes, workers);
                const auto inside = memory.begin() + std::ptrdiff_t(offset);
                EXPECT_TRUE(std::all_of(memory.begin(), inside, [](char c) { return c == 'x'; }));
                EXPECT_TRUE(std::all_of(inside + std::ptrdiff_t(bytes), memory.end(),
                                        [](char c) { return c == 'x'; }));
                EXPECT_LT(std::count(inside, inside + std::ptrdiff_t(bytes), 'x'),
                          std::ptrdiff_t(bytes))
                    << threads << " threads, offset " << offset << ", " << bytes << " bytes";
            }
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
