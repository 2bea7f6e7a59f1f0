// ICU's data, for a program that has ICU's code linked into itself.
//
// Loading ICU's shared libraries and binding their symbols is most of the time a
// short run takes, so the build links ICU's code statically. That code refers to
// ICU's data by a symbol of the shared data library, and a static link would have
// the loader copy all 30 MB of it into the program at every start. So the program
// defines that symbol itself, as a package holding nothing, and before anything
// uses ICU hands it the data library's own copy, mapped as the file stands.
//
// If the data library cannot be opened, the program stops at once with the message
// the system's loader gives for a missing library, as it did when ICU was linked as
// shared libraries.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <dlfcn.h>
#include <unicode/udata.h>
#include <unicode/uvernum.h>
#include <unistd.h>

namespace {

// A package of ICU data with no entries: the header, then the table of contents.
struct alignas(16) EmptyPackage {
    std::uint16_t headerSize; // where the table of contents begins
    std::uint8_t magic[2];
    UDataInfo info;
    std::uint8_t padding[8];
    std::uint32_t entries;
};
static_assert(offsetof(EmptyPackage, entries) == 32, "the header is padded to 16 bytes");

#define QUORLE_TEXT(name) #name
#define QUORLE_NAME(name) QUORLE_TEXT(name)

// Ends the process as the system's loader does when a library the program needs is
// missing: without ICU's data nothing can be ordered or decoded, and even the error
// report could not be written in every code set.
[[noreturn]] void RefuseToStart(const char* why) {
    const char* parts[] = {"quorle: error while loading shared libraries: ", why, "\n"};
    for (const char* part : parts)
        if (write(STDERR_FILENO, part, std::strlen(part)) < 0)
            break;
    _exit(127);
}

// Runs before main, so before anything can use ICU; the library stays open for the
// life of the process, as ICU requires of its data.
__attribute__((constructor)) void GiveIcuItsData() {
    void* library = dlopen("libicudata.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        RefuseToStart(dlerror());
    const void* data = dlsym(library, QUORLE_NAME(U_ICUDATA_ENTRY_POINT));
    UErrorCode status = U_ZERO_ERROR;
    if (data != nullptr)
        udata_setCommonData(data, &status);
    if (data == nullptr || U_FAILURE(status))
        RefuseToStart("libicudata.so." U_ICU_VERSION_SHORT ": not ICU's data for this program");
}

} // namespace

extern "C" {
// The name ICU's code looks for; the package is asked only for what the real data
// lacks, and answers that it lacks it too.
extern const EmptyPackage U_ICUDATA_ENTRY_POINT;
const EmptyPackage U_ICUDATA_ENTRY_POINT = {offsetof(EmptyPackage, entries),
                                            {0xDA, 0x27},
                                            {sizeof(UDataInfo),
                                             0,
                                             U_IS_BIG_ENDIAN,
                                             U_CHARSET_FAMILY,
                                             U_SIZEOF_UCHAR,
                                             0,
                                             {'C', 'm', 'n', 'D'},
                                             {1, 0, 0, 0},
                                             {0, 0, 0, 0}},
                                            {},
                                            0};
}
