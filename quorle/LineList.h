// The lines of one run: a single buffer holding the input text, and each line a
// view into it. Sorting reorders the views, never the text.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorle {

// A line's place in the text and its length. Left uninitialised when a list is
// made longer, since every line is then written. On a 64-bit system both take 48
// bits, so that a line costs 12 bytes instead of 16 (the list is one of the largest
// things a run holds); on a 32-bit one a size is 32 bits anyway.
#if SIZE_MAX > UINT32_MAX
class Line {
  public:
    Line() = default;
    Line(std::size_t offset, std::size_t length)
        : offsetLow(std::uint32_t(offset)), lengthLow(std::uint32_t(length)),
          offsetHigh(std::uint16_t(std::uint64_t(offset) >> 32)),
          lengthHigh(std::uint16_t(std::uint64_t(length) >> 32)) {}
    std::size_t Offset() const { return std::size_t(offsetLow) | std::size_t(offsetHigh) << 32; }
    std::size_t Length() const { return std::size_t(lengthLow) | std::size_t(lengthHigh) << 32; }

  private:
    std::uint32_t offsetLow, lengthLow;
    std::uint16_t offsetHigh, lengthHigh;
};
static_assert(sizeof(Line) == 12);
#else
class Line {
  public:
    Line() = default;
    Line(std::size_t offset, std::size_t length) : offset(offset), length(length) {}
    std::size_t Offset() const { return offset; }
    std::size_t Length() const { return length; }

  private:
    std::size_t offset, length;
};
#endif

using LineVector = std::vector<Line, platform::UninitializedAllocator<Line>>;

struct LineList {
    platform::TextBuffer text;
    LineVector lines;
};

inline std::string_view TextOf(const LineList& list, const Line& line) {
    return {list.text.data() + line.Offset(), line.Length()};
}

inline std::string_view LineAt(const LineList& list, std::size_t index) {
    return TextOf(list, list.lines[index]);
}

} // namespace quorle
