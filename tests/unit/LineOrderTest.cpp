#include "quorle/LineOrder.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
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

// A reference sort straight from the procedure, comparing with the collation.
TEST(SortLines, MatchesTheProcedureOnManyEqualLines) {
    std::mt19937 random(7);
    const Lines alphabet = {"a", "A", "b", "B", "\xC3\xA9", "\xC3\x89", "ab", "AB", "aB", ""};
    for (int round = 0; round < 20; ++round) {
        Lines input;
        for (int i = 0; i < 200; ++i)
            input.push_back(alphabet[random() % alphabet.size()] +
                            alphabet[random() % alphabet.size()]);
        Lines expected = input;
        platform::SortKeyMaker maker;
        auto compare = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
            return maker.Compare(expected[std::size_t(x)], expected[std::size_t(y)]);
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
                        std::swap(expected[std::size_t(i)], expected[std::size_t(j)]);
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
        sort(0, std::ptrdiff_t(expected.size()) - 1);

        quorle::LineList list = ListOf(input);
        quorle::SortLines(list);
        ASSERT_EQ(Emitted(list, false, false), expected) << "round " << round;
    }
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
