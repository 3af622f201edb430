# CMake toolchain file: 32-bit Windows programs built on Linux with mingw-w64
# (Debian: g++-mingw-w64-i686), as hosts of Rivudazu.dll are.
#
#   cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=<sdk>/cmake/toolchains/i686-w64-mingw32.cmake \
#         -DRivudazu_DIR=<sdk>/cmake
#
# It names the compilers and the target's libraries and headers only: how a
# program links the MinGW runtime is the project's choice (a C++ program
# needs -static, or the runtime DLLs beside it: docs/building-on-linux.md).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# Debian's default thread model (win32); i686-w64-mingw32-g++-posix is the
# other one, which also needs libwinpthread-1.dll unless linked with -static.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# Libraries and headers from the target's tree, never the build machine's;
# packages (find_package) from either, so that CMAKE_PREFIX_PATH=<sdk> works
# as well as Rivudazu_DIR.
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# add_test() programs run under Wine (ctest), as on Windows.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
