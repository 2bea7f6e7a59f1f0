// Starting and ending the program, and the error report for platform failures.
#include "Platform.h"

#include "Internal.h"
#include "platform/ReportTexts.h"
#include "platform/Threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

#if defined(_WIN32)
#include "Windows/Process.inc"
#else
#include "Unix/Process.inc"
#endif

namespace platform {
namespace {

using internal::FixedText;

std::string_view TextFileErrorMessage(int code) {
    for (const texts::TextFileErrorMessage& known : texts::kTextFileErrorMessages)
        if (known.code == code)
            return known.message;
    return {};
}

// The whole report is built in static storage: it may be written because the heap
// is exhausted, and a failure while reporting must not report again.
FixedText reportText;
FixedText messageText;
std::atomic<bool> reporting{false};
thread_local bool reportingHere = false;
// Whether standard error is a console that shows the report's own texts only
// converted: decided at the start, so that writing the report decides nothing.
bool reportConverted = false;

// Appends one of the report's own texts, converted for such a console.
void AppendOwnText(FixedText& text, std::string_view ownText) {
    if (reportConverted) {
        const std::size_t size =
            internal::ConvertOwnText(ownText, text.data + text.size, sizeof text.data - text.size);
        if (size != internal::kNotConverted) {
            text.size += size;
            return;
        }
    }
    text.Append(ownText);
}

// The first failure is the one reported. Another thread failing meanwhile waits for
// the report to end the process; a failure inside the report ends it at once.
void ClaimReport() {
    if (reportingHere)
        internal::EndProcess(1);
    reportingHere = true;
    if (reporting.exchange(true))
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
}

[[noreturn]] void Report(std::string_view kind, const void* returnAddress) {
    std::string_view message = messageText.View();
    char modulePath[4096];
    std::size_t modulePathLength = internal::ModulePath(modulePath, sizeof modulePath);
    char address[9];
    std::snprintf(address, sizeof address, "%08X", internal::CodeAddress(returnAddress));

    FixedText& report = reportText;
    report.Append(kind);
    AppendOwnText(report, texts::kOccurredInModule);
    report.Append(FileNamePart(std::string_view(modulePath, modulePathLength)));
    AppendOwnText(report, texts::kAt);
    report.Append(address);
    AppendOwnText(report, texts::kOccurred);
    report.Append(kLineEnd);
    report.Append(message);
    if (message.empty() || message.back() != '.')
        report.Append(".");
    report.Append(kLineEnd);
    internal::FlushStandardOutputQuietly();
    internal::WriteReport(report.data, report.size);
    internal::EndProcess(1);
}

void OutOfMemoryHandler() {
    RaiseOutOfMemory();
}

} // namespace

void StartProgram() {
    std::set_new_handler(OutOfMemoryHandler);
    internal::StartNativeProgram();
    // Made now, so that the report never needs the heap to find it.
    (void)StandardOutput();
    reportConverted =
        internal::IsConsole(internal::StandardErrorHandle()) && internal::ConsoleConvertsOwnTexts();
}

void AdviseLargeArray(void* data, std::size_t bytes) {
    internal::AdviseLargePages(data, bytes);
}

void TouchLargeArray(void* data, std::size_t bytes, Workers& workers) {
    if (bytes < kLargeArrayBytes)
        return;
    // 4 KiB, the smallest page of any system the program runs on, so that no page
    // is missed; the regions are those of the alignment of large arrays.
    constexpr std::size_t kPage = 4096, kRegion = std::size_t(kLargeArrayAlignment);
    char* const begin = static_cast<char*>(data);
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(begin) / kRegion;
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(begin) + bytes - 1) / kRegion;
    const std::size_t regions = std::size_t(last - first) + 1;
    const unsigned threads = unsigned(std::min<std::size_t>(workers.Threads(), regions));
    workers.Run(threads, [&](unsigned t) {
        // Region r of the range is [max(begin, start of r), min(end, start of r + 1)).
        auto at = [&](std::size_t r) {
            const std::uintptr_t start = (first + r) * kRegion;
            const std::uintptr_t offset = start - reinterpret_cast<std::uintptr_t>(begin);
            return r == 0 ? std::size_t(0) : std::min(bytes, std::size_t(offset));
        };
        volatile char* const bytesOf = begin;
        for (std::size_t i = at(ShareStart(regions, t, threads)),
                         end = at(ShareStart(regions, t + 1, threads));
             i < end; i += kPage)
            bytesOf[i] = 0;
    });
}

void PassLargeArrayMemory(void* from, std::size_t fromBytes, void* to, std::size_t toBytes) {
    constexpr std::size_t kRegion = std::size_t(kLargeArrayAlignment);
    // Whole regions from the start of both: a large page then moves as it is, and
    // the pages past either array's end, which another block may share, stay put.
    const std::size_t bytes = std::min(fromBytes, toBytes) / kRegion * kRegion;
    auto aligned = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kRegion == 0; };
    if (bytes == 0 || !aligned(from) || !aligned(to))
        return;
    if (!internal::MovePages(from, to, bytes))
        return;
    // The rest of `to` is all the fresh memory it takes: a small part, written once
    // and soon. Ordinary pages are found for it faster than large ones, which a
    // system may have to zero whole, or under a virtual machine get from the host
    // page by page first.
    internal::AdviseSmallPages(static_cast<char*>(to) + bytes, toBytes - bytes);
}

ParameterList ProgramParameters(int argc, char** argv) {
    ParameterList parameters = internal::NativeParameters(argc, argv);
    // The switches are read from number 1 on, whatever started the program.
    if (parameters.empty())
        parameters.emplace_back();
    return parameters;
}

std::string ProgramPath() {
    char path[4096];
    return std::string(path, internal::ModulePath(path, sizeof path));
}

[[noreturn]] void ExitProgram(int code) {
    internal::FlushStandardOutput();
    internal::EndProcess(code);
}

// Kept out of line so that the address they report is the call's own place.
[[noreturn]] __attribute__((noinline)) void RaiseInOutError(int textFileErrorCode) {
    ClaimReport();
    std::string_view known = TextFileErrorMessage(textFileErrorCode);
    if (!known.empty()) {
        AppendOwnText(messageText, known);
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "%d", textFileErrorCode);
        AppendOwnText(messageText, texts::kIoErrorPrefix);
        messageText.Append(number);
        messageText.Append(")");
    }
    Report(texts::kInOutError, __builtin_return_address(0));
}

[[noreturn]] __attribute__((noinline)) void RaiseFileOpenError(std::string_view fullPath,
                                                               std::string_view systemText) {
    ClaimReport();
    AppendOwnText(messageText, texts::kFileOpenPrefix);
    messageText.Append(fullPath);
    AppendOwnText(messageText, texts::kFileOpenMiddle);
    messageText.Append(systemText);
    AppendOwnText(messageText, texts::kFileOpenSuffix);
    Report(texts::kFileOpenError, __builtin_return_address(0));
}

[[noreturn]] __attribute__((noinline)) void RaiseOutOfMemory() {
    ClaimReport();
    AppendOwnText(messageText, texts::kOutOfMemory);
    Report(texts::kOutOfMemoryError, __builtin_return_address(0));
}

} // namespace platform
