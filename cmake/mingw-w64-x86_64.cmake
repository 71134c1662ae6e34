# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix thread model, for std::thread),
# and runs the programs it builds, the tests among them, under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TICKWELL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TICKWELL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TICKWELL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TICKWELL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TICKWELL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static, winpthread included, so that a program needs only the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian puts the 64-bit loader beside the wine script, which looks for the 32-bit one too.
find_program(TICKWELL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT TICKWELL_WINE)
  find_program(TICKWELL_WINE NAMES wine64 wine REQUIRED)
endif()
# Quiet, without the Mono and Gecko installers, in the build's own prefix (tools/wine-prefix.sh
# makes it), never the user's ~/.wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh ${TICKWELL_WINE}
    ${CMAKE_BINARY_DIR}/wine-prefix)
