// Files and the console: reading the input, and the buffered line sinks.
#include "Platform.h"

#include "Internal.h"

#include <cstring>

namespace platform {

struct Output {
    std::intptr_t handle = -1;
    bool console = false; // a console gets each line at once
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
    // Sorting a file onto itself: the result goes to `temporaryPath` first and is
    // moved over `replacedPath` once it is complete.
    std::string temporaryPath;
    std::string replacedPath;
    // Written over in place, without being emptied first: cut to length when closed.
    bool cutAtClose = false;
    std::uint64_t written = 0;
};

} // namespace platform

#if defined(_WIN32)
#include "Windows/Files.inc"
#else
#include "Unix/Files.inc"
#endif

namespace platform {
namespace {

constexpr std::size_t kOutputBufferSize = 1 << 20;

// On a failed write the half-written replacement goes, the input stays as it was.
[[noreturn]] void FailOutput(Output& output, int textFileErrorCode) {
    if (!output.temporaryPath.empty())
        DiscardReplacement(output);
    RaiseInOutError(textFileErrorCode);
}

void Flush(Output& output) {
    if (output.used == 0)
        return;
    int code = 0;
    std::size_t used = output.used;
    output.used = 0;
    if (!WriteAll(output.handle, output.buffer.get(), used, code))
        FailOutput(output, code);
    output.written += used;
}

void Put(Output& output, std::string_view bytes) {
    if (output.used + bytes.size() > kOutputBufferSize) {
        Flush(output);
        if (bytes.size() > kOutputBufferSize) {
            int code = 0;
            if (!WriteAll(output.handle, bytes.data(), bytes.size(), code))
                FailOutput(output, code);
            output.written += bytes.size();
            return;
        }
    }
    if (!bytes.empty())
        std::memcpy(output.buffer.get() + output.used, bytes.data(), bytes.size());
    output.used += bytes.size();
}

Output MakeOutput(std::intptr_t handle) {
    Output output;
    output.handle = handle;
    output.console = IsConsole(handle);
    output.buffer.reset(new char[kOutputBufferSize]);
    return output;
}

} // namespace

void OutputDeleter::operator()(Output* output) const {
    delete output;
}

Output& StandardOutput() {
    static Output output = MakeOutput(StandardOutputHandle());
    return output;
}

void WriteLine(Output& output, std::string_view line) {
    Put(output, line);
    Put(output, "\r\n");
    if (output.console)
        Flush(output);
}

bool IsConsole(const Output& output) {
    return output.console;
}

void WriteText(Output& output, std::string_view text) {
    Put(output, text);
    if (output.console)
        Flush(output);
}

OutputFile OpenOutputFile(std::string_view name, const FileIdentity& input,
                          std::uint64_t resultSize) {
    OutputFile file(new Output);
    OpenNativeOutput(*file, name, input, resultSize);
    file->console = IsConsole(file->handle);
    file->buffer.reset(new char[kOutputBufferSize]);
    return file;
}

void CloseOutputFile(OutputFile file) {
    Flush(*file);
    int code = 0;
    if (!CloseNativeOutput(*file, code))
        FailOutput(*file, code);
}

namespace internal {

void FlushStandardOutput() {
    Flush(StandardOutput());
}

void FlushStandardOutputQuietly() {
    Output& output = StandardOutput();
    int ignored = 0;
    WriteAll(output.handle, output.buffer.get(), output.used, ignored);
    output.used = 0;
}

} // namespace internal
} // namespace platform
