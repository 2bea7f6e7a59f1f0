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

// Hands each line to be written to `sink`, in output order: the sorted list, or
// that list read backwards, with each run of identical neighbours written once when
// `dropDuplicates` is set. Requires at least one line.
template <typename Sink>
void EmitResult(const LineList& list, bool descending, bool dropDuplicates, Sink&& sink) {
    const std::size_t n = list.lines.size();
    if (!descending) {
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (!(dropDuplicates && Identical(LineAt(list, i), LineAt(list, i + 1))))
                sink(LineAt(list, i));
        sink(LineAt(list, n - 1));
    } else {
        for (std::size_t i = n - 1; i >= 1; --i)
            if (!(dropDuplicates && Identical(LineAt(list, i), LineAt(list, i - 1))))
                sink(LineAt(list, i));
        sink(LineAt(list, 0));
    }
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
