// The sorted list as it is written: the lines in output order, and the bytes of
// the result, made on several threads and written in order.
#pragma once

#include "platform/Platform.h"
#include "quorle/LineList.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace quorle {

inline bool Identical(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// The result's positions: position k holds line k of the sorted list, or line n-1-k
// when descending; with `dropDuplicates` a position whose line is identical to the
// next position's is not written, so that each run of identical lines is written once.
struct OutputPositions {
    const LineList& list;
    bool descending;
    bool dropDuplicates;

    std::size_t Count() const { return list.lines.size(); }
    std::string_view LineAt(std::size_t k) const {
        return quorle::LineAt(list, descending ? Count() - 1 - k : k);
    }
    bool Written(std::size_t k) const {
        return k + 1 == Count() || !dropDuplicates || !Identical(LineAt(k), LineAt(k + 1));
    }
};

// Hands each line to be written to `sink`, in output order.
template <typename Sink>
void EmitResult(const LineList& list, bool descending, bool dropDuplicates, Sink&& sink) {
    const OutputPositions output{list, descending, dropDuplicates};
    for (std::size_t k = 0; k < output.Count(); ++k)
        if (output.Written(k))
            sink(output.LineAt(k));
}

// The bytes the result takes at most: every line with its line end.
inline std::uint64_t ResultSizeBound(const LineList& list) {
    std::uint64_t size = 0;
    for (const Line& line : list.lines)
        size += line.Length() + platform::kLineEnd.size();
    return size;
}

// Exactly the bytes EmitResult hands a sink that writes each line and its line end,
// made on `threads` threads; `write` receives them in order, on this thread, in
// blocks of about `blockBytes`, each while later ones are still being made, so the
// result is never held whole.
void FormatResult(const LineList& list, bool descending, bool dropDuplicates, unsigned threads,
                  const std::function<void(std::string_view)>& write,
                  platform::Workers* workers = nullptr, std::size_t blockBytes = 1 << 18);

} // namespace quorle
