// Tests of the line readers: a file's text split into lines, and standard input read
// in blocks, whatever the block and share boundaries.
#include "quorle/LineReaders.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

Lines Texts(const platform::TextBuffer& text, const quorle::LineVector& lines) {
    Lines out;
    for (const quorle::Line& line : lines)
        out.emplace_back(text.data() + line.Offset(), line.Length());
    return out;
}

Lines SplitFile(std::string_view bytes, unsigned threads = 1) {
    platform::TextBuffer text(bytes.begin(), bytes.end());
    quorle::LineVector lines;
    quorle::SplitFileText(std::string_view(text.data(), text.size()), lines, threads);
    return Texts(text, lines);
}

// Feeds the bytes in the given block sizes, the last size repeating.
Lines ReadStdin(std::string_view bytes, std::vector<std::size_t> blocks) {
    platform::TextBuffer text;
    quorle::LineVector lines;
    quorle::StandardInputReader reader;
    std::size_t taken = 0, block = 0;
    while (taken < bytes.size()) {
        std::size_t size =
            std::min(blocks[std::min(block++, blocks.size() - 1)], bytes.size() - taken);
        // As the real reader does: the new block lands behind the kept text.
        text.resize(reader.write + size);
        std::copy_n(bytes.data() + taken, size, text.data() + reader.write);
        taken += size;
        if (quorle::FeedStandardInput(reader, text, reader.write, reader.write + size, lines))
            break;
    }
    quorle::FinishStandardInput(reader, lines);
    return Texts(text, lines);
}

Lines SplitStdin(std::string_view bytes, unsigned threads) {
    platform::TextBuffer text(bytes.begin(), bytes.end());
    quorle::LineVector lines;
    quorle::SplitStandardInputText(text, lines, threads);
    return Texts(text, lines);
}

struct Case {
    std::string bytes;
    Lines expected;
};

TEST(SplitFileText, LineEndsAndNul) {
    const Case cases[] = {
        {"", {}},
        {std::string("\0abc", 4), {}},
        {"a\rb\r\nc", {"a", "b", "c"}},
        {"x\n\n", {"x", ""}},
        {"x\n", {"x"}},
        {"x\r\r\n", {"x", ""}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {std::string("ab\0c\nd", 6), {"ab"}},
        {"a\x1A"
         "b\nc",
         {"a\x1A"
          "b",
          "c"}},
        {"last", {"last"}},
    };
    for (const Case& c : cases)
        for (unsigned threads : {1u, 2u, 5u})
            EXPECT_EQ(SplitFile(c.bytes, threads), c.expected)
                << testing::PrintToString(c.bytes) << " on " << threads << " threads";
}

// A whole standard input on many threads: a Ctrl-Z that ends the input in one share
// drops every later share; one inside a line does not.
TEST(StandardInputReader, SharesGiveTheLinesOfOne) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(i) + (i % 5 == 0 ? "\r\n" : i % 7 == 0 ? "\x1A cut\n" : "\n");
    std::string ended = text + "\x1A" + text;
    for (const std::string& input : {text, ended, text + "tail\r"}) {
        const Lines one = ReadStdin(input, {input.size() + 1});
        for (unsigned threads : {2u, 3u, 16u, 64u})
            EXPECT_EQ(SplitStdin(input, threads), one) << threads << " threads";
    }
    EXPECT_EQ(ReadStdin(ended, {ended.size() + 1}).size(), 3000u);
}

// Shares of the text begin after an LF, so a CR LF pair is never split between them.
TEST(SplitFileText, SharesGiveTheLinesOfOne) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
    text += "tail";
    const Lines one = SplitFile(text, 1);
    ASSERT_EQ(one.size(), 5001u);
    for (unsigned threads : {2u, 3u, 16u, 64u})
        EXPECT_EQ(SplitFile(text, threads), one) << threads << " threads";
    // A NUL ends the text in the share that holds it; the shares after it are left out.
    const std::string cut = text.substr(0, text.size() / 3) + '\0' + text.substr(text.size() / 3);
    const Lines beforeNul = SplitFile(cut, 1);
    ASSERT_LT(beforeNul.size(), 2000u);
    for (unsigned threads : {2u, 3u, 16u, 64u})
        EXPECT_EQ(SplitFile(cut, threads), beforeNul) << threads << " threads";
}

TEST(StandardInputReader, LinesWhateverTheBlockSplit) {
    const Case cases[] = {
        {"", {""}},
        {"a\rb\r\nc", {"ab", "c"}},
        {"x\n\n", {"x", ""}},
        {"x\n", {"x"}},
        {"x\r\n", {"x"}},
        {"x\n\r", {"x", ""}},
        {"ab\n\x1A"
         "cd",
         {"ab"}},
        {"\x1A"
         "ab\ncd\n",
         {""}},
        {"ab\x1A"
         "cd\nef\n",
         {"ab", "ef"}},
        {"ab\x1A"
         "cd",
         {"ab"}},
        {"\r\x1A"
         "x\ny",
         {"", "y"}},
        {"a\n\x1A\nb\n", {"a"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"\x1A", {""}},
        {"one\ntwo", {"one", "two"}},
    };
    for (const Case& c : cases) {
        // Whole, byte by byte, and split in two at every place.
        EXPECT_EQ(ReadStdin(c.bytes, {c.bytes.size() + 1}), c.expected)
            << testing::PrintToString(c.bytes);
        EXPECT_EQ(ReadStdin(c.bytes, {1}), c.expected) << testing::PrintToString(c.bytes);
        for (std::size_t split = 1; split < c.bytes.size(); ++split)
            EXPECT_EQ(ReadStdin(c.bytes, {split, c.bytes.size()}), c.expected)
                << testing::PrintToString(c.bytes) << " split at " << split;
        for (unsigned threads : {1u, 2u, 3u, 8u})
            EXPECT_EQ(SplitStdin(c.bytes, threads), c.expected)
                << testing::PrintToString(c.bytes) << " on " << threads << " threads";
    }
}

} // namespace
