// What quorle needs from the operating system, and nothing more.
//
// The program sees only this header. It is implemented once, in the shared files
// beside it, over a port for each system (Unix/: POSIX and ICU; Windows/: the
// Windows API); Internal.h is the contract a port fulfils.
// Texts are byte strings in the user's ANSI code set and are never transcoded; the
// program's own texts, code page 932 bytes, are converted only for a console that
// would show them garbled.
//
// Failures: every function here that touches a file either succeeds or ends the
// program through the error report (exit code 1); callers never see an error value.
// Standard output whose reader has gone ends a Unix program as the system ends any
// program so left, by SIGPIPE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Workers; // Threads.h

// ---------------------------------------------------------------- buffers

// Asks for the `bytes` at `data`, a fresh array of many megabytes, to be backed by
// the system's large pages where it has them. Such arrays are first touched by all
// threads at once, each in its own places: with small pages they then take a fault
// every 4 KiB, and the faults of one region wait for each other.
void AdviseLargeArray(void* data, std::size_t bytes);

// Arrays from this size on get that advice: below it a large page would mostly be
// memory the array never uses. They begin on a boundary of the largest such page
// there is, 2 MiB, so that every large page they could use lies wholly inside them.
inline constexpr std::size_t kLargeArrayBytes = std::size_t(4) << 20;
inline constexpr std::align_val_t kLargeArrayAlignment{std::size_t(2) << 20};

// Touches each page of [data, data + bytes), a large array about to be written in
// places spread all over it by several threads, on the threads of `workers`, each
// in whole 2 MiB regions of its own: the system then finds the memory for each
// region once, for one thread, where threads first touching it together would wait
// for each other, or each find a large page for it and all but one give theirs
// back. What the range held is lost.
void TouchLargeArray(void* data, std::size_t bytes, Workers& workers);

// Gives `to`, a fresh large array not yet written, the memory behind `from`, a large
// array about to be freed, as far as both reach: the system finds no fresh pages for
// that part of `to` and zeroes none, where first touching fresh memory can cost
// more than the work written into it. Only whole 2 MiB regions from the start of
// both move, and only where the system can move pages from one place to another;
// elsewhere nothing happens. What moved holds in `to` what it held in `from`, and
// `from` is left there with no memory of its own (it reads as zero), so that
// freeing it leaves the peak where it was; the rest of both keeps what it held.
void PassLargeArrayMemory(void* from, std::size_t fromBytes, void* to, std::size_t toBytes);

// An allocator whose elements start uninitialised: a buffer about to be filled by
// a read, or by threads that each write their own part, is not zeroed first on
// one thread. Large arrays get large pages (AdviseLargeArray).
template <typename T> struct UninitializedAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = UninitializedAllocator<U>; };
    UninitializedAllocator() = default;
    template <typename U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n < kLargeArrayBytes / sizeof(T))
            return std::allocator<T>::allocate(n);
        void* data = ::operator new(n * sizeof(T), kLargeArrayAlignment);
        AdviseLargeArray(data, n * sizeof(T));
        return static_cast<T*>(data);
    }
    void deallocate(T* data, std::size_t n) {
        if (n < kLargeArrayBytes / sizeof(T))
            std::allocator<T>::deallocate(data, n);
        else
            ::operator delete(data, kLargeArrayAlignment);
    }
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// Input text: bytes that a read fills.
using TextBuffer = std::vector<char, UninitializedAllocator<char>>;

// ---------------------------------------------------------------- process

// Sets up what the rest relies on: memory exhaustion and broken pipes come to the
// program as failed calls, standard output gets its buffer.
void StartProgram();

// The command-line parameters, number 0 being the program's name as it was started.
using ParameterList = std::vector<std::string>;
ParameterList ProgramParameters(int argc, char** argv);

// Full path of the running executable, asked of the system when called: only the
// help screen shows it, and on Linux asking costs a twentieth of a short run.
std::string ProgramPath();

// How the system's executables end: ".exe", or nothing.
std::string_view ExecutableSuffix();

// Flushes standard output and ends the process.
[[noreturn]] void ExitProgram(int code);

// ---------------------------------------------------------------- failures

// The error report for memory exhaustion: flush standard output, write the report
// to standard error, exit code 1.
[[noreturn]] void RaiseOutOfMemory();

// ---------------------------------------------------------------- ANSI text

// Number of bytes of the character that starts at `offset` (at least 1, never past the end).
std::size_t CharacterLength(std::string_view text, std::size_t offset);

// The case-insensitive equality used for switch letters: the ANSI code page's on
// Windows, ASCII's on Linux.
bool SameTextIgnoreCase(std::string_view a, std::string_view b);

// The ANSI lower-casing: a copy of `text`, same length, each character lower-cased.
std::string LowerCase(std::string_view text);

// The text after the last path separator or drive colon, stepping over whole characters.
std::string_view FileNamePart(std::string_view path);

// ---------------------------------------------------------------- collation

// Turns lines into sort keys for the user's collation: byte strings whose memcmp
// order (a proper prefix first) is the order of the lines, case ignored.
// One maker per thread; opening the collation has a cost, paid once for a maker and
// the copies made from it.
class SortKeyMaker {
  public:
    SortKeyMaker();
    ~SortKeyMaker();
    // A maker of its own that makes the same keys, for another thread: much cheaper
    // than opening the collation again.
    SortKeyMaker(const SortKeyMaker& model);
    SortKeyMaker& operator=(const SortKeyMaker&) = delete;

    // Appends the key of `line` to `out` and returns its length.
    std::size_t AppendKey(std::string_view line, std::vector<std::uint8_t>& out);

    // Direct comparison, for checking the keys: <0, 0, >0.
    int Compare(std::string_view a, std::string_view b);

    struct State;

  private:
    std::unique_ptr<State> state;
    // Lowers the limits at which a Unix maker takes a line in parts, for its tests.
    friend void SetKeyLimits(SortKeyMaker& maker, std::size_t windowBytes,
                             std::size_t wholeKeyUnits, std::size_t keyPartBytes);
};

// How many of `threads` are to make the keys of the lines in `text` at once: fewer
// where the system's collation makes threads wait for each other. At least 1.
unsigned SortKeyThreads(std::string_view text, unsigned threads);

// ---------------------------------------------------------------- files

// The input-file existence test: something that is not a directory has the name
// (a name holding wildcards exists when an entry of its directory matches it).
bool FileExists(std::string_view name);

// Reads the whole file into `text` (replacing its contents).
// A large file is read in parts on the workers, when given, so that the pages of
// the buffer are not all faulted in by one thread.
void ReadInputFile(std::string_view name, TextBuffer& text, Workers* workers = nullptr);

// Reads the next block of standard input into `into`; 0 at its end (a broken pipe
// counts as the end).
std::size_t ReadStandardInput(char* into, std::size_t capacity);

// The length of the file standard input reads, from where it stands; 0 when it
// reads no regular file.
std::uint64_t StandardInputLength();

// A sink: standard output or an output file. What is written is buffered in large
// blocks, except that a console gets each line as soon as it is complete.
struct Output;
struct OutputDeleter {
    void operator()(Output* output) const;
};
using OutputFile = std::unique_ptr<Output, OutputDeleter>;

Output& StandardOutput();

// Creates the file, or replaces an existing one whole, whether or not the input
// came from it: the result goes to a new file beside it that is moved over it only
// once complete, and that an interruption of the program deletes. Where that cannot
// be done (other hard links, a directory that may not be written, an owner, group
// or extended attribute a new file cannot keep), the file is written over in place:
// room for `resultSize` bytes (the most the result can take; when 0, unknown, it is
// emptied instead) is made sure of first, and an interruption waits until the file
// is cut to length and closed.
OutputFile OpenOutputFile(std::string_view name, std::uint64_t resultSize = 0);

// How every line the program writes ends, on every system: CR LF.
inline constexpr std::string_view kLineEnd = "\r\n";

// Writes the line and kLineEnd.
void WriteLine(Output& output, std::string_view line);

// Writes the bytes as they are: lines that bring their own kLineEnd.
void WriteText(Output& output, std::string_view text);

// Writes one of the program's own texts, kept as code page 932 bytes: as they are,
// except to a console that shows them only in another code set (a Linux terminal
// under a locale that is not Shift-JIS), which gets them converted into its own.
// Names the user gave, in the user's code set, are written beside it by WriteText.
void WriteOwnText(Output& output, std::string_view text);
// The same, and CR LF.
void WriteOwnLine(Output& output, std::string_view text);

// Writes out what is buffered and closes the file.
void CloseOutputFile(OutputFile file);

} // namespace platform
