#include "quorle/LineOrder.h"

#include <cstdint>
#include <utility>

namespace quorle {
namespace {

// One line as the sort sees it. The sort key of the line is made once; its first
// bytes are kept inline, so that most comparisons look at nothing else.
struct SortEntry {
    std::uint64_t prefix; // the key's first 8 bytes, big-endian, zero-padded
    const std::uint8_t* key;
    std::uint32_t keyLength;
    std::uint32_t line;
};

std::uint64_t KeyPrefix(const std::uint8_t* key, std::size_t length) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? key[i] : 0);
    return prefix;
}

// memcmp order of the whole keys, a proper prefix first.
int CompareEntries(const SortEntry& a, const SortEntry& b) {
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix ? -1 : 1;
    std::uint32_t common = a.keyLength < b.keyLength ? a.keyLength : b.keyLength;
    if (common > 8)
        if (int order = std::memcmp(a.key + 8, b.key + 8, common - 8); order != 0)
            return order;
    return (a.keyLength > b.keyLength) - (a.keyLength < b.keyLength);
}

// The quicksort whose handling of equal lines the output depends on. The pivot
// is followed by its index while the partition moves it. The left range is set
// aside and the loop goes on with the right one; ranges never overlap, so the
// order in which they are done does not change the result, and setting them aside
// on the heap keeps a bad input from exhausting the stack.
void Quicksort(std::vector<SortEntry>& entries) {
    SortEntry* e = entries.data();
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> pending;
    pending.emplace_back(0, std::ptrdiff_t(entries.size()) - 1);
    while (!pending.empty()) {
        auto [left, right] = pending.back();
        pending.pop_back();
        for (;;) {
            std::ptrdiff_t i = left, j = right, p = (left + right) / 2;
            do {
                while (CompareEntries(e[i], e[p]) < 0)
                    ++i;
                while (CompareEntries(e[j], e[p]) > 0)
                    --j;
                if (i <= j) {
                    std::swap(e[i], e[j]);
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (left < j)
                pending.emplace_back(left, j);
            left = i;
            if (i >= right)
                break;
        }
    }
}

} // namespace

void SortLines(LineList& list) {
    const std::size_t n = list.lines.size();
    if (n < 2)
        return;
    if (n > UINT32_MAX)
        platform::RaiseOutOfMemory();

    std::vector<SortEntry> entries(n);
    {
        platform::SortKeyMaker maker;
        std::vector<std::uint8_t> keys;
        std::vector<std::size_t> keyOffsets(n);
        for (std::size_t i = 0; i < n; ++i) {
            keyOffsets[i] = keys.size();
            std::size_t length = maker.AppendKey(LineAt(list, i), keys);
            if (length > UINT32_MAX)
                platform::RaiseOutOfMemory();
            entries[i].keyLength = std::uint32_t(length);
            entries[i].line = std::uint32_t(i);
        }
        for (std::size_t i = 0; i < n; ++i) {
            entries[i].key = keys.data() + keyOffsets[i];
            entries[i].prefix = KeyPrefix(entries[i].key, entries[i].keyLength);
        }
        Quicksort(entries);

        std::vector<Line> sorted(n);
        for (std::size_t i = 0; i < n; ++i)
            sorted[i] = list.lines[entries[i].line];
        list.lines.swap(sorted);
    }
}

} // namespace quorle
