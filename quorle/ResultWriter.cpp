// The result's bytes, block by block, in output order.
#include "quorle/ResultWriter.h"

#include "quorle/OrderedBlocks.h"

#include <algorithm>
#include <string>

namespace quorle {
namespace {

// How far ahead of the line being copied the text of a later one is fetched.
constexpr std::size_t kLinesAhead = 16;

} // namespace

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
            const std::size_t first = b * blockLines, end = std::min(n, first + blockLines);
            // Sized once: a text that doubled its way up would copy itself each time,
            // into memory touched for the first time.
            std::size_t bytes = 0;
            for (std::size_t k = first; k < end; ++k)
                bytes += output.LineAt(k).size() + platform::kLineEnd.size();
            out.reserve(bytes);
            for (std::size_t k = first; k < end; ++k) {
                // Sorted lines lie all over the text: the reads of those a little
                // ahead are started now, so that their waits for memory overlap.
                if (k + kLinesAhead < end)
                    __builtin_prefetch(output.LineAt(k + kLinesAhead).data());
                if (!output.Written(k))
                    continue;
                out += output.LineAt(k);
                out += platform::kLineEnd;
            }
        },
        write);
}

} // namespace quorle
