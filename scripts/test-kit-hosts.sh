#!/bin/sh
# Test programs of a host developer, built from the installed SDK alone with
# the SDK's toolchain and run under Wine:
#   scripts/test-kit-hosts.sh BUILD_WIN_DIR install_misuse|trace_record|example
#
# install_misuse: tests/sdk/kit_install_misuse.c, linked through the kit's
#   MSVC-format import library with GNU ld, run with the SDK's bin/ on the
#   path rather than beside it (the test plug-ins are named beside the kit DLL,
#   not beside the program);
# trace_record: tests/sdk/kit_trace_record.c, built and run the same way:
#   the library's trace lines in the kit's record and on the debugger output;
# example: examples/host_test of the installed SDK, through its CMake package,
#   run on a machine without the library's keys and on one with its values
#   there (of other types than the kit writes).
# Under Wine in RIVUDAZU_WINEARCH (win32 by default, or win64) with the
# prefix RIVUDAZU_WINEPREFIX (by default the one ctest gives it).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
part=$2
export RIVUDAZU_WINEARCH="${RIVUDAZU_WINEARCH:-win32}"
[ "$RIVUDAZU_WINEARCH" = win64 ] && suffix=_wow64 || suffix=
export RIVUDAZU_WINEPREFIX="${RIVUDAZU_WINEPREFIX:-$build/wine/kit_host_$part$suffix}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kit=$work/sdk
toolchain=$root/cmake/mingw-i686.cmake

# One install at a time: each writes the build tree's install_manifest.txt.
flock "$build/install.lock" cmake --install "$build" --prefix "$kit" >/dev/null

case $part in
install_misuse | trace_record)
    mkdir -p "$work/host"
    i686-w64-mingw32-gcc -std=c89 -Wall -Wextra -Wpedantic -Werror -I"$kit/include" \
        "$root/tests/sdk/kit_$part.c" "$kit/lib/RivudazuTestDevices.lib" -static \
        -o "$work/host/kit_$part.exe"
    bin=$(echo "Z:$kit/bin" | tr '/' '\\')
    cd "$work/host"
    WINEPATH="$bin" "$root/scripts/wine-run.sh" ./kit_$part.exe
    ;;
example)
    cmake -S "$kit/examples/host_test" -B "$work/host_test" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRivudazu_DIR="$kit/cmake" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" \
        >/dev/null
    cmake --build "$work/host_test" >/dev/null
    cd "$work/host_test"
    reg() { "$root/scripts/wine-run.sh" reg "$@" >/dev/null 2>&1; }
    # On a machine without the library's keys, then on one where the values
    # the kit changes are there with other types, beside one it leaves alone:
    # the test compares the registry before and after in each.
    echo "--- without the library's keys"
    reg delete 'HKLM\SOFTWARE\Orvak' /f || true
    "$root/scripts/wine-run.sh" ./host_test.exe
    echo "--- with the values there, of other types"
    drivers='HKLM\SOFTWARE\Orvak\Vendalore\Drivers'
    reg add "$drivers" /v CaptureDescription /t REG_DWORD /d 7 /f
    reg add "$drivers" /v biBitCount /t REG_SZ /d 24 /f
    reg add 'HKLM\SOFTWARE\Orvak\Vendalore\TVControl' /v TVControlDLL /t REG_BINARY /d 00ff01 /f
    status=0
    "$root/scripts/wine-run.sh" ./host_test.exe || status=$?
    reg delete 'HKLM\SOFTWARE\Orvak' /f || true
    exit $status
    ;;
*)
    echo "usage: $0 BUILD_WIN_DIR install_misuse|trace_record|example" >&2
    exit 2
    ;;
esac
