// ANSI text services: stepping over characters, case-insensitive equality and
// lower-casing for the user's code set, and the file-name part of a path.
#include "Platform.h"

#include "Internal.h"

#if defined(_WIN32)
#include "Windows/Text.inc"
#else
#include "Unix/Text.inc"
#endif

namespace platform {

std::string_view FileNamePart(std::string_view path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size();) {
        std::size_t length = CharacterLength(path, i);
        if (length == 1 && internal::IsPathSeparator(path[i]))
            start = i + 1;
        i += length;
    }
    return path.substr(start);
}

} // namespace platform
