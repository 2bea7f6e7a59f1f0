// The lines of a list packed into a few bytes each, for the sort, which holds its
// keys meanwhile: in text order a line is a small gap after the one before it and
// a length, two numbers of a byte or two where the list gives each 12 or 8 bytes.
// A list in another order comes back as well: a gap is taken modulo the range of a
// size, and a backward one takes the most bytes a number can.
#pragma once

#include "platform/Threads.h"
#include "quorle/LineList.h"
#include "quorle/VarInts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorle {

class PackedLines {
  public:
    // Packs `lines` in groups of 2^groupShift lines, on `threads` threads.
    void Pack(const LineVector& lines, unsigned groupShift, unsigned threads,
              platform::Workers& workers) {
        const std::size_t n = lines.size();
        shift = groupShift;
        count = n;
        const std::size_t groupCount = (n + (std::size_t(1) << shift) - 1) >> shift;
        groups.assign(groupCount, Group{});
        shares.assign(threads, {});
        workers.Run(threads, [&](unsigned t) {
            const std::size_t first = platform::ShareStart(groupCount, t, threads);
            const std::size_t last = platform::ShareStart(groupCount, t + 1, threads);
            const std::size_t begin = std::min(n, first << shift);
            const std::size_t end = std::min(n, last << shift);
            std::vector<std::uint8_t>& bytes = shares[t];
            bytes.reserve(2 * (end - begin)); // a byte each for most gaps and lengths
            std::vector<std::size_t> starts;  // where each group's bytes begin
            std::size_t lineEnd =
                begin == 0 ? 0 : lines[begin - 1].Offset() + lines[begin - 1].Length();
            for (std::size_t i = begin; i < end; ++i) {
                if ((i & ((std::size_t(1) << shift) - 1)) == 0) {
                    groups[i >> shift].textStart = lineEnd;
                    starts.push_back(bytes.size());
                }
                const Line& line = lines[i];
                PutVarInt(line.Offset() - lineEnd, bytes);
                PutVarInt(line.Length(), bytes);
                lineEnd = line.Offset() + line.Length();
            }
            for (std::size_t g = first; g < last; ++g)
                groups[g].bytes = bytes.data() + starts[g - first];
        });
    }

    // The lines of group `g` into `out`, which has room for a whole group.
    void UnpackGroup(std::size_t g, Line* out) const {
        const std::size_t begin = g << shift;
        const std::size_t end = std::min(count, begin + (std::size_t(1) << shift));
        const std::uint8_t* at = groups[g].bytes;
        std::size_t lineEnd = groups[g].textStart;
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t offset = lineEnd + TakeVarInt(at);
            const std::size_t length = TakeVarInt(at);
            *out++ = Line(offset, length);
            lineEnd = offset + length;
        }
    }

    std::size_t Count() const { return count; }

  private:
    struct Group {
        std::size_t textStart = 0; // where the line before the group ends
        const std::uint8_t* bytes = nullptr;
    };
    unsigned shift = 0;
    std::size_t count = 0;
    std::vector<Group> groups;
    std::vector<std::vector<std::uint8_t>> shares; // each thread's groups' bytes
};

} // namespace quorle
