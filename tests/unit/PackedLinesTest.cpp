// Packed lines: the lines come back as they were, group by group, packed on any
// number of threads, in text order or not; a list out of text order sorts as the
// same lines laid out in its order.
#include "quorle/PackedLines.h"
#include "quorle/LineOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using quorle::Line;
using quorle::LineVector;

// Lines in text order from (gap before the line, length) pairs.
LineVector Laid(const std::vector<std::pair<std::size_t, std::size_t>>& gapsAndLengths) {
    LineVector lines;
    std::size_t end = 0;
    for (auto [gap, length] : gapsAndLengths) {
        lines.push_back(Line(end + gap, length));
        end += gap + length;
    }
    return lines;
}

void ExpectSame(const LineVector& a, const LineVector& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].Offset(), b[i].Offset()) << what << ", line " << i;
        ASSERT_EQ(a[i].Length(), b[i].Length()) << what << ", line " << i;
    }
}

TEST(PackedLines, LinesComeBackGroupByGroupOnAnyThreadCount) {
    // Numbers at the edges of one, two and more bytes, and beyond 32 bits where a
    // size holds them; each is a gap once and a length once, so that the text they
    // lay out stays within a size.
    std::vector<std::size_t> edges = {
        0, 1, 2, 127, 128, 16383, 16384, (std::size_t(1) << 28) - 1, std::size_t(1) << 28};
    if (SIZE_MAX > UINT32_MAX)
        edges.push_back(std::size_t(UINT32_MAX) + 5);
    std::mt19937 random(7);
    std::vector<std::pair<std::string, LineVector>> lists;
    for (std::size_t count :
         {std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(9), std::size_t(1000)}) {
        std::vector<std::pair<std::size_t, std::size_t>> words, spread;
        for (std::size_t i = 0; i < count; ++i) {
            words.push_back({i == 0 ? 0 : 1 + random() % 2, random() % 12}); // LF or CR LF
            spread.push_back({random() % 20000, random() % 20000});
        }
        lists.push_back({std::to_string(count) + " words", Laid(words)});
        lists.push_back({std::to_string(count) + " spread lines", Laid(spread)});
    }
    std::vector<std::pair<std::size_t, std::size_t>> edgeLines;
    for (std::size_t i = 0; i < edges.size(); ++i)
        edgeLines.push_back({edges[i], edges[(i + 1) % edges.size()]});
    lists.push_back({"edge values", Laid(edgeLines)});
    // Out of text order: a gap is then taken modulo a size.
    lists.push_back({"overlapping", {Line(0, 5), Line(3, 4), Line(1, 0)}});
    lists.push_back({"backwards", {Line(10, 2), Line(0, 2), Line(0, 2), Line(5, 0)}});
    lists.push_back({"from the end of a size", {Line(SIZE_MAX / 4, 3), Line(0, SIZE_MAX / 4)}});

    for (const auto& [name, lines] : lists)
        for (unsigned shift : {0u, 3u, 8u})
            for (unsigned threads : {1u, 2u, 3u, 8u}) {
                const std::string what = name + ", groups of 2^" + std::to_string(shift) + ", " +
                                         std::to_string(threads) + " threads";
                platform::Workers workers(threads - 1);
                quorle::PackedLines packed;
                packed.Pack(lines, shift, threads, workers);
                ASSERT_EQ(packed.Count(), lines.size()) << what;
                const std::size_t group = std::size_t(1) << shift;
                LineVector byGroup(((lines.size() + group - 1) / group) * group);
                for (std::size_t g = 0; g * group < lines.size(); ++g)
                    packed.UnpackGroup(g, byGroup.data() + g * group);
                byGroup.resize(lines.size());
                ExpectSame(byGroup, lines, what);
            }
}

// Lines listed out of text order sort as the same lines laid out in the order
// listed; enough of them that the sort packs them.
TEST(PackedLines, ListOutOfTextOrderSortsAsInTextOrder) {
    std::mt19937 random(11);
    std::vector<std::string> words;
    for (int i = 0; i < 70000; ++i) {
        std::string word;
        for (int k = 0, length = 1 + int(random() % 4); k < length; ++k)
            word += "aAbB"[random() % 4];
        words.push_back(word);
    }
    // The text holds the words in one order; the list names them backwards.
    quorle::LineList backwards, inOrder;
    for (const std::string& word : words) {
        backwards.lines.push_back(Line(backwards.text.size(), word.size()));
        backwards.text.insert(backwards.text.end(), word.begin(), word.end());
        backwards.text.push_back('\n');
    }
    std::reverse(backwards.lines.begin(), backwards.lines.end());
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        inOrder.lines.push_back(Line(inOrder.text.size(), word->size()));
        inOrder.text.insert(inOrder.text.end(), word->begin(), word->end());
    }
    for (unsigned threads : {1u, 3u}) {
        quorle::LineList a = backwards, b = inOrder;
        quorle::SortLines(a, threads);
        quorle::SortLines(b, threads);
        ASSERT_EQ(a.lines.size(), b.lines.size());
        for (std::size_t i = 0; i < a.lines.size(); ++i)
            ASSERT_EQ(quorle::LineAt(a, i), quorle::LineAt(b, i))
                << i << ", " << threads << " threads";
    }
}

} // namespace
