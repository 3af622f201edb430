#!/bin/sh
# Installs everything both builds, both test suites and the benchmarks need on
# a fresh Debian machine (run as root): valgrind counts the exports'
# instructions in the test suite and in scripts/run-bench.sh, which times
# them under Wine.  Safe to run again: apt skips what is already there.
set -eu

# Installed, not merely known to dpkg (a removed package keeps its status entry).
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' ok installed$'; }

need_install=0
for tool in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix wine cmake g++ xvfb-run clang clang++ lld-link pkg-config valgrind clang-format; do
    command -v "$tool" >/dev/null 2>&1 || need_install=1
done
for package in wine32:i386 wine64 libpng-dev googletest python3-pefile zip clang lld xdotool imagemagick xvfb libclang-rt-14-dev \
               valgrind clang-format mingw-w64-x86-64-dev; do
    installed "$package" || need_install=1
done

if [ "$need_install" = 1 ]; then
    export DEBIAN_FRONTEND=noninteractive
    # wine32 exists only for the i386 architecture; 64-bit Wine alone cannot
    # run a 32-bit DLL.  wine64 beside it gives the 64-bit Windows (WoW64)
    # that the Wine tests also run in.  clang's fuzzer runtime (libclang-rt)
    # is for the libFuzzer targets.  mingw-w64 x86-64 builds the 64-bit
    # programs: the bridge for 64-bit hosts and the hosts that test it.
    dpkg --add-architecture i386
    apt-get update
    apt-get install -y --no-install-recommends \
        cmake make g++ pkg-config \
        googletest libgtest-dev \
        g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686 \
        g++-mingw-w64-x86-64 mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 \
        wine wine32:i386 wine64 xvfb xauth x11-apps imagemagick xdotool \
        libpng-dev zip python3 python3-pefile clang lld libclang-rt-14-dev \
        valgrind clang-format
fi
