// Tests of the line order as a whole: the procedure's order on every thread count and
// shape of key, the degenerate arrangement, and the result formatted in blocks.
#include "quorle/LineOrder.h"
#include "quorle/ResultWriter.h"

#include "platform/Platform.h"
#include "quorle/Quicksort.h"
#include "tests/support/DegenerateOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>

namespace {

using Lines = std::vector<std::string>;

quorle::LineList ListOf(const Lines& lines) {
    quorle::LineList list;
    for (const std::string& line : lines) {
        list.lines.push_back({list.text.size(), line.size()});
        list.text.insert(list.text.end(), line.begin(), line.end());
    }
    return list;
}

Lines Emitted(const quorle::LineList& list, bool descending, bool dropDuplicates) {
    Lines out;
    quorle::EmitResult(list, descending, dropDuplicates,
                       [&out](std::string_view line) { out.emplace_back(line); });
    return out;
}

// What FormatResult must write: each emitted line with CR LF.
std::string EmittedBytes(const quorle::LineList& list, bool descending, bool dropDuplicates) {
    std::string bytes;
    for (const std::string& line : Emitted(list, descending, dropDuplicates))
        bytes += line + "\r\n";
    return bytes;
}

// The order-equal lines end where the quicksort leaves them, not in input order.
TEST(SortLines, EqualLinesEndWhereTheQuicksortLeavesThem) {
    struct Case {
        Lines input, sorted, ascendingDropped, descendingDropped;
    };
    const Case cases[] = {
        {{"a", "A", "a"}, {"a", "A", "a"}, {"a", "A", "a"}, {"a", "A", "a"}},
        {{"b", "a", "A", "B", "a"},
         {"A", "a", "a", "b", "B"},
         {"A", "a", "b", "B"},
         {"B", "b", "a", "A"}},
        {{"pear", "Apple", "apple", "Pear", "apple"},
         {"apple", "apple", "Apple", "pear", "Pear"},
         {"apple", "Apple", "pear", "Pear"},
         {"Pear", "pear", "Apple", "apple"}},
        {{"only"}, {"only"}, {"only"}, {"only"}},
        {{"", "b", "", ""}, {"", "", "", "b"}, {"", "b"}, {"b", ""}},
        {{"a ", "a"}, {"a", "a "}, {"a", "a "}, {"a ", "a"}},
    };
    for (const Case& c : cases) {
        quorle::LineList list = ListOf(c.input);
        quorle::SortLines(list);
        const std::string shown = testing::PrintToString(c.input);
        EXPECT_EQ(Emitted(list, false, false), c.sorted) << shown;
        Lines reversed(c.sorted.rbegin(), c.sorted.rend());
        EXPECT_EQ(Emitted(list, true, false), reversed) << shown;
        EXPECT_EQ(Emitted(list, false, true), c.ascendingDropped) << shown;
        EXPECT_EQ(Emitted(list, true, true), c.descendingDropped) << shown;
    }
}

// The lines in the order the sort's procedure leaves them, compared by the collation
// itself rather than by keys: the reference the sort is checked against.
Lines ProcedureOrder(Lines lines) {
    platform::SortKeyMaker maker;
    auto compare = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
        return maker.Compare(lines[std::size_t(x)], lines[std::size_t(y)]);
    };
    std::function<void(std::ptrdiff_t, std::ptrdiff_t)> sort = [&](std::ptrdiff_t l,
                                                                   std::ptrdiff_t r) {
        for (;;) {
            std::ptrdiff_t i = l, j = r, p = (l + r) / 2;
            do {
                while (compare(i, p) < 0)
                    ++i;
                while (compare(j, p) > 0)
                    --j;
                if (i <= j) {
                    std::swap(lines[std::size_t(i)], lines[std::size_t(j)]);
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (l < j)
                sort(l, j);
            l = i;
            if (i >= r)
                return;
        }
    };
    if (!lines.empty())
        sort(0, std::ptrdiff_t(lines.size()) - 1);
    return lines;
}

TEST(SortLines, MatchesTheProcedureOnManyEqualLines) {
    std::mt19937 random(7);
    const Lines alphabet = {"a", "A", "b", "B", "\xC3\xA9", "\xC3\x89", "ab", "AB", "aB", ""};
    for (int round = 0; round < 20; ++round) {
        Lines input;
        for (int i = 0; i < 200; ++i)
            input.push_back(alphabet[random() % alphabet.size()] +
                            alphabet[random() % alphabet.size()]);
        quorle::LineList list = ListOf(input);
        quorle::SortLines(list);
        ASSERT_EQ(Emitted(list, false, false), ProcedureOrder(input)) << "round " << round;
    }
}

// Sorted on each thread count, with the parallel steps taken on far smaller ranges
// than a run takes them, the lines come out in the procedure's order. Lines may be
// 100 KB long: the place of the first difference says enough.
void ExpectTheProcedureOrderOn(const Lines& input, std::initializer_list<unsigned> threadCounts) {
    const Lines expected = ProcedureOrder(input);
    quorle::QuicksortSettings parallelSoon;
    parallelSoon.shareRange = 16;
    parallelSoon.partitionShare = 128;
    for (unsigned threads : threadCounts) {
        quorle::LineList list = ListOf(input);
        quorle::SortLines(list, threads, nullptr, nullptr, parallelSoon);
        const Lines got = Emitted(list, false, false);
        ASSERT_EQ(got.size(), expected.size()) << "on " << threads << " threads";
        const auto wrong = std::mismatch(got.begin(), got.end(), expected.begin()).first;
        EXPECT_EQ(wrong - got.begin(), got.end() - got.begin())
            << "first out of order, on " << threads << " threads";
    }
}

// Keys of more than 64 KiB are compared where they were made, not copied among their
// chunk's records. Long lines that differ only near their ends or tie, spread over
// the chunks, among short lines and middling ones that begin as they do, so that
// every kind of key meets every other after their prefixes tie.
TEST(SortLines, LongLinesAmongShortOnesMatchTheProcedure) {
    std::mt19937 random(13);
    std::string body;
    for (int i = 0; i < 100000; ++i)
        body += char((random() % 2 ? 'a' : 'A') + random() % 26);
    {
        platform::SortKeyMaker maker;
        std::vector<std::uint8_t> key;
        ASSERT_GT(maker.AppendKey(body, key), std::size_t(1) << 16) << "not a long key";
    }
    const Lines tails = {"", "a", "A", "b", "B", "ab", "aB", "\xC3\xA9", "e", "E", "z"};
    Lines input;
    for (int copy = 0; copy < 2; ++copy)
        for (const std::string& tail : tails)
            input.push_back(body + tail);
    for (std::size_t length : {0, 3, 8, 9, 20, 5000, 40000})
        for (const char* tail : {"", "b", "B"})
            input.push_back(body.substr(0, length) + tail);
    while (input.size() < 1000)
        input.push_back(std::string(1 + random() % 3, char('a' + random() % 3)) +
                        body.substr(0, random() % 12));
    std::shuffle(input.begin(), input.end(), random); // about six long lines a chunk
    ExpectTheProcedureOrderOn(input, {1u, 2u, 5u});
}

// Enough lines for every step of a large sort, of every shape of key: empty, shorter
// than a prefix, many alike, alike in their first bytes and apart only later or in
// length, and longer than 64 KiB; on every thread count the procedure's order.
TEST(SortLines, KeysOfEveryShapeMatchTheProcedureOnAnyThreadCount) {
    std::mt19937 random(17);
    std::string body;
    for (int i = 0; i < 70000; ++i)
        body += char('a' + random() % 26);
    const Lines stems = {"",
                         "a",
                         "B",
                         "ab",
                         "interchangeable",
                         "Interchangeably",
                         "interchange",
                         "\xC3\xA9t\xC3\xA9",
                         "ete"};
    Lines input;
    for (const char* tail : {"", "x", "X", "\xC3\xA9"})
        input.push_back(body + tail);
    while (input.size() < 6000) {
        std::string line = stems[random() % stems.size()];
        for (unsigned letters = random() % 4; letters > 0; --letters)
            line += char((random() % 2 ? 'a' : 'A') + random() % 26);
        if (random() % 4 == 0)
            line += std::string(random() % 3, ' ');
        input.push_back(line);
    }
    std::shuffle(input.begin(), input.end(), random);
    ExpectTheProcedureOrderOn(input, {1u, 2u, 3u, 8u, 15u});
}

} // namespace

namespace {

// Threads may never change the result: many order-equal, non-identical lines (case
// variants, accents at a later level) make any difference in the equal-order rule show.
TEST(SortLines, ThreadCountNeverChangesTheResult) {
    std::mt19937 random(11);
    const char* stems[] = {"apple", "Apple", "APPLE", "pear", "Pear", "\xC3\xA9t\xC3\xA9", "ete"};
    Lines input;
    for (int i = 0; i < 300000; ++i) {
        std::string line = stems[random() % 7];
        if (random() % 2)
            line += char('a' + random() % 3);
        if (random() % 3 == 0)
            line[0] = char(std::toupper(static_cast<unsigned char>(line[0])));
        input.push_back(line);
    }
    quorle::LineList one = ListOf(input);
    quorle::SortLines(one, 1);
    const Lines expected = Emitted(one, false, false);
    for (unsigned threads : {2u, 3u, 8u, 16u}) {
        quorle::LineList many = ListOf(input);
        quorle::SortLines(many, threads);
        ASSERT_EQ(Emitted(many, false, false), expected) << threads << " threads";
    }
}

// Lists long enough for the sort's arrays to hand their memory on, one to the next:
// every line comes out once, in order, on one thread and on many. The lines are all
// different, so that nothing but the order decides where each goes.
TEST(SortLines, ListsWhoseArraysPassTheirMemoryOnComeOutInOrder) {
    std::mt19937 random(19);
    Lines input;
    for (int i = 0; i < 400000; ++i) {
        std::string line = std::to_string(i);
        for (char& c : line)
            c = char((random() % 2 ? 'a' : 'A') + (c - '0'));
        input.push_back(line);
    }
    std::shuffle(input.begin(), input.end(), random);
    Lines bytewise = input;
    std::sort(bytewise.begin(), bytewise.end());
    platform::SortKeyMaker maker;
    for (unsigned threads : {1u, 15u}) {
        quorle::LineList list = ListOf(input);
        quorle::SortLines(list, threads);
        Lines got = Emitted(list, false, false);
        for (std::size_t i = 1; i < got.size(); ++i)
            ASSERT_LE(maker.Compare(got[i - 1], got[i]), 0) << i << " on " << threads << " threads";
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, bytewise) << threads << " threads";
    }
}

} // namespace

namespace {

// The block writer must give exactly what the line sink gives, CR LF added.
TEST(FormatResult, SameBytesAsEmitResultForAnyThreadCount) {
    const Lines inputs[] = {{"only"},
                            {"a", "a"},
                            {"", "", "x", "x", "x", "y", ""},
                            {"b", "a", "A", "B", "a", "b", "b"}};
    for (const Lines& input : inputs) {
        quorle::LineList list = ListOf(input);
        quorle::SortLines(list, 1);
        for (bool descending : {false, true}) {
            for (bool drop : {false, true}) {
                const std::string expected = EmittedBytes(list, descending, drop);
                for (unsigned threads : {1u, 2u, 3u, 7u, 20u}) {
                    std::string got;
                    quorle::FormatResult(list, descending, drop, threads,
                                         [&got](std::string_view block) { got += block; });
                    EXPECT_EQ(got, expected)
                        << testing::PrintToString(input) << " descending " << descending << " drop "
                        << drop << " threads " << threads;
                }
            }
        }
    }
}

} // namespace

namespace {

// Written block by block while later blocks are formatted: small blocks, many of
// them, runs of identical lines across block edges, and as many threads as blocks
// in flight allow.
TEST(FormatResult, BlocksWrittenWhileOthersAreFormattedGiveTheSameBytes) {
    std::mt19937 random(3);
    Lines input;
    for (int i = 0; i < 20000; ++i)
        input.push_back(std::string(random() % 3, 'a') + (random() % 2 ? "B" : "b"));
    quorle::LineList list = ListOf(input);
    quorle::SortLines(list, 4);
    for (bool descending : {false, true}) {
        for (bool drop : {false, true}) {
            const std::string expected = EmittedBytes(list, descending, drop);
            for (unsigned threads : {2u, 3u, 8u}) {
                platform::Workers workers(threads);
                std::string got;
                std::size_t writes = 0;
                quorle::FormatResult(
                    list, descending, drop, threads,
                    [&](std::string_view block) {
                        got += block;
                        ++writes;
                    },
                    &workers, 64);
                EXPECT_EQ(got, expected)
                    << "descending " << descending << " drop " << drop << " threads " << threads;
                EXPECT_GT(writes, 100u) << "not written block by block";
            }
        }
    }
}

// Japanese keys may be made on fewer threads than the rest of the sort uses; the
// result is still the one thread's. Kana of each kind, long marks and case variants
// of a Latin tail give many order-equal lines.
TEST(ShiftJisSortLines, ThreadCountNeverChangesTheResult) {
    std::mt19937 random(5);
    const char* stems[] = {"\x82\xA0",         "\x83\x41", "\xB1", "\x82\xA0\x81\x5B",
                           "\x82\xA9\x82\xC8", "\x88\x9F", "ab"};
    Lines input;
    for (int i = 0; i < 40000; ++i)
        input.push_back(std::string(stems[random() % 7]) + (random() % 2 ? "x" : "X") +
                        stems[random() % 7]);
    quorle::LineList one = ListOf(input);
    quorle::SortLines(one, 1);
    const Lines expected = Emitted(one, false, false);
    for (unsigned threads : {3u, 8u}) {
        quorle::LineList many = ListOf(input);
        quorle::SortLines(many, threads);
        ASSERT_EQ(Emitted(many, false, false), expected) << threads << " threads";
    }
}

} // namespace

namespace {

using quorle_test::DegenerateOrder;

// Which levels of the arrangement take the largest entry as pivot: always (the
// recursion goes deep), never (the loop does) and a mix of both.
using Pattern = bool (*)(std::size_t level);
const Pattern kPatterns[] = {
    [](std::size_t) { return true; },
    [](std::size_t) { return false; },
    [](std::size_t level) { return ((level * 2654435761u) >> 13 & 1) != 0; },
};

// The arrangement is what the guard is tested against: each partition of the
// quicksort leaves all but one entry on one side, with the ties the arrangement
// allows or without. Without, the values are a permutation.
TEST(DegenerateOrder, EveryPartitionSplitsOffOneEntry) {
    for (Pattern largest : kPatterns) {
        for (std::size_t n : {1, 2, 3, 4, 5, 8, 101, 1000}) {
            for (std::size_t tiedLevels : {std::size_t(0), n}) {
                std::vector<std::uint32_t> e = DegenerateOrder(n, largest, tiedLevels);
                std::vector<std::uint32_t> values = e, all(n);
                std::sort(values.begin(), values.end());
                std::iota(all.begin(), all.end(), 0u);
                const std::size_t distinct =
                    std::size_t(std::unique(values.begin(), values.end()) - values.begin());
                if (tiedLevels == 0) {
                    ASSERT_EQ(values, all) << n;
                } else if (n >= 100) {
                    ASSERT_LT(distinct, n * 9 / 10) << n << ": few ties";
                }
                auto compare = [](std::uint32_t a, std::uint32_t b) { return (a > b) - (a < b); };
                quorle::Range range{0, std::ptrdiff_t(n) - 1};
                for (std::size_t level = 0; range.first < range.second; ++level) {
                    const auto [i, j] = quorle::PartitionSequentially(e.data(), range, compare);
                    const std::string where = std::to_string(n) + " entries, tied levels " +
                                              std::to_string(tiedLevels) + ", level " +
                                              std::to_string(level);
                    if (largest(level)) { // the right part is the last entry alone
                        ASSERT_EQ(j, range.second - 1) << where;
                        ASSERT_EQ(i, range.second) << where;
                        range.second = j;
                    } else { // the left part is empty
                        ASSERT_LE(j, range.first) << where;
                        ASSERT_EQ(i, range.first + 1) << where;
                        range.first = i;
                    }
                }
            }
        }
    }
}

// An entry of the quicksort's tests: equal values stay told apart by where they
// started, so that where the sort leaves them shows.
struct Tagged {
    std::uint32_t value, start;
};

// Where the entries that end at each position started: sorted by the quicksort on
// `threads` threads, with thresholds small enough that the parallel steps run on a
// few thousand entries. Counts the comparisons in `comparisons` when given.
std::vector<std::uint32_t> SortedStarts(const std::vector<std::uint32_t>& values, unsigned threads,
                                        bool guarded,
                                        std::atomic<std::size_t>* comparisons = nullptr) {
    std::vector<Tagged> e(values.size());
    for (std::size_t x = 0; x < e.size(); ++x)
        e[x] = {values[x], std::uint32_t(x)};
    auto compare = [comparisons](const Tagged& a, const Tagged& b) {
        if (comparisons != nullptr)
            comparisons->fetch_add(1, std::memory_order_relaxed);
        return (a.value > b.value) - (a.value < b.value);
    };
    quorle::QuicksortSettings settings;
    settings.guard.guarded = guarded;
    settings.shareRange = 64;
    settings.partitionShare = 1024;
    platform::Workers workers(threads - 1);
    quorle::Quicksort(e.data(), e.size(), compare, threads, workers, settings);
    std::vector<std::uint32_t> starts(e.size());
    for (std::size_t x = 0; x < e.size(); ++x)
        starts[x] = e[x].start;
    return starts;
}

// The arrangement with distinct values; with ties among the pivots of the first
// forty levels, so that the guard's first try fails and a later one succeeds;
// with ties all along, so that no try succeeds; and with each value made four
// times as common, which leaves the partitions nearly even.
struct TieCase {
    const char* name;
    std::size_t tiedLevels;
    std::uint32_t divisor;
};
const TieCase kTieCases[] = {
    {"distinct", 0, 1},
    {"ties in the first levels", 40, 1},
    {"ties all along", SIZE_MAX, 1},
    {"every value four times", 0, 4},
};

std::vector<std::uint32_t> DegenerateValues(std::size_t n, Pattern largest, const TieCase& ties) {
    std::vector<std::uint32_t> values = DegenerateOrder(n, largest, ties.tiedLevels);
    for (std::uint32_t& value : values)
        value /= ties.divisor;
    return values;
}

// Distinct entries in the degenerate arrangement are sorted with n log n
// comparisons, where the quicksort alone takes n²/2; and so are those whose ties
// are all split apart in the first levels.
TEST(Quicksort, DegenerateArrangementTakesFewComparisons) {
    const std::size_t n = 50000;
    for (const TieCase& ties : {kTieCases[0], kTieCases[1]}) {
        for (Pattern largest : kPatterns) {
            const std::vector<std::uint32_t> values = DegenerateValues(n, largest, ties);
            for (unsigned threads : {1u, 4u}) {
                std::atomic<std::size_t> comparisons{0};
                const std::vector<std::uint32_t> starts =
                    SortedStarts(values, threads, true, &comparisons);
                for (std::size_t x = 1; x < n; ++x)
                    ASSERT_LE(values[starts[x - 1]], values[starts[x]]) << ties.name;
                // A try fails while ties are left, so the tries that come later
                // are further apart: after 30 levels, 90, 210 and so on.
                EXPECT_LT(comparisons.load(), (6 * 16 + 4 * ties.tiedLevels) * n)
                    << ties.name << ", " << threads << " threads";
            }
        }
    }
}

// With equal entries or without, the guarded sort leaves every entry where the
// quicksort alone does, on any number of threads.
TEST(Quicksort, DegenerateArrangementEndsAsTheQuicksortAloneLeavesIt) {
    for (const TieCase& ties : kTieCases) {
        for (Pattern largest : kPatterns) {
            const std::vector<std::uint32_t> values = DegenerateValues(5000, largest, ties);
            const std::vector<std::uint32_t> expected = SortedStarts(values, 1, false);
            for (unsigned threads : {1u, 3u})
                ASSERT_EQ(SortedStarts(values, threads, true), expected)
                    << ties.name << ", " << threads << " threads";
        }
    }
}

// Lines in the degenerate arrangement: eight digits after an x whose case tells
// apart the lines of equal value, which compare equal. The lines compare as their
// values do, so the quicksort alone leaves them as it leaves the values.
TEST(SortLines, DegenerateArrangementEndsAsTheQuicksortAloneLeavesIt) {
    // Ties all along leave the quicksort quadratic: that case is smaller.
    const std::pair<const TieCase&, std::size_t> cases[] = {
        {kTieCases[0], 20000}, {kTieCases[1], 20000}, {kTieCases[2], 3000}, {kTieCases[3], 20000}};
    for (const auto& [ties, n] : cases) {
        const std::vector<std::uint32_t> values = DegenerateValues(n, kPatterns[2], ties);
        Lines input;
        for (std::size_t x = 0; x < values.size(); ++x) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%08u", 10000000 + 7 * values[x]);
            input.push_back((x % 2 ? "X" : "x") + std::string(digits));
        }
        Lines expected;
        for (std::uint32_t start : SortedStarts(values, 1, false))
            expected.push_back(input[start]);
        quorle::QuicksortSettings parallelSoon;
        parallelSoon.shareRange = 64;
        parallelSoon.partitionShare = 1024;
        for (unsigned threads : {1u, 4u}) {
            quorle::LineList list = ListOf(input);
            quorle::SortLines(list, threads, nullptr, nullptr, parallelSoon);
            ASSERT_EQ(Emitted(list, false, false), expected) << ties.name << ", " << threads;
        }
    }
}

} // namespace
