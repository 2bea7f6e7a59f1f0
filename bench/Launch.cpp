// Runs one command and writes what it cost: wall seconds, user and system CPU
// seconds and its peak resident set in KiB, on one line to standard output. The
// command's own standard output goes to /dev/null, or with -o into FILE, emptied
// first, as a shell's `> FILE` would.
//
//   launch [-o FILE] PROGRAM ARG...   (the environment is passed on as it is)
//
// bench/pairs.py starts the benchmark's runs through this small program rather than
// itself: the kernel counts into a child's peak memory what the process it was
// started from held, and this one holds little, where the Python interpreter holds
// more than a short run of any tool uses.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* into = "/dev/null";
    int flags = O_WRONLY;
    if (argc > 2 && std::strcmp(argv[1], "-o") == 0) {
        into = argv[2];
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        argc -= 2;
        argv += 2;
    }
    if (argc < 2) {
        std::fputs("usage: launch [-o FILE] PROGRAM ARG...\n", stderr);
        return 2;
    }
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("launch: fork");
        return 2;
    }
    if (child == 0) {
        const int out = open(into, flags, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
            std::perror(into);
            _exit(127);
        }
        close(out);
        execvp(argv[1], argv + 1);
        std::perror("launch: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) {
            std::perror("launch: wait");
            return 2;
        }
    clock_gettime(CLOCK_MONOTONIC, &end);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    std::printf("%.9f %.6f %.6f %ld\n",
                double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9,
                seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_maxrss);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
