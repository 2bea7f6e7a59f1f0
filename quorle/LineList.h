// The lines of one run: a single buffer holding the input text, and each line a
// view into it. Sorting reorders the views, never the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorle {

struct Line {
    std::size_t offset = 0;
    std::size_t length = 0;
};

struct LineList {
    std::vector<char> text;
    std::vector<Line> lines;
};

inline std::string_view LineAt(const LineList& list, std::size_t index) {
    const Line& line = list.lines[index];
    return {list.text.data() + line.offset, line.length};
}

// The bytes the result takes at most: every line with its CR LF.
inline std::uint64_t ResultSizeBound(const LineList& list) {
    std::uint64_t size = 0;
    for (const Line& line : list.lines)
        size += line.length + 2;
    return size;
}

} // namespace quorle
