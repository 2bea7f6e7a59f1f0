// The input file's lines: no line end or NUL inside a line, and the lines joined
// again give the text before the first NUL, whatever its line ends were.
#include "FuzzCheck.h"
#include "quorle/LineReaders.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A buffer of exactly the text's size, so that a read past it is caught.
    const platform::TextBuffer text(data, data + size);
    const std::string_view view(text.data(), text.size());

    // Lines are appended to what the list already holds.
    quorle::LineVector lines{{7, 3}};
    quorle::SplitFileText(view, lines);
    FUZZ_CHECK(lines.front().Offset() == 7 && lines.front().Length() == 3);

    std::string joined;
    std::size_t end = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const quorle::Line& line = lines[i];
        FUZZ_CHECK(line.Offset() >= end && line.Offset() + line.Length() <= text.size());
        std::string_view bytes = view.substr(line.Offset(), line.Length());
        FUZZ_CHECK(bytes.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
        joined.append(bytes);
        joined += '\n';
        end = line.Offset() + line.Length();
    }

    // The text before the first NUL with every CR LF, CR and LF written as LF, and a
    // last line without a line end given one.
    std::string expected;
    std::string_view before = view.substr(0, view.find('\0'));
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == '\r') {
            expected += '\n';
            if (i + 1 < before.size() && before[i + 1] == '\n')
                ++i;
        } else {
            expected += before[i];
        }
    }
    if (!expected.empty() && expected.back() != '\n')
        expected += '\n';
    FUZZ_CHECK(joined == expected);
    return 0;
}
