// The result's bytes, block by block, in output order.
#include "quorle/ResultWriter.h"

#include "quorle/OrderedBlocks.h"

#include <algorithm>
#include <string>

namespace quorle {

void FormatResult(const LineList& list, bool descending, bool dropDuplicates, unsigned threads,
                  const std::function<void(std::string_view)>& write, platform::Workers* workers,
                  std::size_t blockBytes) {
    const OutputPositions output{list, descending, dropDuplicates};
    const std::size_t n = output.Count();
    // Blocks of output positions, of about `blockBytes` each on average.
    const std::size_t blockLines = std::clamp<std::size_t>(
        blockBytes / (list.text.size() / n + platform::kLineEnd.size()), 1, n);
    const std::size_t blocks = (n + blockLines - 1) / blockLines;
    MakeBlocksInOrder(
        blocks, threads, workers,
        [&](std::size_t b, std::string& out) {
            for (std::size_t k = b * blockLines, end = std::min(n, k + blockLines); k < end; ++k) {
                if (!output.Written(k))
                    continue;
                out += output.LineAt(k);
                out += platform::kLineEnd;
            }
        },
        write);
}

} // namespace quorle
