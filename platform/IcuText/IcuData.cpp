// ICU's data, for a program that has ICU's code linked into itself.
//
// Loading ICU's shared libraries and binding their symbols is most of the time a
// short run takes, so the build links ICU's code statically. That code refers to
// ICU's data by a symbol of the shared data library, and a static link would have
// the loader copy all 30 MB of it into the program at every start. So the program
// defines that symbol itself, as a package holding nothing, and before anything
// uses ICU hands it the data library's own copy, mapped as the file stands.
//
// The data library holds nothing to run or relocate, only that one symbol, so the
// program maps the file where the build found it and reads the symbol's place from
// the file's own symbol table: a fifth of what the loader takes to open it, on a
// run whose whole time is a millisecond. The loader opens it when that file is
// not there or not as expected, or when the user points the loader elsewhere.
//
// If the data library cannot be opened, the program stops at once with the message
// the system's loader gives for a missing library, as it did when ICU was linked as
// shared libraries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

using ElfHeader = ElfW(Ehdr);
using SectionHeader = ElfW(Shdr);
using Symbol = ElfW(Sym);

// Whether [offset, offset + size) lies within a file of fileSize bytes.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// The named symbol's bytes in an ELF image of the machine's own kind mapped whole,
// or null.
const void* SymbolInImage(const unsigned char* image, std::uint64_t size, const char* name) {
    if (size < sizeof(ElfHeader) || std::memcmp(image, ELFMAG, SELFMAG) != 0)
        return nullptr;
    ElfHeader header;
    std::memcpy(&header, image, sizeof header);
    if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_shentsize != sizeof(SectionHeader) ||
        !Within(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(SectionHeader), size))
        return nullptr;
    const auto* sections = reinterpret_cast<const SectionHeader*>(image + header.e_shoff);
    for (unsigned index = 0; index < header.e_shnum; ++index) {
        const SectionHeader& table = sections[index];
        if (table.sh_type != SHT_DYNSYM || table.sh_link >= header.e_shnum ||
            !Within(table.sh_offset, table.sh_size, size))
            continue;
        const SectionHeader& names = sections[table.sh_link];
        if (!Within(names.sh_offset, names.sh_size, size))
            return nullptr;
        const auto* symbols = reinterpret_cast<const Symbol*>(image + table.sh_offset);
        const std::size_t nameLength = std::strlen(name);
        for (std::size_t at = 0; at < table.sh_size / sizeof(Symbol); ++at) {
            const Symbol& symbol = symbols[at];
            if (symbol.st_name >= names.sh_size || nameLength >= names.sh_size - symbol.st_name ||
                std::memcmp(image + names.sh_offset + symbol.st_name, name, nameLength + 1) != 0)
                continue;
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= header.e_shnum)
                return nullptr;
            const SectionHeader& home = sections[symbol.st_shndx];
            if (home.sh_type != SHT_PROGBITS || symbol.st_value < home.sh_addr ||
                !Within(symbol.st_value - home.sh_addr, symbol.st_size, home.sh_size) ||
                !Within(home.sh_offset, home.sh_size, size))
                return nullptr;
            return image + home.sh_offset + (symbol.st_value - home.sh_addr);
        }
    }
    return nullptr;
}

// The data symbol from the data library's file mapped as it stands, or null. The
// mapping is kept for the life of the process, as ICU requires of its data.
const void* MappedData(const char* path, const char* name) {
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return nullptr;
    struct stat status;
    void* image = MAP_FAILED;
    if (fstat(file, &status) == 0 && status.st_size > 0)
        image = mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE, file, 0);
    close(file);
    if (image == MAP_FAILED)
        return nullptr;
    const void* data = SymbolInImage(static_cast<const unsigned char*>(image),
                                     std::uint64_t(status.st_size), name);
    if (data == nullptr)
        munmap(image, std::size_t(status.st_size));
    return data;
}

// The data symbol as the loader finds it; the library stays open for the life of
// the process.
const void* LoadedData(const char* name) {
    void* library = dlopen("libicudata.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        RefuseToStart(dlerror());
    return dlsym(library, name);
}

// Runs before main, so before anything can use ICU.
__attribute__((constructor)) void GiveIcuItsData() {
    const char* name = QUORLE_NAME(U_ICUDATA_ENTRY_POINT);
    const void* data = nullptr;
#ifdef QUORLE_ICU_DATA_PATH
    if (const char* searchPath = std::getenv("LD_LIBRARY_PATH");
        searchPath == nullptr || *searchPath == '\0')
        data = MappedData(QUORLE_ICU_DATA_PATH, name);
#endif
    if (data == nullptr)
        data = LoadedData(name);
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
