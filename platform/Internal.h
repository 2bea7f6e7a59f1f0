// The port contract, and what the platform's own files share; never seen by the program.
//
// The shared files (Process.cpp, Text.cpp, Collation.cpp, Files.cpp) each include
// the .inc of the same name from the port's directory (Unix/ or Windows/). A port
// defines every hook declared in `platform::internal` below, and these functions
// of Platform.h, which share nothing between systems:
//   Process.inc    ExecutableSuffix
//   Text.inc       CharacterLength, SameTextIgnoreCase, LowerCase
//   Collation.inc  SortKeyMaker
// Hooks that return `int` give 0 on success, otherwise the text-file error code of
// the failure: the error number the user knows from the Windows system.
//
// The translation units of each port:
//   Windows  Process.cpp, Text.cpp, Collation.cpp, Files.cpp, each over the
//            Windows/ .inc of its name (Windows/WindowsApi.h and CommandLine.h
//            beside them); the system's collation and code pages, no ICU.
//   Unix     Process.cpp, Text.cpp, Collation.cpp, Files.cpp, each over the Unix/
//            .inc of its name; Text.inc and Collation.inc are thin layers over the
//            component IcuText/ (IcuText.h), whose translation units linked in
//            are CodeSets.cpp, KeyMaker.cpp, SimpleKeys.cpp, CharacterClasses.cpp,
//            Collators.cpp, Rules.cpp, generated/CollationRules.cpp, the build's
//            CompiledOrders.cpp (the binaries the compile tool,
//            tools/collation/CompileCollation.cpp, makes at build time) and, with ICU
//            linked statically, IcuData.cpp and MathOnDemand.cpp.
#pragma once

#include "Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// ---------------------------------------------------------------- the error report
// (Process.cpp) Flush standard output, write the two-line report to standard error,
// exit code 1. The report names the code address the call was made from.
[[noreturn]] void RaiseInOutError(int textFileErrorCode);
[[noreturn]] void RaiseFileOpenError(std::string_view fullPath, std::string_view systemText);

namespace internal {

// ---------------------------------------------------------------- shared helpers

// Standard output is written out as the program ends, through the checked path...
void FlushStandardOutput();
// ...and by the error report, which must not fail in turn (Files.cpp).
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

// The output policy (Files.cpp): how an output file is written, decided from what
// the port finds out about its name.
enum class OutputWay {
    Create,  // created, or emptied and written
    Replace, // written to a new file beside it, which is moved over it once complete
    InPlace, // written over without being emptied, room reserved first; cut at close,
             // interruptions held until then
};

struct OutputFacts {
    bool existing = false;   // a regular file has the name (a symbolic link followed)
    bool otherLinks = false; // that file has more hard links, which a move would part from it
    bool writable = false;   // the user may write that file
};

struct OutputPlan {
    OutputWay first;
    OutputWay fallback; // taken when `first` is Replace and no replacement can be made
};

// `resultSize` is the most the result can take, 0 when unknown.
OutputPlan PlanOutput(const OutputFacts& facts, std::uint64_t resultSize);

// ---------------------------------------------------------------- Process.inc

// Sets up what the system needs before anything else runs.
void StartNativeProgram();
// The parameters as the system hands them over; number 0 is replaced afterwards.
ParameterList NativeParameters(int argc, char** argv);
// Writes the full path of the running executable into `buffer`; its length, 0 if unknown.
std::size_t ModulePath(char* buffer, std::size_t capacity);
// The code address as the report shows it, the same from run to run.
std::uint32_t CodeAddress(const void* address);
// Writes the finished report to standard error as the console shows it; no heap, no failure.
void WriteReport(const char* text, std::size_t size);
// Ends the process at once with `code`, running no destructors.
[[noreturn]] void EndProcess(int code);
// Standard output's reader has gone: ends the process as the system ends a program
// so left, where it does (Unix: by SIGPIPE, unless the program was started with that
// signal ignored); returns where such a write is a failure like any other (Windows).
void EndForGoneReader();
// Whether the workers of Threads.h, once made, must also be running before an
// interruption may end the process (declared there too).
bool InterruptionsWaitForNewThreads();
// The processors the process may run on; 0 if the system does not say (Threads.h).
unsigned UsableProcessors();
// Backs the whole pages of [data, data + bytes) with large pages, where the system
// has them and lets a program ask; a request refused changes nothing.
void AdviseLargePages(void* data, std::size_t bytes);
// Takes that back: the whole pages of the range get the system's ordinary pages.
void AdviseSmallPages(void* data, std::size_t bytes);
// Moves the pages behind [from, from + bytes) to [to, to + bytes), which they
// replace, leaving `from` mapped with none; both page-aligned, neither overlapping
// the other. False, and nothing changed, where the system cannot.
bool MovePages(void* from, void* to, std::size_t bytes);

// ---------------------------------------------------------------- Text.inc

// Whether a one-byte character ends the directory part of a path.
bool IsPathSeparator(char c);

// The program's own texts are code page 932 bytes. Whether a console shows them only
// once converted into another code set: on Unix, a terminal under a locale whose code
// set is not Shift-JIS; never on Windows, whose console shows the bytes through its
// code page.
bool ConsoleConvertsOwnTexts();
// Writes an own text, converted for such a console, into `into`; its size, or
// kNotConverted when that cannot be done or does not fit (the bytes then go as they
// are). Takes nothing through operator new, so that the report of memory exhaustion
// may use it: memory the converter cannot get means a text not converted.
constexpr std::size_t kNotConverted = std::size_t(-1);
std::size_t ConvertOwnText(std::string_view text, char* into, std::size_t capacity);

// The bytes of a character of a double-byte code page at `offset`, whose first byte
// is or is not a lead byte: a lead byte takes the byte after it, unless it is the
// last or the next is a NUL, as the system's CharNextA has it.
inline std::size_t DoubleByteLength(std::string_view text, std::size_t offset, bool lead) {
    return lead && offset + 1 < text.size() && text[offset + 1] != '\0' ? 2 : 1;
}

// ---------------------------------------------------------------- Collation.inc

// The most threads that make the keys of the lines in `text` faster together than
// fewer do; 0 when there is no such bound.
unsigned SortKeyThreadLimit(std::string_view text);

} // namespace internal

#if !defined(_WIN32)
// For the Unix port's tests: the maker weighs UTF-8, and has a converter decode a
// line, in windows of at most `windowBytes`, and makes ICU's key in parts of at most
// `keyPartBytes` for every line weighed as more than `wholeKeyUnits` units
// (icu_text::SetKeyLimits).
void SetKeyLimits(SortKeyMaker& maker, std::size_t windowBytes, std::size_t wholeKeyUnits,
                  std::size_t keyPartBytes);
#endif

namespace internal {

// ---------------------------------------------------------------- Files.inc

using Handle = std::intptr_t; // a file descriptor or a HANDLE
constexpr Handle kNoHandle = -1;

// The text-file error code of a write whose reader has gone: the pipe is being closed.
constexpr int kReaderGone = 232;

Handle StandardInputHandle();
Handle StandardOutputHandle();
Handle StandardErrorHandle();
// Whether the handle writes to a console, which is to get each line at once.
bool IsConsole(Handle handle);
// Whether a file that is not a directory has the name (not empty, no NUL); a name
// holding wildcards has one when an entry of its directory matches it.
bool FindsFile(const std::string& name);
// Opens an existing file for reading, other readers allowed; or the file-open report.
Handle OpenInputFile(const std::string& name);
// The bytes from the handle's position to the end of a regular file; 0 for anything else.
std::uint64_t RemainingLength(Handle handle);
// Reads at most `capacity` bytes; `got` is 0 at the end, and a broken pipe is the end.
int ReadBytes(Handle handle, char* into, std::size_t capacity, std::size_t& got);
// The same at `offset` from the file's start, leaving its position alone; safe to
// call from several threads at once on one handle.
int ReadBytesAt(Handle handle, std::uint64_t offset, char* into, std::size_t capacity,
                std::size_t& got);
int WriteAll(Handle handle, const char* data, std::size_t size);
int CloseFile(Handle handle);

// The facts the output policy decides on; all false when no regular file has the name.
OutputFacts ExamineOutputName(const std::string& name);
// Opens the file for writing: created or emptied when `empty`, else as it stands.
int OpenForWriting(const std::string& name, bool empty, Handle& handle);
// Makes sure `size` bytes can be written from the start, leaving the position there;
// only a full disk is a failure (a file system that cannot reserve is written anyway).
int ReserveRoom(Handle handle, std::uint64_t size);
int SetFileLength(Handle handle, std::uint64_t length);
// Writes the file's data out to the disk.
int SyncFile(Handle handle);
// Has the system start writing `length` bytes from `offset` to the disk and returns
// at once, so that the sync after them has less to wait for; it may do nothing. A
// failure here is the sync's to report.
void StartWriting(Handle handle, std::uint64_t offset, std::uint64_t length);

// A new file beside the one it is to replace, in the same directory.
struct Replacement {
    std::string target;    // the full path of the file it replaces
    std::string temporary; // its own name; empty while it has none
};
// Makes the replacement of the existing file `name`, open for writing; false when
// none can be made there. On Unix it has the file's owner, group, mode, extended
// attributes and access lists, and is not made when it cannot keep one of them; on
// Windows it has what a new file of the directory gets.
bool MakeReplacement(const std::string& name, Handle& handle, Replacement& replacement);
// Gives a replacement made without a name a new one beside its target (the handle
// still open); nothing to do for one that has its name already.
int NameReplacement(Handle handle, Replacement& replacement);
// Moves the closed replacement over its target.
int MoveReplacement(const Replacement& replacement);
// Deletes the closed replacement, if it has a name.
void RemoveReplacement(const Replacement& replacement);

// An interruption of the program (Ctrl-C, a terminating signal or console event)
// deletes the file at the guarded path before the process ends as it otherwise
// would. Between Hold and Allow an interruption waits, so that making, naming,
// moving or deleting a replacement and guarding it happen as one step, and so that
// a file written over in place is whole again before the process ends; Guard and
// Release are called only between them. Holds nest (workers may be started while a
// file is written in place); the outermost Allow lets an interruption that waited
// end the process before it returns. (Files.cpp, over Block and Unblock.)
void HoldInterruptions();
void AllowInterruptions();
void GuardReplacement(const std::string& path);
void ReleaseReplacement();

// The port's side of a hold: Block has the handler in place and makes an
// interruption wait; Unblock lets one that waited end the process before it returns.
void BlockInterruptions();
void UnblockInterruptions();

} // namespace internal
} // namespace platform
