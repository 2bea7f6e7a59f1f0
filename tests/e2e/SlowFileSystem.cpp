// Preloaded into the program by the end-to-end table: a slow file system, every
// write to a file taking a while, so that an interruption can be aimed at the time
// a replacement is written. Built a second time, with QUORLE_NO_UNNAMED_FILES, as
// one that makes no unnamed files (O_TMPFILE), as some file systems do not, so that
// the replacement has a name from the start and only the signal handler deletes it.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

using OpenCall = int (*)(const char*, int, ...);
using WriteCall = ssize_t (*)(int, const void*, size_t);

} // namespace

extern "C" int open(const char* path, int flags, ...) {
#ifdef QUORLE_NO_UNNAMED_FILES
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
#endif
    va_list rest;
    va_start(rest, flags);
    const bool made = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = made ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    static const auto call = reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, "open"));
    return call(path, flags, mode);
}

// The same function: files are 64-bit here either way.
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

extern "C" ssize_t write(int file, const void* data, size_t size) {
    struct stat status;
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        const timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    static const auto call = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
    return call(file, data, size);
}
