#!/bin/sh
# Builds both builds of the one source:
#   build/sim  the library against the simulated Windows, the suite (ASan+UBSan), the demo host
#   build/win  Rivudazu.dll (mingw-w64 i686), the test plug-ins, the suite for Wine
#   build/win64  the bridge for 64-bit hosts (mingw-w64 x86-64) and its tests
# Warnings fail the build here (RIVUDAZU_WERROR; a plain cmake configure
# leaves it off). Extra arguments go to both CMake configure steps.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
cmake -S "$root" -B "$root/build/sim" -DCMAKE_BUILD_TYPE=Debug -DRIVUDAZU_WERROR=ON "$@"
cmake --build "$root/build/sim" -j "$jobs"
cmake -S "$root" -B "$root/build/win" -DCMAKE_BUILD_TYPE=Release -DRIVUDAZU_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" "$@"
cmake --build "$root/build/win" -j "$jobs"
cmake -S "$root" -B "$root/build/win64" -DCMAKE_BUILD_TYPE=Release -DRIVUDAZU_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DRIVUDAZU_WIN32_BUILD="$root/build/win" "$@"
cmake --build "$root/build/win64" -j "$jobs"
