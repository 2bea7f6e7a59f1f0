// What quorle needs from the operating system, and nothing more.
//
// Everything here is implemented twice, once over POSIX and ICU (Unix/) and once
// over the Windows API (Windows/); the rest of the program sees only this header.
// Texts are byte strings in the user's ANSI code set and are never transcoded.
//
// Failures: every function here that touches a file either succeeds or ends the
// program through the error report (exit code 1); callers never see an error value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---------------------------------------------------------------- process

// Sets up what the rest relies on: memory exhaustion and broken pipes become
// platform failures, standard output gets its buffer.
void StartProgram();

// The command-line parameters, number 0 being the program's own path.
using ParameterList = std::vector<std::string>;
ParameterList ProgramParameters(int argc, char** argv);

// Full path of the running executable.
std::string ProgramPath();

// How the system's executables end.
#if defined(_WIN32)
constexpr std::string_view kExecutableSuffix = ".exe";
#else
constexpr std::string_view kExecutableSuffix = "";
#endif

// Flushes standard output and ends the process.
[[noreturn]] void ExitProgram(int code);

// ---------------------------------------------------------------- failures

// The error report: flush standard output, write the two-line report to standard
// error, exit code 1. Each raises the report for one kind of platform failure;
// the report names the code address the call was made from.
[[noreturn]] void RaiseInOutError(int textFileErrorCode);
[[noreturn]] void RaiseFileOpenError(std::string_view fullPath, std::string_view systemText);
[[noreturn]] void RaiseOutOfMemory();

// ---------------------------------------------------------------- ANSI text

// Number of bytes of the character that starts at `offset` (at least 1, never past the end).
std::size_t CharacterLength(std::string_view text, std::size_t offset);

// The locale-aware, case-insensitive equality used for switch letters.
bool SameTextIgnoreCase(std::string_view a, std::string_view b);

// The ANSI lower-casing: a copy of `text`, same length, each character lower-cased.
std::string LowerCase(std::string_view text);

// The text after the last path separator or drive colon, stepping over whole characters.
std::string_view FileNamePart(std::string_view path);

// ---------------------------------------------------------------- collation

// Turns lines into sort keys for the user's collation: byte strings whose memcmp
// order (a proper prefix first) is the order of the lines, case ignored.
// One maker per thread; making one opens the collation, which has a cost.
class SortKeyMaker {
  public:
    SortKeyMaker();
    ~SortKeyMaker();
    SortKeyMaker(const SortKeyMaker&) = delete;
    SortKeyMaker& operator=(const SortKeyMaker&) = delete;

    // Appends the key of `line` to `out` and returns its length.
    std::size_t AppendKey(std::string_view line, std::vector<std::uint8_t>& out);

    // Direct comparison, for checking the keys: <0, 0, >0.
    int Compare(std::string_view a, std::string_view b);

    struct State;

  private:
    std::unique_ptr<State> state;
};

// ---------------------------------------------------------------- files

// Tells two spellings of the same file apart from two files; empty when unknown.
struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
};

// The input-file existence test: something that is not a directory has the name
// (a name holding wildcards exists when an entry of its directory matches it).
bool FileExists(std::string_view name);

// Reads the whole file into `text` (replacing its contents).
FileIdentity ReadInputFile(std::string_view name, std::vector<char>& text);

// Reads the next block of standard input into `into`; 0 at its end (a broken pipe
// counts as the end).
std::size_t ReadStandardInput(char* into, std::size_t capacity);

// The file standard input reads from, when it is one.
FileIdentity StandardInputIdentity();

// The length of that file from where standard input stands; 0 when unknown.
std::uint64_t StandardInputLength();

// A line sink: standard output or an output file. Lines are written with CR LF;
// output is buffered in large blocks, or passed on line by line to a console.
struct Output;
struct OutputDeleter {
    void operator()(Output* output) const;
};
using OutputFile = std::unique_ptr<Output, OutputDeleter>;

Output& StandardOutput();

// Creates or empties the file. When it is the file the input came from, the result
// goes to a new file beside it that replaces the input only once it is complete;
// where that cannot be done, room for `resultSize` bytes (at most what will be
// written; 0 when unknown) is made sure of before the input is written over.
OutputFile OpenOutputFile(std::string_view name, const FileIdentity& input,
                          std::uint64_t resultSize = 0);

void WriteLine(Output& output, std::string_view line);

// Whether the output is a console, which gets each line as it is written.
bool IsConsole(const Output& output);

// Writes the bytes as they are (a message line brings its own CR LF).
void WriteText(Output& output, std::string_view text);

// Writes out what is buffered and closes the file.
void CloseOutputFile(OutputFile file);

} // namespace platform
