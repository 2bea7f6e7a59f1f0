// Ordering the lines and walking the result.
//
// The order is the user's collation with case ignored. Lines that compare equal end
// where the quicksort below leaves them; that procedure is part of what users see,
// so it is kept exactly, whatever is done to make it fast.
#pragma once

#include "platform/Threads.h"
#include "quorle/LineList.h"
#include "quorle/PhaseTimes.h"
#include "quorle/Quicksort.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace quorle {

// Reorders list.lines in place; a list of fewer than two lines is left as it is.
// Large lists are sorted on all cores, with exactly the result of one.
void SortLines(LineList& list);

// The same in `threads` shares of the work, on `workers` (threads of its own when
// none are given); the count never changes the result. `times`, when given, gets
// the end of each of its steps. `settings` are for tests, which compare the guarded
// sort with the quicksort alone and move the thresholds of the parallel steps.
void SortLines(LineList& list, unsigned threads, platform::Workers* workers = nullptr,
               PhaseTimes* times = nullptr, const QuicksortSettings& settings = {});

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

// Exactly the bytes EmitResult hands a sink that writes each line and CR LF, made
// on `threads` threads; `write` receives them in order, in blocks of bounded size,
// each while later ones are still being made, so the result is never held whole.
void FormatResult(const LineList& list, bool descending, bool dropDuplicates, unsigned threads,
                  const std::function<void(std::string_view)>& write,
                  platform::Workers* workers = nullptr, std::size_t blockBytes = 1 << 18);

} // namespace quorle
