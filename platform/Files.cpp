// Files and the console: reading the input, the buffered sinks, and the output
// policy, over the port's primitives.
#include "Platform.h"

#include "Internal.h"
#include "Threads.h"

#if defined(_WIN32)
#include "Windows/Files.inc"
#else
#include "Unix/Files.inc"
#endif

#include <algorithm>
#include <cstring>

namespace platform {

using internal::Handle;
using internal::OutputWay;

struct Output {
    Handle handle = internal::kNoHandle;
    bool console = false;          // a console gets each line at once
    bool convertsOwnTexts = false; // a console that shows own texts only converted
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
    OutputWay way = OutputWay::Create;
    // With Replace: the new file that is moved over the old one once complete.
    internal::Replacement replacement;
    // With InPlace: what was written, the length the file is cut to when closed.
    std::uint64_t written = 0;
    // With Replace: how much of it the system has been asked to write to the disk.
    std::uint64_t sent = 0;
};

namespace {

constexpr std::size_t kOutputBufferSize = 1 << 20;
// Pieces from this size on are written without the buffer.
constexpr std::size_t kDirectWriteSize = 1 << 16;
// A replacement is synced before it is moved over the file. Its data goes to the
// disk in steps of this size while the rest is still being written, so that the
// sync does not wait for all of it at the end.
constexpr std::uint64_t kWritingStep = 1 << 20;

// Inlined, so that the report names the place of the call.
[[gnu::always_inline]] inline void RaiseOnFailure(int textFileErrorCode) {
    if (textFileErrorCode != 0)
        RaiseInOutError(textFileErrorCode);
}

// Makes the replacement and has an interruption delete it from the moment it exists.
bool MakeGuardedReplacement(Output& output, const std::string& name) {
    internal::HoldInterruptions();
    const bool made = internal::MakeReplacement(name, output.handle, output.replacement);
    if (made && !output.replacement.temporary.empty())
        internal::GuardReplacement(output.replacement.temporary);
    internal::AllowInterruptions();
    return made;
}

void DiscardReplacement(Output& output) {
    internal::HoldInterruptions();
    internal::CloseFile(output.handle);
    output.handle = internal::kNoHandle;
    internal::RemoveReplacement(output.replacement);
    internal::ReleaseReplacement();
    internal::AllowInterruptions();
}

// The file is replaced only by a result that is safely on the disk; on any failure
// the replacement goes and the file stays as it was. Once the replacement has a
// name, an interruption waits until it has been moved or deleted.
int CommitReplacement(Output& output) {
    int code = internal::SyncFile(output.handle);
    internal::HoldInterruptions();
    if (code == 0)
        code = internal::NameReplacement(output.handle, output.replacement);
    if (code == 0)
        internal::GuardReplacement(output.replacement.temporary);
    const int closed = internal::CloseFile(output.handle);
    output.handle = internal::kNoHandle;
    if (code == 0)
        code = closed;
    if (code == 0)
        code = internal::MoveReplacement(output.replacement);
    if (code != 0)
        internal::RemoveReplacement(output.replacement);
    internal::ReleaseReplacement();
    internal::AllowInterruptions();
    return code;
}

// On a failed write the half-written replacement goes, the file stays as it was.
// Standard output whose reader has gone ends the program as the system ends any
// program so left; an output file, even a pipe, gets the report.
[[noreturn]] void FailOutput(Output& output, int textFileErrorCode) {
    if (textFileErrorCode == internal::kReaderGone && &output == &StandardOutput())
        internal::EndForGoneReader();
    if (output.way == OutputWay::Replace && output.handle != internal::kNoHandle)
        DiscardReplacement(output);
    RaiseInOutError(textFileErrorCode);
}

void WriteOut(Output& output, const char* data, std::size_t size) {
    if (int code = internal::WriteAll(output.handle, data, size); code != 0)
        FailOutput(output, code);
    output.written += size;
    if (output.way == OutputWay::Replace && output.written - output.sent >= kWritingStep) {
        internal::StartWriting(output.handle, output.sent, output.written - output.sent);
        output.sent = output.written;
    }
}

void Flush(Output& output) {
    if (output.used == 0)
        return;
    std::size_t used = output.used;
    output.used = 0;
    WriteOut(output, output.buffer.get(), used);
}

void Put(Output& output, std::string_view bytes) {
    // A large piece goes out as it is, after what waits before it: copying it into
    // the buffer first would cost more than the one more write.
    if (bytes.size() >= kDirectWriteSize) {
        Flush(output);
        WriteOut(output, bytes.data(), bytes.size());
        return;
    }
    if (output.used + bytes.size() > kOutputBufferSize)
        Flush(output);
    if (!bytes.empty())
        std::memcpy(output.buffer.get() + output.used, bytes.data(), bytes.size());
    output.used += bytes.size();
}

Output MakeOutput(Handle handle) {
    Output output;
    output.handle = handle;
    output.console = internal::IsConsole(handle);
    output.convertsOwnTexts = output.console && internal::ConsoleConvertsOwnTexts();
    output.buffer.reset(new char[kOutputBufferSize]);
    return output;
}

// Reads the `length` bytes a regular file holds into `into`, in parts on up to
// the workers; returns how many bytes from the start are read. A file that
// shrank meanwhile is read again from its start, as far as it goes.
std::size_t ReadKnownLength(Handle file, char* into, std::size_t length, Workers* workers) {
    constexpr std::size_t kPartBytes = 1 << 20;
    const unsigned threads = workers != nullptr ? workers->Threads() : 1;
    const unsigned parts = unsigned(std::min<std::size_t>(threads, length / kPartBytes + 1));
    std::vector<int> codes(parts, 0);
    std::vector<char> whole(parts, 0);
    // Parts a megabyte long would meet two by two in the same large page.
    if (workers != nullptr)
        TouchLargeArray(into, length, *workers);
    RunOnThreads(workers, parts, [&](unsigned part) {
        std::size_t at = ShareStart(length, part, parts);
        const std::size_t end = ShareStart(length, part + 1, parts);
        while (at < end) {
            std::size_t got = 0;
            codes[part] = internal::ReadBytesAt(file, at, into + at, end - at, got);
            if (codes[part] != 0 || got == 0)
                return;
            at += got;
        }
        whole[part] = 1;
    });
    for (int code : codes)
        RaiseOnFailure(code);
    if (std::find(whole.begin(), whole.end(), 0) == whole.end())
        return length;
    return 0;
}

} // namespace

namespace internal {

namespace {
// Holds this thread has taken and not let go of.
thread_local unsigned holds = 0;
} // namespace

void HoldInterruptions() {
    if (holds++ == 0)
        BlockInterruptions();
}

void AllowInterruptions() {
    if (--holds == 0)
        UnblockInterruptions();
}

OutputPlan PlanOutput(const OutputFacts& facts, std::uint64_t resultSize) {
    if (!facts.existing)
        return {OutputWay::Create, OutputWay::Create};
    // An existing file, the input or any other, is replaced whole wherever it can be:
    // a reader of it, or another sort of it, then finds the old content or the new,
    // never a file being written. Where it cannot be, it is written over only with
    // room for the whole result made sure of first; without its size it is emptied
    // and written.
    const OutputWay overwrite = resultSize > 0 ? OutputWay::InPlace : OutputWay::Create;
    // A move would part the file from its other links. A file the user may not
    // write is refused as it would be when written in place.
    if (facts.otherLinks || !facts.writable)
        return {overwrite, overwrite};
    return {OutputWay::Replace, overwrite};
}

} // namespace internal

bool FileExists(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return false;
    return internal::FindsFile(std::string(name));
}

void ReadInputFile(std::string_view name, TextBuffer& text, Workers* workers) {
    const Handle file = internal::OpenInputFile(std::string(name));
    const std::uint64_t length = internal::RemainingLength(file);
    // Room for one byte more than the file holds, so that the read meeting its end
    // needs no more room; a file that grows meanwhile is read to its new end.
    text.clear();
    text.resize(length < SIZE_MAX / 2 ? std::size_t(length) + 1 : 1);
    std::size_t filled = 0;
    if (length > 0 && length < SIZE_MAX / 2)
        filled = ReadKnownLength(file, text.data(), std::size_t(length), workers);
    for (;;) {
        if (filled == text.size())
            text.resize(text.size() * 2);
        std::size_t got = 0;
        // A regular file is read at offsets, so that the parts read before count.
        RaiseOnFailure(length > 0 ? internal::ReadBytesAt(file, filled, text.data() + filled,
                                                          text.size() - filled, got)
                                  : internal::ReadBytes(file, text.data() + filled,
                                                        text.size() - filled, got));
        if (got == 0)
            break;
        filled += got;
    }
    text.resize(filled);
    RaiseOnFailure(internal::CloseFile(file));
}

std::size_t ReadStandardInput(char* into, std::size_t capacity) {
    std::size_t got = 0;
    RaiseOnFailure(internal::ReadBytes(internal::StandardInputHandle(), into, capacity, got));
    return got;
}

std::uint64_t StandardInputLength() {
    return internal::RemainingLength(internal::StandardInputHandle());
}

void OutputDeleter::operator()(Output* output) const {
    delete output;
}

Output& StandardOutput() {
    static Output output = MakeOutput(internal::StandardOutputHandle());
    return output;
}

void WriteText(Output& output, std::string_view text) {
    if (!output.console) {
        Put(output, text);
        return;
    }
    while (!text.empty()) {
        const std::size_t lineFeed = text.find('\n');
        const std::size_t take = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
        Put(output, text.substr(0, take));
        if (lineFeed != std::string_view::npos)
            Flush(output);
        text.remove_prefix(take);
    }
}

void WriteLine(Output& output, std::string_view line) {
    Put(output, line);
    WriteText(output, kLineEnd);
}

void WriteOwnText(Output& output, std::string_view text) {
    if (output.convertsOwnTexts) {
        // No code set the program reads text in takes more than 4 bytes for a byte
        // of Shift-JIS.
        std::string converted(text.size() * 4, '\0');
        const std::size_t size = internal::ConvertOwnText(text, converted.data(), converted.size());
        if (size != internal::kNotConverted) {
            WriteText(output, std::string_view(converted).substr(0, size));
            return;
        }
    }
    WriteText(output, text);
}

void WriteOwnLine(Output& output, std::string_view text) {
    WriteOwnText(output, text);
    WriteText(output, kLineEnd);
}

OutputFile OpenOutputFile(std::string_view name, std::uint64_t resultSize) {
    const std::string path(name);
    OutputFile file(new Output);
    // Made before any file is, so that running out of memory leaves none behind.
    file->buffer.reset(new char[kOutputBufferSize]);
    const internal::OutputPlan plan =
        internal::PlanOutput(internal::ExamineOutputName(path), resultSize);
    file->way = plan.first;
    if (file->way == OutputWay::Replace && !MakeGuardedReplacement(*file, path))
        file->way = plan.fallback;
    if (file->way != OutputWay::Replace) {
        const bool inPlace = file->way == OutputWay::InPlace;
        // From the first byte written over until the file is cut to length and
        // closed, it is neither the old content nor the new: an interruption waits.
        if (inPlace)
            internal::HoldInterruptions();
        RaiseOnFailure(internal::OpenForWriting(path, !inPlace, file->handle));
        // Room for the whole result, before a byte of the file is written over.
        if (int code = inPlace ? internal::ReserveRoom(file->handle, resultSize) : 0; code != 0) {
            internal::CloseFile(file->handle);
            RaiseInOutError(code);
        }
    }
    file->console = internal::IsConsole(file->handle);
    return file;
}

void CloseOutputFile(OutputFile file) {
    Output& output = *file;
    Flush(output);
    int code = 0;
    switch (output.way) {
    case OutputWay::Replace:
        code = CommitReplacement(output);
        break;
    case OutputWay::InPlace: {
        code = internal::SetFileLength(output.handle, output.written);
        const int closed = internal::CloseFile(output.handle);
        code = code != 0 ? code : closed;
        // Whole again: an interruption that came meanwhile ends the process now.
        internal::AllowInterruptions();
        break;
    }
    case OutputWay::Create:
        code = internal::CloseFile(output.handle);
        break;
    }
    RaiseOnFailure(code);
}

namespace internal {

void FlushStandardOutput() {
    Flush(StandardOutput());
}

void FlushStandardOutputQuietly() {
    Output& output = StandardOutput();
    WriteAll(output.handle, output.buffer.get(), output.used);
    output.used = 0;
}

} // namespace internal
} // namespace platform
