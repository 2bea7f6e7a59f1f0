// Splitting work into shares.
#include "platform/Threads.h"

#include <gtest/gtest.h>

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

} // namespace
