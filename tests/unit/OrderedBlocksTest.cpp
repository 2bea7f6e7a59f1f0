// Blocks made on several threads and written in order, within the blocks held.
#include "quorle/OrderedBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Blocks of different lengths, each telling which it is.
std::string Block(std::size_t b) {
    return std::string(b * 37 % 11 + 1, char('a' + b % 26)) + std::to_string(b) + "\n";
}

// Which workers the helper is given: none, a pool with no threads at all, one with
// fewer threads than asked for and one with more.
enum class Pool { None, NoThreads, Fewer, More };

std::unique_ptr<platform::Workers> MakePool(Pool pool, unsigned threads) {
    switch (pool) {
    case Pool::None:
        return nullptr;
    case Pool::NoThreads:
        return std::make_unique<platform::Workers>(0);
    case Pool::Fewer:
        return std::make_unique<platform::Workers>(threads / 2);
    case Pool::More:
        return std::make_unique<platform::Workers>(threads + 3);
    }
    return nullptr;
}

// However many threads make the blocks, and on whatever workers, each block is
// written once, whole, in order, on the calling thread; and no block is made
// before the block BlocksHeld places before it has been written.
TEST(MakeBlocksInOrder, WritesEveryBlockInOrderWithinTheBlocksHeld) {
    const std::thread::id caller = std::this_thread::get_id();
    for (std::size_t count : {0, 1, 2, 3, 7, 8, 9, 64, 501}) {
        std::vector<std::string> expected;
        for (std::size_t b = 0; b < count; ++b)
            expected.push_back(Block(b));
        for (unsigned threads : {1u, 2u, 3u, 4u, 8u}) {
            for (Pool pool : {Pool::None, Pool::NoThreads, Pool::Fewer, Pool::More}) {
                const std::unique_ptr<platform::Workers> workers = MakePool(pool, threads);
                std::vector<std::string> written;
                std::atomic<std::size_t> writtenCount{0}, furthestAhead{0};
                std::atomic<bool> givenFull{false};
                auto make = [&](std::size_t b, std::string& text) {
                    givenFull = givenFull || !text.empty();
                    const std::size_t ahead = b + 1 - writtenCount.load();
                    for (std::size_t seen = furthestAhead.load();
                         ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead);) {
                    }
                    text += Block(b);
                };
                std::atomic<bool> elsewhere{false};
                auto write = [&](std::string_view text) {
                    elsewhere = elsewhere || std::this_thread::get_id() != caller;
                    written.emplace_back(text);
                    writtenCount.fetch_add(1);
                };
                quorle::MakeBlocksInOrder(count, threads, workers.get(), make, write);
                const std::string where = std::to_string(count) + " blocks, " +
                                          std::to_string(threads) + " threads, pool " +
                                          std::to_string(int(pool));
                EXPECT_EQ(written, expected) << where;
                EXPECT_FALSE(givenFull) << where << ": a block made into a text not emptied";
                EXPECT_FALSE(elsewhere) << where << ": written on another thread";
                EXPECT_LE(furthestAhead.load(), quorle::BlocksHeld(threads)) << where;
            }
        }
    }
}

} // namespace
