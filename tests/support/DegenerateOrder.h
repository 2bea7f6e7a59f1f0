// Arrangements that make the quicksort's partition split every range as badly as it
// can: for the tests of the guard against it, and for the benchmark's corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace quorle_test {

// Values for n positions, arranged so that the partition's pivot, the entry in
// the middle of each range, is always the range's largest or smallest entry:
// `largest(level)` says which at each level. Made by playing the partition's steps
// on positions and giving each pivot its value only when it is taken, as the
// outermost of those still unvalued. Without ties the values are 0 .. n-1.
//
// With the largest, the up scan stops at the pivot, the down scan at once at the
// range's right end; the swap takes the pivot there, and the next up scan runs
// into it: the left part is the range but its right end, the right part that end
// alone (the recursion goes n deep). With the smallest, the up scan stops at once
// at the left end, the down scan at the pivot; the swap takes the pivot to the left
// end, and the next down scan runs into it: the left part is empty and the right
// part the range but its left end (the loop goes round n times).
//
// In the first `tiedLevels` levels, a pivot gets the value of the one before it
// wherever that changes no step: where both are the largest or both the smallest,
// and this one is the entry the swap before took to the middle. It then stood
// where the scans stopped at once, or behind where they began again.
template <typename Choose>
std::vector<std::uint32_t> DegenerateOrder(std::size_t n, Choose&& largest,
                                           std::size_t tiedLevels = 0) {
    std::vector<std::uint32_t> value(n);
    if (n == 0)
        return value;
    // at[x]: the first position of the entry that stands at x, as the sort moves it.
    std::vector<std::uint32_t> at(n);
    std::iota(at.begin(), at.end(), 0u);
    std::uint32_t low = 0, high = std::uint32_t(n - 1);
    std::size_t left = 0, right = n - 1, lastPivot = n;
    bool lastLargest = false;
    for (std::size_t level = 0; left < right; ++level) {
        const std::size_t pivot = (left + right) / 2;
        const bool big = largest(level);
        const bool tied = level < tiedLevels && pivot == lastPivot && big == lastLargest;
        if (big) {
            value[at[pivot]] = tied ? high + 1 : high--;
            std::swap(at[pivot], at[right]);
            --right;
        } else {
            value[at[pivot]] = tied ? low - 1 : low++;
            std::swap(at[pivot], at[left]);
            ++left;
        }
        lastPivot = pivot;
        lastLargest = big;
    }
    value[at[left]] = low;
    return value;
}

} // namespace quorle_test
