# The part the Windows toolchains share: Debian's mingw-w64 compilers with
# POSIX threads, the target's own headers and libraries only, and the
# compiler's run-time linked in, so one .exe runs on a bare Windows.
# The including file sets STREICHER_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${STREICHER_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STREICHER_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${STREICHER_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${STREICHER_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# What is built runs under Wine, in a prefix of the build's own, quietly and
# without offering to download the .NET and HTML engines.
set(STREICHER_WINE_ENVIRONMENT
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
set(CMAKE_CROSSCOMPILING_EMULATOR env ${STREICHER_WINE_ENVIRONMENT} wine)
