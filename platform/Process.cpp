// Starting and ending the program, and the error report for platform failures.
#include "Platform.h"

#include "Internal.h"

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

// Shift-JIS bytes of the report's texts.
constexpr std::string_view kOccurredInModule =
    " \x82\xAA\x83\x82\x83W\x83\x85\x81[\x83\x8B "; // " がモジュール "
constexpr std::string_view kAt = " \x82\xCC ";      // " の "
constexpr std::string_view kOccurred =
    " \x82\xC5\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B"; // " で発生しました。"
constexpr std::string_view kFileOpenPrefix = "\x83t\x83@\x83"
                                             "C\x83\x8B \x22"; // ファイル "
constexpr std::string_view kFileOpenMiddle = "\x22. ";         // ". "
constexpr std::string_view kFileOpenSuffix =
    " \x82\xCD\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1"; // " は開けません"
constexpr std::string_view kOutOfMemory =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// "メモリが不足しています"
constexpr std::string_view kIoErrorPrefix = "I/O \x83G\x83\x89\x81[ ("; // "I/O エラー ("

std::string_view TextFileErrorMessage(int code) {
    switch (code) {
    case 2: // ファイルが見つかりません
        return "\x83t\x83@\x83"
               "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
    case 3: // ファイル名の指定が間違っています
        return "\x83t\x83@\x83"
               "C\x83\x8B\x96\xBC\x82\xCC\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82"
               "\xA2\x82\xDC\x82\xB7";
    case 4: // オープンしたファイルが多すぎます
        return "\x83I\x81[\x83v\x83\x93\x82\xB5\x82\xBD\x83t\x83@\x83"
               "C\x83\x8B\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7";
    case 5: // ファイルへのアクセスが拒否されました
        return "\x83t\x83@\x83"
               "C\x83\x8B\x82\xD6\x82\xCC\x83"
               "A\x83N\x83Z\x83X\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
    case 100: // ファイルの末尾以降を読み込みました
        return "\x83t\x83@\x83"
               "C\x83\x8B\x82\xCC\x96\x96\x94\xF6\x88\xC8\x8D~\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82"
               "\xDD\x82\xDC\x82\xB5\x82\xBD";
    case 101: // ディスクがいっぱいです
        return "\x83"
               "f\x83"
               "B\x83X\x83N\x82\xAA\x82\xA2\x82\xC1\x82\xCF\x82\xA2\x82\xC5\x82\xB7";
    case 106: // 入力値が数値ではありません
        return "\x93\xFC\x97\xCD\x92l\x82\xAA\x90\x94\x92l\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82"
               "\xDC\x82\xB9\x82\xF1";
    default:
        return {};
    }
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
    report.Append(kOccurredInModule);
    report.Append(FileNamePart(std::string_view(modulePath, modulePathLength)));
    report.Append(kAt);
    report.Append(address);
    report.Append(kOccurred);
    report.Append("\r\n");
    report.Append(message);
    if (message.empty() || message.back() != '.')
        report.Append(".");
    report.Append("\r\n");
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
        messageText.Append(kIoErrorPrefix);
        messageText.Append(number);
        messageText.Append(")");
    }
    Report("EInOutError", __builtin_return_address(0));
}

[[noreturn]] __attribute__((noinline)) void RaiseFileOpenError(std::string_view fullPath,
                                                               std::string_view systemText) {
    ClaimReport();
    messageText.Append(kFileOpenPrefix);
    messageText.Append(fullPath);
    messageText.Append(kFileOpenMiddle);
    messageText.Append(systemText);
    messageText.Append(kFileOpenSuffix);
    Report("EFOpenError", __builtin_return_address(0));
}

[[noreturn]] __attribute__((noinline)) void RaiseOutOfMemory() {
    ClaimReport();
    messageText.Append(kOutOfMemory);
    Report("EOutOfMemory", __builtin_return_address(0));
}

} // namespace platform
