// Turning input bytes into lines: an input file is split whole; standard input is
// taken block by block, with the same lines wherever the blocks happen to split.
#pragma once

#include "platform/Platform.h"
#include "platform/Threads.h"
#include "quorle/LineList.h"

#include <string_view>

namespace quorle {

// Lines end at CR, LF or CR LF; a NUL ends the text; the views point into `text`.
// The same lines whatever the number of threads.
void SplitFileText(std::string_view text, LineVector& lines, unsigned threads = 1,
                   platform::Workers* workers = nullptr);

// Standard input: a line runs to the next LF, which (with a CR before it) is not
// part of it; any other CR is dropped. A Ctrl-Z as the first byte of a line ends
// the input (the first line is then empty); a Ctrl-Z inside a line ends its text,
// and the rest of that physical line is dropped. The input gives at least one line.
struct StandardInputReader {
    std::size_t write = 0;     // end of the kept text
    std::size_t lineStart = 0; // where the current line's text begins
    bool atLineStart = true;   // no byte of the current physical line seen yet
    bool skipping = false;     // dropping the rest of a line after a Ctrl-Z
    bool ended = false;
    bool anyLine = false; // a line has been read, so a line-initial Ctrl-Z ends the input
};

// Takes the bytes text[from, to), keeping the line text compacted in place at
// reader.write (never past what it has consumed). Returns true once the input has
// ended, when the caller must stop reading.
bool FeedStandardInput(StandardInputReader& reader, platform::TextBuffer& text, std::size_t from,
                       std::size_t to, LineVector& lines);

// Call once when no byte remains.
void FinishStandardInput(StandardInputReader& reader, LineVector& lines);

// The same lines from the whole input at once, on `threads` threads. The kept text
// stays within `text`, in place.
void SplitStandardInputText(platform::TextBuffer& text, LineVector& lines, unsigned threads,
                            platform::Workers* workers = nullptr);

// The two sources, read into the list with the platform; the parallel steps run on
// `workers`.
void LoadInputFile(LineList& list, std::string_view name, platform::Workers& workers);
void ReadStandardInputLines(LineList& list, platform::Workers& workers);

} // namespace quorle
