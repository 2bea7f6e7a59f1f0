// Starting and ending the program, and the error report for platform failures.
#include "Platform.h"

#include "Internal.h"
#include "ReportTexts.h"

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
    report.Append(texts::kOccurredInModule);
    report.Append(FileNamePart(std::string_view(modulePath, modulePathLength)));
    report.Append(texts::kAt);
    report.Append(address);
    report.Append(texts::kOccurred);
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
}

ParameterList ProgramParameters(int argc, char** argv) {
    ParameterList parameters = internal::NativeParameters(argc, argv);
    // Number 0 is the running executable's full path, however the program was started.
    if (parameters.empty())
        parameters.emplace_back();
    parameters[0] = internal::ProgramPath();
    return parameters;
}

std::string internal::ProgramPath() {
    char path[4096];
    return std::string(path, ModulePath(path, sizeof path));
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
        messageText.Append(known);
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "%d", textFileErrorCode);
        messageText.Append(texts::kIoErrorPrefix);
        messageText.Append(number);
        messageText.Append(")");
    }
    Report(texts::kInOutError, __builtin_return_address(0));
}

[[noreturn]] __attribute__((noinline)) void RaiseFileOpenError(std::string_view fullPath,
                                                               std::string_view systemText) {
    ClaimReport();
    messageText.Append(texts::kFileOpenPrefix);
    messageText.Append(fullPath);
    messageText.Append(texts::kFileOpenMiddle);
    messageText.Append(systemText);
    messageText.Append(texts::kFileOpenSuffix);
    Report(texts::kFileOpenError, __builtin_return_address(0));
}

[[noreturn]] __attribute__((noinline)) void RaiseOutOfMemory() {
    ClaimReport();
    messageText.Append(texts::kOutOfMemory);
    Report(texts::kOutOfMemoryError, __builtin_return_address(0));
}

} // namespace platform
