// The result's bytes, block by block, in output order.
#include "quorle/ResultWriter.h"

#include "quorle/OrderedBlocks.h"

#include <algorithm>
#include <string>

namespace quorle {

void FormatResult(const LineList& list, bool descending, bool dropDuplicates, unsigned threads,
                  const std::function<void(std::string_view)>& write, platform::Workers* workers,
                  std::size_t blockBytes) {
    const std::size_t n = list.lines.size();
    // Position k of the output is line k of the list, or line n-1-k read backwards.
    auto lineAt = [&](std::size_t k) { return LineAt(list, descending ? n - 1 - k : k); };
    auto written = [&](std::size_t k) {
        return k + 1 == n || !dropDuplicates || !Identical(lineAt(k), lineAt(k + 1));
    };
    // Blocks of output positions, of about `blockBytes` each on average.
    const std::size_t blockLines = std::clamp<std::size_t>(
        blockBytes / (list.text.size() / n + platform::kLineEnd.size()), 1, n);
    const std::size_t blocks = (n + blockLines - 1) / blockLines;
    MakeBlocksInOrder(
        blocks, threads, workers,
        [&](std::size_t b, std::string& out) {
            for (std::size_t k = b * blockLines, end = std::min(n, k + blockLines); k < end; ++k) {
                if (!written(k))
                    continue;
                out += lineAt(k);
                out += platform::kLineEnd;
            }
        },
        write);
}

} // namespace quorle
