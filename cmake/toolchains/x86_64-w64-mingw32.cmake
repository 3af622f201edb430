# CMake toolchain file: 64-bit Windows programs built on Linux with mingw-w64
# (Debian: g++-mingw-w64-x86-64), as 64-bit hosts of the bridge are.
#
#   cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=<sdk>/cmake/toolchains/x86_64-w64-mingw32.cmake \
#         -DRivudazu_DIR=<sdk>/cmake
#
# It names the compilers and the target's libraries and headers only: how a
# program links the MinGW runtime is the project's choice (a C++ program
# needs -static, or the runtime DLLs beside it: docs/building-on-linux.md).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers from the target's tree, never the build machine's;
# packages (find_package) from either, so that CMAKE_PREFIX_PATH=<sdk> works
# as well as Rivudazu_DIR.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# add_test() programs run under Wine's 64-bit loader (ctest), as on Windows.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
