// Output made in blocks on several threads and written in order by this one, with
// no more than a few blocks held at once.
#pragma once

#include "platform/Threads.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorle {

// The most blocks that MakeBlocksInOrder holds at once on `threads` threads: those
// being made and those being written.
constexpr std::size_t BlocksHeld(unsigned threads) {
    return threads <= 1 ? 1 : 2 * std::size_t(threads);
}

// Makes blocks 0 ... count-1, each by `make(b, text)` appending it to an empty
// text (one of those held, reused), on `threads` threads of `workers` (threads of its own when none
// are given), and hands each to `write` in order, always on this thread. Blocks are made while
// earlier ones are written; a block is made only once the one BlocksHeld(threads)
// places before it has been written.
void MakeBlocksInOrder(std::size_t count, unsigned threads, platform::Workers* workers,
                       const std::function<void(std::size_t, std::string&)>& make,
                       const std::function<void(std::string_view)>& write);

} // namespace quorle
