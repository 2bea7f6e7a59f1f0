// Ordering the lines.
//
// The order is the user's collation with case ignored. Lines that compare equal end
// where the quicksort below leaves them; that procedure is part of what users see,
// so it is kept exactly, whatever is done to make it fast.
#pragma once

#include "platform/Threads.h"
#include "quorle/LineList.h"
#include "quorle/PhaseTimes.h"
#include "quorle/Quicksort.h"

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

} // namespace quorle
