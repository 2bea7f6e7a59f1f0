// The Unix port's replacements: what an interruption leaves of one. Every step that
// guards a file runs in a child process, so this process keeps its own signals.
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
namespace internal = platform::internal;

// How a child process ended: killed by `signal`, or exited with `code`.
struct Ending {
    int signal = 0;
    int code = 0;
};

Ending InChild(const std::function<void()>& work) {
    pid_t child = fork();
    if (child == 0) {
        rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none); // SIGQUIT would leave a core file
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? Ending{WTERMSIG(status), 0} : Ending{0, WEXITSTATUS(status)};
}

class UnixFiles : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/quorle-unit-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory = name;
    }

    void TearDown() override {
        for (const std::string& name : Listing())
            unlink(Path(name).c_str());
        rmdir(directory.c_str());
    }

    std::string Path(const std::string& name) const { return directory + "/" + name; }

    void Write(const std::string& name, const std::string& text) const {
        int file = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0640);
        ASSERT_GE(file, 0);
        ASSERT_EQ(write(file, text.data(), text.size()), ssize_t(text.size()));
        close(file);
    }

    std::string Read(const std::string& name) const {
        platform::TextBuffer text;
        platform::ReadInputFile(Path(name), text);
        return std::string(text.begin(), text.end());
    }

    Lines Listing() const {
        Lines names;
        DIR* listing = opendir(directory.c_str());
        while (dirent* entry = listing ? readdir(listing) : nullptr)
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        if (listing)
            closedir(listing);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Sorts f.txt onto itself as the program does, up to the moment `interrupt` is
    // called with half the result written.
    void SortOntoItself(const std::function<void()>& interrupt) const {
        platform::TextBuffer text;
        platform::ReadInputFile(Path("f.txt"), text);
        platform::OutputFile output = platform::OpenOutputFile(Path("f.txt"), 64);
        platform::WriteLine(*output, "a");
        interrupt();
        platform::WriteLine(*output, "b");
        platform::CloseOutputFile(std::move(output));
    }

    bool UnnamedFilesWork() const {
        int file = open(directory.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (file < 0)
            return false;
        close(file);
        return true;
    }

    std::string directory;
};

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// As the output policy guards a replacement it has made.
void GuardHeld(const std::string& path) {
    internal::HoldInterruptions();
    internal::GuardReplacement(path);
    internal::AllowInterruptions();
}

// A large file is read in parts on several threads; the parts meet exactly. The
// second size is one whose buffer is touched region by region before the parts
// are read into it.
TEST_F(UnixFiles, ReadsALargeFileWholeInParts) {
    for (std::size_t size : {(std::size_t(7) << 19) + 13, platform::kLargeArrayBytes + 4097}) {
        std::string text;
        for (std::size_t i = 0; text.size() < size; ++i)
            text += std::to_string(i * 7919) + (i % 3 ? "\n" : "\r\n");
        Write("large.txt", text);
        for (unsigned threads : {1u, 3u, 16u}) {
            platform::TextBuffer read = {'o', 'l', 'd'};
            platform::Workers workers(threads - 1);
            platform::ReadInputFile(Path("large.txt"), read, &workers);
            EXPECT_TRUE(std::string(read.begin(), read.end()) == text)
                << threads << " threads, " << text.size() << " bytes";
        }
    }
}

// Pieces large enough to go out without the buffer still follow what waits in it.
TEST_F(UnixFiles, LargeAndSmallPiecesOfOutputKeepTheirOrder) {
    const std::string large(1 << 16, 'L'), larger((1 << 20) + 1, 'M');
    const std::vector<std::string> pieces = {"a", large, "b", "c", larger, large, "d"};
    Ending ending = InChild([&] {
        platform::OutputFile output = platform::OpenOutputFile(Path("out.txt"), 0);
        for (const std::string& piece : pieces)
            platform::WriteText(*output, piece);
        platform::CloseOutputFile(std::move(output));
    });
    ASSERT_EQ(ending.code, 0);
    std::string expected;
    for (const std::string& piece : pieces)
        expected += piece;
    EXPECT_TRUE(Read("out.txt") == expected);
}

TEST_F(UnixFiles, AnInterruptionDeletesTheGuardedFileAndEndsAsTheSignalWould) {
    for (int signal : kInterruptions) {
        Write("r", "x");
        Ending ending = InChild([&] {
            GuardHeld(Path("r"));
            raise(signal);
        });
        EXPECT_EQ(ending.signal, signal);
        EXPECT_EQ(Listing(), Lines{}) << signal;
    }
}

TEST_F(UnixFiles, HeldInterruptionsWaitAndFindTheFileReleased) {
    for (int signal : kInterruptions) {
        Write("r", "x");
        Ending ending = InChild([&] {
            internal::HoldInterruptions();
            internal::GuardReplacement(Path("r"));
            raise(signal);
            internal::ReleaseReplacement();
            internal::AllowInterruptions();
            _exit(3); // not reached: the signal, no longer held, ends the process
        });
        EXPECT_EQ(ending.signal, signal);
        EXPECT_EQ(Listing(), Lines{"r"}) << signal;
    }
}

TEST_F(UnixFiles, ASignalIgnoredFromTheStartStaysIgnored) {
    Write("r", "x");
    Ending ending = InChild([&] {
        std::signal(SIGHUP, SIG_IGN);
        GuardHeld(Path("r"));
        raise(SIGHUP);
        _exit(7);
    });
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.code, 7);
    EXPECT_EQ(Listing(), Lines{"r"});
}

TEST_F(UnixFiles, AnInterruptedSortOntoItselfLeavesTheInputAlone) {
    for (int signal : {SIGINT, SIGTERM}) {
        Write("f.txt", "b\na\n");
        Ending ending = InChild([&] { SortOntoItself([signal] { raise(signal); }); });
        EXPECT_EQ(ending.signal, signal);
        EXPECT_EQ(Listing(), Lines{"f.txt"}) << signal;
        EXPECT_EQ(Read("f.txt"), "b\na\n") << signal;
    }
}

// A file with another hard link is written over in place; a signal meanwhile waits
// until it is whole, and then ends the process as it would have. Workers started
// during the write hold interruptions too, inside that hold.
TEST_F(UnixFiles, AnInterruptionWaitsUntilAFileWrittenInPlaceIsWhole) {
    for (bool startsWorkers : {false, true}) {
        for (int signal : kInterruptions) {
            Write("f.txt", "b\na\n");
            unlink(Path("g.txt").c_str());
            ASSERT_EQ(link(Path("f.txt").c_str(), Path("g.txt").c_str()), 0);
            Ending ending = InChild([&] {
                SortOntoItself([&] {
                    if (startsWorkers) {
                        platform::Workers workers(2);
                        workers.Run(3, [](unsigned) {});
                    }
                    raise(signal);
                });
            });
            EXPECT_EQ(ending.signal, signal) << "exit code " << ending.code;
            EXPECT_EQ(Listing(), (Lines{"f.txt", "g.txt"})) << signal;
            EXPECT_EQ(Read("g.txt"), "a\r\nb\r\n") << signal;
        }
    }
}

// Without a name until the move, a replacement leaves nothing even when the
// process is killed outright.
TEST_F(UnixFiles, AKilledSortLeavesNothingWhereFilesCanBeUnnamed) {
    if (!UnnamedFilesWork())
        GTEST_SKIP() << "the file system here makes no unnamed files";
    Write("f.txt", "b\na\n");
    Ending ending = InChild([&] {
        SortOntoItself([&] {
            if (Listing() != Lines{"f.txt"})
                _exit(5); // the replacement is visible while it is written
            raise(SIGKILL);
        });
    });
    EXPECT_EQ(ending.signal, SIGKILL) << "exit code " << ending.code;
    EXPECT_EQ(Listing(), Lines{"f.txt"});
    EXPECT_EQ(Read("f.txt"), "b\na\n");
}

TEST_F(UnixFiles, ACompleteSortOntoItselfReplacesTheInputKeepingItsMode) {
    Write("f.txt", "b\na\n");
    chmod(Path("f.txt").c_str(), 0604);
    Ending ending = InChild([&] { SortOntoItself([] {}); });
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(Listing(), Lines{"f.txt"});
    EXPECT_EQ(Read("f.txt"), "a\r\nb\r\n");
    struct stat status;
    ASSERT_EQ(stat(Path("f.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
}

} // namespace
