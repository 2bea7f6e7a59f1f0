// What the platform's own files share with each other, never seen by the program.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::internal {

// Standard output is written out as the program ends, through the checked path...
void FlushStandardOutput();
// ...and by the error report, which must not fail in turn.
void FlushStandardOutputQuietly();

// A text built without the heap, for reports written when memory has run out.
struct FixedText {
    char data[16384];
    std::size_t size = 0;

    void Append(std::string_view text) {
        for (char c : text)
            if (size < sizeof data)
                data[size++] = c;
    }
    std::string_view View() const { return {data, size}; }
};

} // namespace platform::internal
