#!/bin/sh
# Test programs of a host developer, built from the installed SDK alone with
# the SDK's toolchain and run under Wine:
#   scripts/test-kit-hosts.sh BUILD_WIN_DIR install_misuse|example
#
# install_misuse: tests/sdk/kit_install_misuse.c, linked through the kit's
#   MSVC-format import library with GNU ld, run with the SDK's bin/ on the
#   path rather than beside it (the test plug-ins are named beside the kit DLL,
#   not beside the program);
# example: examples/host_test of the installed SDK, through its CMake package.
#   Skipped (77) while the kit DLL does not export a function the example
#   calls (the "; PENDING" lines of testdevices/kit/RivudazuTestDevices.def).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
part=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kit=$work/sdk
toolchain=$root/cmake/mingw-i686.cmake

cmake --install "$build" --prefix "$kit" >/dev/null

case $part in
install_misuse)
    mkdir -p "$work/host"
    i686-w64-mingw32-gcc -std=c89 -Wall -Wextra -Wpedantic -Werror -I"$kit/include" \
        "$root/tests/sdk/kit_install_misuse.c" "$kit/lib/RivudazuTestDevices.lib" -static \
        -o "$work/host/kit_install_misuse.exe"
    bin=$(echo "Z:$kit/bin" | tr '/' '\\')
    cd "$work/host"
    WINEPATH="$bin" "$root/scripts/wine-run.sh" ./kit_install_misuse.exe
    ;;
example)
    missing=
    for name in $(sed -n 's/^; PENDING \([A-Za-z]*\)$/\1/p' "$root/testdevices/kit/RivudazuTestDevices.def"); do
        grep -qw "$name" "$root/examples/host_test/host_test.c" && missing="$missing $name"
    done
    if [ -n "$missing" ]; then
        echo "skipped: the example calls functions that are not in RivudazuTestDevices.dll yet:$missing"
        exit 77
    fi
    cmake -S "$kit/examples/host_test" -B "$work/host_test" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRivudazu_DIR="$kit/cmake" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" \
        >/dev/null
    cmake --build "$work/host_test" >/dev/null
    cd "$work/host_test"
    "$root/scripts/wine-run.sh" ./host_test.exe
    ;;
*)
    echo "usage: $0 BUILD_WIN_DIR install_misuse|example" >&2
    exit 2
    ;;
esac
