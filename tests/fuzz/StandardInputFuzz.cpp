// Standard input's lines: the same wherever the blocks split, never anything but
// bytes of the input in their order, and what the rules say byte by byte.
#include "FuzzCheck.h"
#include "quorle/LineReaders.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Feeds the input in the given block sizes as the real reader does: each block
// lands behind the text kept so far.
Lines Read(const std::string& input, const std::vector<std::size_t>& blocks) {
    platform::TextBuffer text;
    quorle::LineVector lines;
    quorle::StandardInputReader reader;
    std::size_t taken = 0;
    for (std::size_t block = 0; taken < input.size(); ++block) {
        std::size_t size = block < blocks.size() ? blocks[block] : input.size() - taken;
        size = std::min(std::max<std::size_t>(size, 1), input.size() - taken);
        text.resize(reader.write + size);
        std::copy_n(input.data() + taken, size, text.data() + reader.write);
        std::size_t from = reader.write;
        taken += size;
        // Whatever the vector holds beyond the block is off limits to the reader.
        char* const spare = text.data() + text.size();
        const std::size_t spareSize = text.capacity() - text.size();
        ASAN_POISON_MEMORY_REGION(spare, spareSize);
        bool ended = quorle::FeedStandardInput(reader, text, from, from + size, lines);
        ASAN_UNPOISON_MEMORY_REGION(spare, spareSize);
        FUZZ_CHECK(reader.write <= from + size);
        if (ended)
            break;
    }
    quorle::FinishStandardInput(reader, lines);
    Lines out;
    for (const quorle::Line& line : lines) {
        FUZZ_CHECK(line.Offset() + line.Length() <= reader.write);
        out.emplace_back(text.data() + line.Offset(), line.Length());
    }
    return out;
}

// The rules taken one byte at a time.
// The whole input at once, split in `threads` shares.
Lines SplitWhole(const std::string& input, unsigned threads) {
    platform::TextBuffer text(input.begin(), input.end());
    quorle::LineVector lines;
    quorle::SplitStandardInputText(text, lines, threads);
    Lines out;
    for (const quorle::Line& line : lines)
        out.emplace_back(text.data() + line.Offset(), line.Length());
    return out;
}

Lines Reference(const std::string& input) {
    Lines lines;
    std::string current;
    bool started = false, skipping = false;
    for (char c : input) {
        if (skipping) {
            if (c == '\n')
                skipping = started = false;
        } else if (c == '\n') {
            lines.push_back(current);
            current.clear();
            started = false;
        } else if (c == '\r') {
            started = true;
        } else if (c == '\x1A') {
            if (!started) {
                if (lines.empty())
                    lines.emplace_back();
                return lines;
            }
            lines.push_back(current);
            current.clear();
            skipping = true;
        } else {
            current += c;
            started = true;
        }
    }
    if (started && !skipping)
        lines.push_back(current);
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    std::vector<std::size_t> blocks(provider.ConsumeIntegralInRange<std::size_t>(0, 16));
    for (std::size_t& block : blocks)
        block = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string input = provider.ConsumeRemainingBytesAsString();

    const Lines whole = Read(input, {});
    FUZZ_CHECK(Read(input, blocks) == whole);
    FUZZ_CHECK(SplitWhole(input, 1 + unsigned(blocks.size() % 4)) == whole);
    FUZZ_CHECK(Read(input, std::vector<std::size_t>(input.size(), 1)) == whole);
    FUZZ_CHECK(whole == Reference(input));

    // Every line is kept bytes of the input, in input order, none of them a line end.
    std::size_t at = 0;
    for (const std::string& line : whole) {
        FUZZ_CHECK(line.find_first_of(std::string("\r\n\x1A", 3)) == std::string::npos);
        for (char c : line) {
            while (at < input.size() && input[at] != c)
                ++at;
            FUZZ_CHECK(at < input.size());
            ++at;
        }
    }
    return 0;
}
