// Turning input bytes into lines: the file text split on several threads, standard
// input read by a reader that keeps the line text compacted in place.
#include "quorle/LineReaders.h"

#include "quorle/Parallel.h"

#include <algorithm>
#include <cstring>

namespace quorle {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = '\x1A';

void EndLine(StandardInputReader& reader, LineVector& lines) {
    lines.push_back(Line(reader.lineStart, reader.write - reader.lineStart));
    reader.lineStart = reader.write;
    reader.anyLine = true;
}

// The first `c` at or after `from`, or `end`.
const char* Find(const char* from, const char* end, char c) {
    if (from == end)
        return end; // an empty range may have no storage at all
    const void* found = std::memchr(from, c, std::size_t(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// The next CR, LF and Ctrl-Z of standard input's text, the bytes with a meaning;
// each is searched for again only once it is passed.
class MeaningfulBytes {
  public:
    MeaningfulBytes(const char* from, const char* end)
        : end(end), cr(Find(from, end, kCR)), lf(Find(from, end, kLF)),
          ctrlZ(Find(from, end, kCtrlZ)) {}

    // The first of them at or after `p`, or the end.
    const char* NextFrom(const char* p) {
        if (cr < p)
            cr = Find(p, end, kCR);
        if (lf < p)
            lf = Find(p, end, kLF);
        if (ctrlZ < p)
            ctrlZ = Find(p, end, kCtrlZ);
        return std::min({cr, lf, ctrlZ});
    }

  private:
    const char* end;
    const char* cr;
    const char* lf;
    const char* ctrlZ;
};

// Drops the rest of a line that a Ctrl-Z cut, up to its LF. Returns where the next
// line begins, or `end` when the LF is yet to come.
const char* SkipCutLine(StandardInputReader& reader, const char* p, const char* end) {
    const char* lf = Find(p, end, kLF);
    if (lf == end)
        return end;
    reader.skipping = false;
    reader.atLineStart = true;
    return lf + 1;
}

// Keeps the ordinary bytes [p, to), at least one, as the next text of the current line.
void KeepText(StandardInputReader& reader, char* base, const char* p, const char* to) {
    const std::size_t run = std::size_t(to - p);
    if (base + reader.write != p)
        std::memmove(base + reader.write, p, run);
    reader.write += run;
    reader.atLineStart = false;
}

// What a CR, LF or Ctrl-Z does to the line being read.
void TakeMeaningfulByte(StandardInputReader& reader, char byte, LineVector& lines) {
    switch (byte) {
    case kLF:
        EndLine(reader, lines);
        reader.atLineStart = true;
        break;
    case kCR:
        // Never kept: before an LF it belongs to the line end, elsewhere it is dropped.
        reader.atLineStart = false;
        break;
    default: // Ctrl-Z
        if (reader.atLineStart) {
            // The first line is always read, so a Ctrl-Z there leaves it empty.
            if (!reader.anyLine)
                EndLine(reader, lines);
            reader.ended = true;
        } else {
            EndLine(reader, lines);
            reader.skipping = true;
        }
        break;
    }
}

// Where `threads` shares of text[0, size) begin and end: each share after the first
// begins just after an LF, where a line always begins. Shares may be empty.
std::vector<std::size_t> ShareBounds(const char* text, std::size_t size, unsigned threads) {
    std::vector<std::size_t> bounds{0};
    for (unsigned t = 1; t < threads; ++t) {
        const char* lf =
            Find(text + std::max(bounds.back(), platform::ShareStart(size, t, threads)),
                 text + size, kLF);
        bounds.push_back(std::min(size, std::size_t(lf - text) + 1));
    }
    bounds.push_back(size);
    return bounds;
}

// Appends the lines of shares [0, count) in order, each share copied by a thread
// of its own into the list, which grows once.
void AppendShares(LineVector& lines, std::vector<LineVector>& shares, unsigned count,
                  Workers* workers) {
    std::vector<std::size_t> at{lines.size()};
    for (unsigned t = 0; t < count; ++t)
        at.push_back(at.back() + shares[t].size());
    lines.reserve(at.back() + 1); // room for the last line a reader may still end
    lines.resize(at.back());
    RunOnThreads(workers, count, [&](unsigned t) {
        std::copy(shares[t].begin(), shares[t].end(), lines.begin() + std::ptrdiff_t(at[t]));
        LineVector().swap(shares[t]);
    });
}

// Hands `take` the place and length of each line of [from, to) of the text that
// starts at `begin`, from a line start on.
template <typename Take>
void ForEachLine(const char* begin, const char* from, const char* to, Take&& take) {
    // The next CR and the next LF are each searched for only once they are passed.
    const char* nextCR = Find(from, to, kCR);
    const char* nextLF = Find(from, to, kLF);
    for (const char* p = from; p < to;) {
        if (nextCR < p)
            nextCR = Find(p, to, kCR);
        if (nextLF < p)
            nextLF = Find(p, to, kLF);
        const char* lineEnd = std::min(nextCR, nextLF);
        take(std::size_t(p - begin), std::size_t(lineEnd - p));
        p = lineEnd + 1;
        if (lineEnd < to && *lineEnd == kCR && p < to && *p == kLF)
            ++p;
    }
}

} // namespace

void SplitFileText(std::string_view text, LineVector& lines, unsigned threads, Workers* workers) {
    if (text.empty())
        return;
    const char* begin = text.data();
    if (threads <= 1) {
        const char* end = Find(begin, begin + text.size(), '\0'); // a NUL ends the text
        // Counting first lets the list be allocated once, at its final size.
        lines.reserve(lines.size() + std::size_t(std::count(begin, end, kLF)) + 1);
        ForEachLine(begin, begin, end,
                    [&](std::size_t at, std::size_t length) { lines.push_back(Line(at, length)); });
        return;
    }
    // Each share's lines are counted, then written straight to their places in the
    // list: no list of its own per share, no copying them together. A share ends at
    // its first NUL, and the shares after the first that holds one are left out.
    const std::vector<std::size_t> bounds = ShareBounds(begin, text.size(), threads);
    std::vector<std::size_t> first(threads + 1, 0), ends(threads);
    RunOnThreads(workers, threads, [&](unsigned t) {
        ends[t] = std::size_t(Find(begin + bounds[t], begin + bounds[t + 1], '\0') - begin);
        std::size_t count = 0;
        ForEachLine(begin, begin + bounds[t], begin + ends[t],
                    [&](std::size_t, std::size_t) { ++count; });
        first[t + 1] = count;
    });
    unsigned shares = threads;
    for (unsigned t = 0; t < threads; ++t)
        if (ends[t] != bounds[t + 1]) { // the share holds a NUL
            shares = t + 1;
            break;
        }
    first[0] = lines.size();
    for (unsigned t = 0; t < shares; ++t)
        first[t + 1] += first[t];
    lines.resize(first[shares]);
    // Shares of a megabyte or less of lines would meet in the same large pages.
    if (workers != nullptr)
        platform::TouchLargeArray(lines.data() + first[0],
                                  (first[shares] - first[0]) * sizeof(Line), *workers);
    RunOnThreads(workers, shares, [&](unsigned t) {
        Line* put = lines.data() + first[t];
        ForEachLine(begin, begin + bounds[t], begin + ends[t],
                    [&](std::size_t at, std::size_t length) { *put++ = Line(at, length); });
    });
}

bool FeedStandardInput(StandardInputReader& reader, platform::TextBuffer& text, std::size_t from,
                       std::size_t to, LineVector& lines) {
    char* const base = text.data();
    const char* const end = base + to;
    MeaningfulBytes meaningful(base + from, end);
    for (const char* p = base + from; p < end && !reader.ended;) {
        if (reader.skipping) {
            p = SkipCutLine(reader, p, end);
            continue;
        }
        if (const char* next = meaningful.NextFrom(p); next > p) {
            KeepText(reader, base, p, next);
            p = next;
            if (p == end)
                break;
        }
        TakeMeaningfulByte(reader, *p++, lines);
    }
    return reader.ended;
}

void FinishStandardInput(StandardInputReader& reader, LineVector& lines) {
    if (reader.ended)
        return;
    reader.ended = true;
    if (!reader.atLineStart && !reader.skipping)
        EndLine(reader, lines);
    if (!reader.anyLine)
        EndLine(reader, lines);
}

void LoadInputFile(LineList& list, std::string_view name, Workers& workers) {
    platform::ReadInputFile(name, list.text, &workers);
    SplitFileText(std::string_view(list.text.data(), list.text.size()), list.lines,
                  ThreadsForText(list.text.size()), &workers);
}

void SplitStandardInputText(platform::TextBuffer& text, LineVector& lines, unsigned threads,
                            Workers* workers) {
    const std::size_t size = text.size();
    threads = unsigned(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(size, 1)));
    // Each share keeps its compacted text within itself.
    const std::vector<std::size_t> bounds = ShareBounds(text.data(), size, threads);
    std::vector<StandardInputReader> readers(threads);
    std::vector<LineVector> shares(threads);
    for (unsigned t = 0; t < threads; ++t) {
        readers[t].write = readers[t].lineStart = bounds[t];
        // A share after the first follows a line: a Ctrl-Z that begins it ends the input.
        readers[t].anyLine = t > 0;
    }
    RunOnThreads(workers, threads, [&](unsigned t) {
        FeedStandardInput(readers[t], text, bounds[t], bounds[t + 1], shares[t]);
    });
    // The input ends in the first share that saw its end, or else in the last share
    // that holds any text; what follows is not part of it.
    unsigned last = 0;
    for (unsigned t = 0; t < threads; ++t) {
        if (bounds[t] < bounds[t + 1])
            last = t;
        if (readers[t].ended)
            break;
    }
    AppendShares(lines, shares, last + 1, workers);
    FinishStandardInput(readers[last], lines);
}

void ReadStandardInputLines(LineList& list, Workers& workers) {
    constexpr std::size_t kBlock = 1 << 20;
    // A redirected file is read into a buffer of its size at once.
    if (std::uint64_t length = platform::StandardInputLength(); length > 0 && length < SIZE_MAX / 2)
        list.text.reserve(std::size_t(length) + kBlock);
    // Until a Ctrl-Z comes, the input can end only where its bytes do: blocks are just
    // gathered, and split once all are there, on all cores. After one, the blocks go
    // through the reader as they come, since the input may end at it.
    bool gathering = true;
    std::size_t filled = 0;
    StandardInputReader reader;
    for (;;) {
        // Read straight into the list's buffer behind what is kept so far. The buffer
        // grows geometrically, but only the block about to be read is initialised,
        // so memory not yet needed is never touched.
        const std::size_t at = gathering ? filled : reader.write;
        if (list.text.size() < at + kBlock) {
            if (list.text.capacity() < at + kBlock)
                list.text.reserve(std::max(list.text.capacity() * 2, at + kBlock));
            list.text.resize(at + kBlock);
        }
        std::size_t got = platform::ReadStandardInput(list.text.data() + at, kBlock);
        if (got == 0)
            break;
        if (!gathering) {
            if (FeedStandardInput(reader, list.text, at, at + got, list.lines))
                break;
            continue;
        }
        filled += got;
        if (std::memchr(list.text.data() + at, kCtrlZ, got) == nullptr)
            continue;
        gathering = false;
        if (FeedStandardInput(reader, list.text, 0, filled, list.lines))
            break;
    }
    if (gathering) {
        list.text.resize(filled);
        SplitStandardInputText(list.text, list.lines, ThreadsForText(filled), &workers);
        return;
    }
    FinishStandardInput(reader, list.lines);
    list.text.resize(reader.write);
}

} // namespace quorle
