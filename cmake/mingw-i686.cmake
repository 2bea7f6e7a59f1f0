# Cross-building the 32-bit Windows console program with MinGW-w64 (Debian's
# g++-mingw-w64-i686). The win32 thread model needs no threading library at run
# time, and everything else is linked in statically: quorle.exe stands alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(QUORLE_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORLE_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${QUORLE_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${QUORLE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORLE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -mconsole")

# Test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
