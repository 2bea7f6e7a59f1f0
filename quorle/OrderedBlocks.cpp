// Making blocks on several threads and writing them in order: in rounds of a block
// a thread, each round made while the one before it is written.
#include "quorle/OrderedBlocks.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace quorle {

void MakeBlocksInOrder(std::size_t count, unsigned threads, platform::Workers* workers,
                       const std::function<void(std::size_t, std::string&)>& make,
                       const std::function<void(std::string_view)>& write) {
    const unsigned makers =
        unsigned(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1)));
    if (makers == 1) {
        std::string text;
        for (std::size_t b = 0; b < count; ++b) {
            text.clear();
            make(b, text);
            write(text);
        }
        return;
    }
    if (workers == nullptr) {
        platform::Workers own(makers - 1);
        MakeBlocksInOrder(count, makers, &own, make, write);
        return;
    }
    // Round r makes blocks [r * makers, (r + 1) * makers) into one half of the texts,
    // while this thread writes the round before it from the other half and then
    // helps make what is left.
    std::vector<std::string> held(BlocksHeld(makers));
    auto writeRound = [&](std::size_t first) {
        for (std::size_t b = first, end = std::min(count, first + makers); b < end; ++b)
            write(held[b % held.size()]);
    };
    std::size_t first = 0;
    for (; first < count; first += makers) {
        const std::size_t end = std::min(count, first + makers);
        std::atomic<std::size_t> next{first};
        workers->Run(makers, [&](unsigned t) {
            if (t == 0 && first > 0)
                writeRound(first - makers);
            for (std::size_t b; (b = next.fetch_add(1)) < end;) {
                std::string& text = held[b % held.size()];
                text.clear();
                make(b, text);
            }
        });
    }
    if (first > 0)
        writeRound(first - makers);
}

} // namespace quorle
