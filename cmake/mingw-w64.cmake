# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which C++ threads need): used for Qt itself and, through Qt's own
# qt.toolchain.cmake, for the program (scripts/windows-build.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(K9T_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${K9T_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${K9T_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${K9T_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${K9T_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
