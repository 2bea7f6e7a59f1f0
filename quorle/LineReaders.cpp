#include "quorle/LineReaders.h"

#include <algorithm>
#include <cstring>

namespace quorle {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = '\x1A';

void EndLine(StandardInputReader& reader, std::vector<Line>& lines) {
    lines.push_back(Line{reader.lineStart, reader.write - reader.lineStart});
    reader.lineStart = reader.write;
}

} // namespace

void SplitFileText(std::string_view text, std::vector<Line>& lines) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        text = text.substr(0, std::size_t(static_cast<const char*>(nul) - text.data()));
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != kCR && c != kLF)
            continue;
        lines.push_back(Line{start, i - start});
        if (c == kCR && i + 1 < text.size() && text[i + 1] == kLF)
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(Line{start, text.size() - start});
}

bool FeedStandardInput(StandardInputReader& reader, std::vector<char>& text, std::size_t from,
                       std::size_t to, std::vector<Line>& lines) {
    for (std::size_t i = from; i < to && !reader.ended; ++i) {
        char c = text[i];
        if (reader.skipping) {
            if (c == kLF) {
                reader.skipping = false;
                reader.atLineStart = true;
            }
            continue;
        }
        switch (c) {
        case kLF:
            EndLine(reader, lines);
            reader.atLineStart = true;
            break;
        case kCR:
            // Never kept: before an LF it belongs to the line end, elsewhere it is dropped.
            reader.atLineStart = false;
            break;
        case kCtrlZ:
            if (reader.atLineStart) {
                // The first line is always read, so a Ctrl-Z there leaves it empty.
                if (lines.empty())
                    EndLine(reader, lines);
                reader.ended = true;
            } else {
                EndLine(reader, lines);
                reader.skipping = true;
            }
            break;
        default:
            text[reader.write++] = c;
            reader.atLineStart = false;
            break;
        }
    }
    return reader.ended;
}

void FinishStandardInput(StandardInputReader& reader, std::vector<Line>& lines) {
    if (reader.ended)
        return;
    reader.ended = true;
    if (!reader.atLineStart && !reader.skipping)
        EndLine(reader, lines);
    if (lines.empty())
        EndLine(reader, lines);
}

void LoadInputFile(LineList& list, std::string_view name) {
    list.source = platform::ReadInputFile(name, list.text);
    SplitFileText(std::string_view(list.text.data(), list.text.size()), list.lines);
}

void ReadStandardInputLines(LineList& list) {
    constexpr std::size_t kBlock = 1 << 20;
    StandardInputReader reader;
    list.source = platform::StandardInputIdentity();
    for (;;) {
        // Read straight into the list's buffer behind the text kept so far.
        if (list.text.size() < reader.write + kBlock)
            list.text.resize(std::max(list.text.size() * 2, reader.write + kBlock));
        std::size_t got = platform::ReadStandardInput(list.text.data() + reader.write, kBlock);
        if (got == 0)
            break;
        if (FeedStandardInput(reader, list.text, reader.write, reader.write + got, list.lines))
            break;
    }
    FinishStandardInput(reader, list.lines);
    list.text.resize(reader.write);
}

} // namespace quorle
