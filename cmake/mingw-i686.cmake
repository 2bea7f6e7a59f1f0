# Cross-building the 32-bit Windows console program with MinGW-w64 (Debian's
# g++-mingw-w64-i686). The posix thread model, because GoogleTest needs std::mutex;
# its threading library is linked in statically with everything else, so that
# quorle.exe stands alone beside the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(QUORLE_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORLE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORLE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORLE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORLE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Large-address-aware: a 32-bit program on a 64-bit system then has 4 GB of
# addresses instead of 2. Nothing in the program takes an address for a signed
# number: offsets into a buffer are unsigned, and handles are only compared with
# INVALID_HANDLE_VALUE.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -mconsole -Wl,--large-address-aware")
# What users run carries no symbols.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Test programs run under Wine, in the prefix under build/ (scripts/wine-env.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
